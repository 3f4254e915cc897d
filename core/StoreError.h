#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace valdrun::core {

// A store could not save: the record did not encode, or the folder or file
// could not be made, read, moved aside or written. The message is a sentence
// for people; the file keeps its former content.
class StoreError : public std::runtime_error {
public:
    // What failed: the record itself, which no later try can save, or the
    // file, which a later try may find writable again (space freed, a
    // permission given back).
    enum class Cause { record, file };

    explicit StoreError(const std::string& message, Cause cause = Cause::file)
        : std::runtime_error(message), cause_(cause) {}

    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

// What became of one record handed to a store.
struct SaveOutcome {
    // Why it was not saved; absent when it was written or was a repeat.
    std::optional<StoreError> failure;
    // Whether the file was written with it in: false for a failure, and for
    // a repeat, which the file already holds and which writes nothing.
    bool written = false;
    // Whether the save that took it wrote the file: also true for a repeat,
    // or a record that could not be stored, that came with others written in
    // the same write (records kept from a failed save among them).
    bool fileWritten = false;
};

// What loading a store's file has to tell besides its records.
struct LoadNotice {
    // The file could not be read and was left as it is: the saves that meet
    // it fail the same way (see RecordArrayFile).
    std::optional<StoreError> unreadable;
    // The file went beyond the store's bound: a sentence for people telling
    // where it was kept. The store begins anew and saves as usual.
    std::optional<std::string> keptAside;
};

}  // namespace valdrun::core
