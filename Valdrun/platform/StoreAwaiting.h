#pragma once

// The core stores as the application's main thread uses them: completions
// queued to a QObject's thread, and QCoro awaitables for load and append.

#include "core/RecordStore.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QObject;

namespace valdrun {

// Runs each job on the thread of `context`, queued through its event loop, so
// a store's completions reach the main thread when `context` lives there.
// `context` must outlive the store. A job still queued when `context` is
// destroyed is dropped, and a coroutine awaiting it is never resumed: give the
// stores a context that lives at least as long as the coroutines that await
// them (the object whose members they are).
core::PostToCaller postToThreadOf(QObject* context);

namespace detail {

// Awaits one store operation: `start` is handed the completion, which resumes
// the awaiting coroutine with its argument. The completion is posted, so it
// never runs inside `start`.
template <class Result>
class StoreCompletion {
public:
    using Start = std::function<void(std::function<void(Result)>)>;

    explicit StoreCompletion(Start start) : start_(std::move(start)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        start_([this, waiting](Result result) {
            result_.emplace(std::move(result));
            waiting.resume();
        });
    }
    Result await_resume() { return std::move(*result_); }

private:
    Start start_;
    std::optional<Result> result_;
};

}  // namespace detail

// The records in the store's file (see RecordStore::load); none when it
// could not be read.
template <class Record>
QCoro::Task<std::vector<Record>> awaitLoad(core::RecordStore<Record>& store) {
    co_return co_await detail::StoreCompletion<std::vector<Record>>(
        [&store](std::function<void(std::vector<Record>)> done) {
            store.load([done = std::move(done)](std::vector<Record> records, core::LoadNotice) {
                done(std::move(records));
            });
        });
}

// Appends `record` (see RecordStore::append); throws core::StoreError when the
// file could not be saved, std::invalid_argument for a negative
// `maximumCount`. The store is only used before the first suspension.
template <class Record>
QCoro::Task<void> awaitAppend(core::RecordStore<Record>& store, Record record, std::int64_t maximumCount) {
    auto outcome = co_await detail::StoreCompletion<core::SaveOutcome>(
        [&store, &record, maximumCount](std::function<void(core::SaveOutcome)> done) {
            store.append(std::move(record), maximumCount, std::move(done));
        });
    if (outcome.failure) throw std::move(*outcome.failure);
}

}  // namespace valdrun
