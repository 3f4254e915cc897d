#pragma once

// The test thread as a store's caller: completions are posted to a queue that
// the test drains on its own thread, as an application's event loop would.

#include "core/RecordStore.h"

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace valdrun::core::testsupport {

class CallerQueue {
public:
    PostToCaller poster() {
        return [this](std::function<void()> job) {
            {
                std::lock_guard lock(mutex_);
                jobs_.push_back(std::move(job));
            }
            posted_.notify_one();
        };
    }

    // Runs posted jobs on this thread until `done` holds. Throws when it does
    // not within two minutes: a bound for a hang, not a time the operations
    // must keep (a loaded machine runs a sanitized build slowly).
    void runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!done()) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                if (!posted_.wait_until(lock, deadline, [this] { return !jobs_.empty(); })) {
                    throw std::runtime_error("No completion arrived in time.");
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    // What a load hands back: the records, and what it found beside them.
    template <class Record>
    std::pair<std::vector<Record>, LoadNotice> loadOutcome(RecordStore<Record>& store) {
        std::optional<std::pair<std::vector<Record>, LoadNotice>> result;
        store.load([&](std::vector<Record> records, LoadNotice notice) {
            result.emplace(std::move(records), std::move(notice));
        });
        runUntil([&] { return result.has_value(); });
        return std::move(*result);
    }

    // The records a load hands back.
    template <class Record>
    std::vector<Record> loaded(RecordStore<Record>& store) {
        return loadOutcome(store).first;
    }

    // Appends and waits for the outcome.
    template <class Record>
    SaveOutcome appendOutcome(RecordStore<Record>& store, Record record, std::int64_t maximumCount) {
        std::optional<SaveOutcome> result;
        store.append(std::move(record), maximumCount, [&](SaveOutcome outcome) { result = std::move(outcome); });
        runUntil([&] { return result.has_value(); });
        return std::move(*result);
    }

    // Appends and waits; throws the StoreError that the append reports.
    template <class Record>
    void appended(RecordStore<Record>& store, Record record, std::int64_t maximumCount) {
        auto outcome = appendOutcome(store, std::move(record), maximumCount);
        if (outcome.failure) throw *outcome.failure;
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> jobs_;
};

}  // namespace valdrun::core::testsupport
