#include "core/RecordStore.h"

#include "core/MeshMessage.h"
#include "core/MeshPosition.h"
#include "core/RecordArrayFile.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace valdrun::core {

template <class Record>
RecordStore<Record>::RecordStore(std::filesystem::path file, PostToCaller post, IsRepeat isRepeat)
    : path_(std::move(file)),
      post_(std::move(post)),
      isRepeat_(isRepeat),
      file_(std::make_unique<RecordArrayFile<Record>>(path_, JsonLayout::pretty)) {
    if (!post_) throw std::invalid_argument("A store needs a way to hand results back to its caller.");
}

template <class Record>
RecordStore<Record>::~RecordStore() = default;

template <class Record>
void RecordStore<Record>::load(LoadCompletion done) {
    queue_.submit([this, done = std::move(done)]() mutable {
        std::vector<Record> records;
        try {
            records = file_->load();
        } catch (const std::exception&) {
            // Loading never fails: what cannot be had reads as no records.
        }
        if (done) post_([done = std::move(done), records = std::move(records)]() mutable { done(std::move(records)); });
    });
}

template <class Record>
void RecordStore<Record>::append(Record record, std::int64_t maximumCount, AppendCompletion done) {
    if (maximumCount < 0) throw std::invalid_argument("The number of records to keep must not be negative.");
    queue_.submit([this, record = std::move(record), maximumCount, done = std::move(done)]() mutable {
        std::optional<StoreError> failure;
        try {
            file_->append(record, static_cast<std::size_t>(maximumCount),
                          [&](const std::vector<Record>& stored) { return isRepeat_(stored, record); });
        } catch (const StoreError& error) {
            failure = error;
        } catch (const std::exception& error) {
            failure = StoreError(std::string("The file could not be saved: ") + error.what());
        }
        if (done) post_([done = std::move(done), failure = std::move(failure)]() mutable { done(std::move(failure)); });
    });
}

template class RecordStore<MeshMessage>;
template class RecordStore<MeshPosition>;

}  // namespace valdrun::core
