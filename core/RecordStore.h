#pragma once

#include "core/OperationQueue.h"
#include "core/StoreBounds.h"
#include "core/StoreError.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace valdrun::core {

// Hands a job to the thread that asked for an operation, to run there later,
// typically through that thread's event loop. A store calls it from its own
// thread.
using PostToCaller = std::function<void(std::function<void()>)>;

template <class Record>
class RecordArrayFile;

// A history of records in one JSON file, kept by MessageStore and
// PositionStore.
//
// Operations run one at a time, in call order, on the store's own thread,
// never on the caller's. Each hands its outcome to a completion, which runs on
// the caller's thread through the `post` given at construction; a completion
// may be empty when the outcome does not matter (the operation still runs).
// Two appends never interleave, and each sees the file the previous one wrote.
// Appends asked for while a write runs are written together by the next
// rewrite, so a burst costs a few rewrites of the file rather than one per
// record; the file still only ever holds whole histories, and each completion
// reports on its own record. A record whose save failed because of the file
// (a full disk, a folder in its place, no permission) is kept, after its
// completion has reported the failure, and written with the next append, in
// its place before the new records; it is kept until a write succeeds.
// Destroying the store waits for the operations already asked for, whose
// completions are then still posted, and gives the records still kept one
// last try. No file is touched until the first operation.
template <class Record>
class RecordStore {
public:
    // The records, and what the load found beside them (LoadNotice).
    using LoadCompletion = std::function<void(std::vector<Record>, LoadNotice)>;
    using AppendCompletion = std::function<void(SaveOutcome)>;

    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // The records in the file, in file order. Never fails: a missing,
    // unreadable or undecodable file gives an empty list. A file that exists
    // but cannot be read is also handed on as the StoreError that an append
    // would then fail with; a file beyond the store's bound is moved aside,
    // and where it went is handed on (see RecordArrayFile).
    void load(LoadCompletion done);

    // Adds `record` unless the store's repeat rule finds it in the file (then
    // nothing is written), keeps the newest `maximumCount` records (fewer
    // when they would not fit the store's bound), and writes the file
    // atomically, creating its folder. A file whose content does not
    // decode is kept aside, never overwritten; a file that cannot be read
    // fails the append and stays as it is (see RecordArrayFile). The
    // completion tells whether the record was written, was a repeat, or
    // could not be saved (it is then kept for the next write, unless it is
    // the record itself that cannot be stored, StoreError::Cause::record),
    // and whether that save wrote the file.
    // Throws std::invalid_argument, at once, for a negative `maximumCount`.
    void append(Record record, std::int64_t maximumCount, AppendCompletion done);

    const std::filesystem::path& file() const { return path_; }

protected:
    // Whether `stored` already holds `record`.
    using IsRepeat = bool (*)(std::span<const Record> stored, const Record& record);

    // Throws std::invalid_argument when `post` is empty.
    RecordStore(std::filesystem::path file, PostToCaller post, IsRepeat isRepeat, RecordFileBound bound);
    ~RecordStore();

private:
    struct PendingAppend {
        Record record;
        std::size_t maximumCount;
        AppendCompletion done;
    };
    using Batch = std::vector<PendingAppend>;

    // Writes the kept records and then the batch's, and completes the batch's.
    void write(Batch& batch);

    std::filesystem::path path_;
    PostToCaller post_;
    IsRepeat isRepeat_;
    std::unique_ptr<RecordArrayFile<Record>> file_;  // used on the queue's thread only
    // Records whose write failed, oldest first, their completions already
    // run; on the queue's thread only.
    Batch kept_;
    std::mutex batchMutex_;
    // The appends that no write has taken yet; its write is queued.
    std::shared_ptr<Batch> openBatch_;
    OperationQueue queue_;  // last: stops before the rest goes
};

}  // namespace valdrun::core
