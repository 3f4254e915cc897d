#include "core/RecordStore.h"

#include "core/MeshMessage.h"
#include "core/MeshPosition.h"
#include "core/RecordArrayFile.h"
#include "core/VisibleText.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace valdrun::core {

namespace {

// A failure that a later write may not meet (see StoreError::Cause).
bool failedForTheFile(const SaveOutcome& outcome) {
    return outcome.failure && outcome.failure->cause() == StoreError::Cause::file;
}

}  // namespace

template <class Record>
RecordStore<Record>::RecordStore(std::filesystem::path file, PostToCaller post, IsRepeat isRepeat,
                                 RecordFileBound bound)
    : path_(std::move(file)),
      post_(std::move(post)),
      isRepeat_(isRepeat),
      file_(std::make_unique<RecordArrayFile<Record>>(path_, JsonLayout::pretty, bound)) {
    if (!post_) throw std::invalid_argument("A store needs a way to hand results back to its caller.");
}

template <class Record>
RecordStore<Record>::~RecordStore() {
    // The queue runs this after every operation asked for, before it stops.
    queue_.submit([this] {
        if (kept_.empty()) return;
        Batch none;
        write(none);
    });
}

template <class Record>
void RecordStore<Record>::load(LoadCompletion done) {
    std::lock_guard lock(batchMutex_);
    openBatch_.reset();  // appends asked for after this load come after it
    queue_.submit([this, done = std::move(done)]() mutable {
        std::vector<Record> records;
        LoadNotice notice;
        try {
            records = file_->load();
            notice = file_->toldAtLoad();
        } catch (const std::exception&) {
            // Loading never fails: what cannot be had reads as no records.
        }
        if (!done) return;
        post_([done = std::move(done), records = std::move(records), notice = std::move(notice)]() mutable {
            done(std::move(records), std::move(notice));
        });
    });
}

template <class Record>
void RecordStore<Record>::append(Record record, std::int64_t maximumCount, AppendCompletion done) {
    if (maximumCount < 0) throw std::invalid_argument("The number of records to keep must not be negative.");
    std::lock_guard lock(batchMutex_);
    if (!openBatch_) {
        openBatch_ = std::make_shared<Batch>();
        queue_.submit([this, batch = openBatch_] {
            {
                // From now on, appends go to the next batch, written after this one.
                std::lock_guard taken(batchMutex_);
                if (openBatch_ == batch) openBatch_.reset();
            }
            write(*batch);
        });
    }
    openBatch_->push_back({std::move(record), static_cast<std::size_t>(maximumCount), std::move(done)});
}

template <class Record>
void RecordStore<Record>::write(Batch& batch) {
    std::vector<RecordAddition<Record>> additions;
    additions.reserve(kept_.size() + batch.size());
    for (const auto& kept : kept_) additions.push_back({kept.record, kept.maximumCount});
    for (const auto& pending : batch) additions.push_back({pending.record, pending.maximumCount});
    std::vector<SaveOutcome> outcomes;
    try {
        outcomes = file_->append(additions, isRepeat_);
    } catch (const StoreError& error) {
        outcomes.assign(additions.size(), {error});
    } catch (const std::exception& error) {
        outcomes.assign(additions.size(), {StoreError("The file " + visiblePath(path_) + " could not be saved: " +
                                                      visibleText(error.what()))});
    }

    // Kept records stay kept until a write takes them; the batch's join them
    // when the file, not the record, failed.
    Batch stillKept;
    for (std::size_t i = 0; i < kept_.size(); ++i) {
        if (failedForTheFile(outcomes[i])) stillKept.push_back(std::move(kept_[i]));
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        auto& outcome = outcomes[kept_.size() + i];
        if (failedForTheFile(outcome)) stillKept.push_back({batch[i].record, batch[i].maximumCount, {}});
        if (!batch[i].done) continue;
        post_([done = std::move(batch[i].done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); });
    }
    // Only the newest that the file would keep are worth keeping.
    if (!stillKept.empty()) {
        const std::size_t keep = stillKept.back().maximumCount;
        if (stillKept.size() > keep) {
            stillKept.erase(stillKept.begin(), stillKept.end() - static_cast<std::ptrdiff_t>(keep));
        }
    }
    kept_ = std::move(stillKept);
}

template class RecordStore<MeshMessage>;
template class RecordStore<MeshPosition>;

}  // namespace valdrun::core
