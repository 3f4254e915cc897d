#pragma once

#include "core/AtomicFile.h"
#include "core/StoreBounds.h"
#include "core/StoreError.h"
#include "core/VisibleText.h"

#include "jsonwire/JsonWire.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace valdrun::core {

// How a record file lays out its JSON: one compact line, or pretty-printed
// with a two-space indent. Keys are sorted either way.
enum class JsonLayout { compact, pretty };

// One record to add to a RecordArrayFile, and how many records the file keeps
// once it is in.
template <class Record>
struct RecordAddition {
    Record record;
    std::size_t maximumCount;
};

// A JSON file that holds one array of records (each coded by its
// jsonwire::Codec), oldest first, written whole and atomically.
//
// Damaged files: a file whose bytes were read but do not decode (not JSON, not
// an array, a record that does not decode) loads as an empty list and is never
// overwritten: the next write first writes its new file, then moves the
// damaged one aside (AtomicFile::moveAside, "<name>.unreadable-<time>"), then
// puts the new one in place. A file that cannot be read at all (permissions,
// no descriptors left, a folder in its place) also loads as an empty list,
// but says nothing of what it holds: a write then fails with StoreError and
// leaves it as it is. A new file takes the permission bits of the one it
// replaces, or of the one it was moved aside for.
//
// Bounds: what this class writes, it reads back. The file is held to the
// store's RecordFileBound: append() drops the oldest records until the file
// fits, replace() refuses a list that would not (replaceLeavingOut() leaves
// out the records its caller chooses until it does), and a record of more
// values than a record may hold is never written. A file beyond the bound is not
// read (one larger than its bytes is not even opened for reading, one with
// more records, or a record with more values, is turned away as soon as the
// parse meets them, one record being built at a time); load() moves it aside
// at once, as a damaged file is moved, says where, and the file begins anew.
// Met by a write instead, it is moved aside as a damaged file is.
//
// The file is the truth: every operation reads it as it is on disk. What this
// object keeps is the decoded records (and each record's encoded text) of the
// last text it read or wrote; when the file still holds exactly that text,
// decoding is skipped, and an append only encodes the new record. Any change
// by anyone else, even one of the same size within the same clock tick,
// differs in its bytes and is decoded afresh. What the cache holds is what the
// file decodes to: a new record is cached as it reads back from its JSON.
//
// Not thread-safe.
template <class Record>
class RecordArrayFile {
public:
    RecordArrayFile(std::filesystem::path path, JsonLayout layout, RecordFileBound bound)
        : path_(std::move(path)), layout_(layout), bound_(bound) {}

    const std::filesystem::path& path() const { return path_; }

    // The records in file order; empty when the file is missing, cannot be
    // read, does not decode or lies beyond the bound. Changes no file but one
    // beyond the bound, which it moves aside, an empty list in its place.
    const std::vector<Record>& load() {
        unreadAtLoad_ = false;
        toldAtLoad_ = {};
        try {
            refresh();
            if (breach_) keepAsideAtLoad();
        } catch (const std::system_error& error) {
            unreadAtLoad_ = true;
            // A path through a file in a folder's place leads to no file at
            // all: a save tells of that.
            if (error.code() != std::errc::not_a_directory) toldAtLoad_.unreadable = unreadable(error);
        }
        return records_;
    }

    // What the last load found beside its records: why it could not read
    // what is in the file's place (the same StoreError that a write then
    // fails with), or where it moved a file beyond the bound. Neither for a
    // missing file, nor for one that did not decode.
    const LoadNotice& toldAtLoad() const { return toldAtLoad_; }

    // Adds the records in turn, as that many appends one after the other
    // would, and replaces the file once: each record unless `isRepeat(records
    // so far, record)` finds it, each followed by dropping the oldest records
    // beyond its `maximumCount` (and beyond the bound's records); then the
    // oldest go until the file fits the bound's bytes. Returns one outcome per
    // addition: written, a repeat (nothing written for it), or a StoreError
    // for a record that cannot be stored (one that does not encode, or is
    // larger than a record of the file may be: the others go on) and for
    // every record added when the file could not be written (the file is then
    // as it was). Throws StoreError, adding nothing, when the file cannot be
    // read.
    template <class IsRepeat>
    std::vector<SaveOutcome> append(const std::vector<RecordAddition<Record>>& additions, IsRepeat isRepeat) {
        refreshForWriting();
        std::vector<SaveOutcome> outcomes(additions.size());
        std::vector<std::size_t> added;
        const std::size_t formerCount = records_.size();
        std::size_t dropped = 0;  // from the front; dropping waits for the write
        const auto rollBack = [&] {
            records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(formerCount), records_.end());
            fragments_.erase(fragments_.begin() + static_cast<std::ptrdiff_t>(formerCount), fragments_.end());
        };
        std::string contents;
        try {
            for (std::size_t i = 0; i < additions.size(); ++i) {
                const auto& [record, maximumCount] = additions[i];
                const std::span<const Record> stored(records_.data() + dropped, records_.size() - dropped);
                if (isRepeat(stored, record)) continue;
                try {
                    auto [fragment, readBack] = storable(record);
                    records_.push_back(std::move(readBack));
                    fragments_.push_back(std::move(fragment));
                } catch (const StoreError& error) {
                    outcomes[i].failure = error;
                    continue;
                }
                added.push_back(i);
                const std::size_t kept = std::min(maximumCount, bound_.maximumRecords);
                const std::size_t count = records_.size() - dropped;
                if (count > kept) dropped += count - kept;
            }
            if (added.empty()) return outcomes;
            dropped = firstThatFits(dropped);
            contents = arrayText(fragments_.begin() + static_cast<std::ptrdiff_t>(dropped), fragments_.end());
            write(contents);
        } catch (const StoreError& error) {
            rollBack();
            for (const auto i : added) outcomes[i].failure = error;
            return outcomes;
        } catch (...) {
            rollBack();
            throw;
        }

        for (auto& outcome : outcomes) outcome.fileWritten = true;
        for (const auto i : added) outcomes[i].written = true;
        // The cache becomes exactly what was written.
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(dropped));
        fragments_.erase(fragments_.begin(), fragments_.begin() + static_cast<std::ptrdiff_t>(dropped));
        text_ = std::move(contents);
        return outcomes;
    }

    // Replaces the file's records with `records`. Throws StoreError; the file
    // is then as it was. A list beyond the bound is refused whole: which
    // records to leave out is the caller's to choose (replaceLeavingOut).
    // When the last load could not read the file, a file that now reads with
    // records in it is not replaced: the list being saved was made without
    // them.
    void replace(const std::vector<Record>& records) { replaceLeavingOut(records, {}); }

    // replace(), leaving out as few records as the bound asks: those at the
    // positions of `records` that `leaveOutFirst` lists, in its order, until
    // the rest fit. Returns the positions left out, ascending. Throws
    // StoreError, writing nothing, when even without all of those the list
    // would not fit.
    std::vector<std::size_t> replaceLeavingOut(const std::vector<Record>& records,
                                               std::span<const std::size_t> leaveOutFirst) {
        refreshForWriting();
        if (unreadAtLoad_ && !records_.empty()) {
            throw StoreError("The file " + visiblePath(path_) +
                             " could not be read when it was loaded; it was left as it is so that its records are "
                             "not lost.");
        }
        // Refused before anything is encoded when nothing listed could help.
        if (records.size() > bound_.maximumRecords + leaveOutFirst.size()) {
            throw beyondTheBound(BoundBreach::records);
        }
        std::vector<Record> stored;
        std::vector<std::string> fragments;
        stored.reserve(records.size());
        fragments.reserve(records.size());
        for (const auto& record : records) {
            auto [fragment, readBack] = encoded(record);
            fragments.push_back(std::move(fragment));
            stored.push_back(std::move(readBack));
        }

        std::vector<bool> leftOut(records.size(), false);
        std::size_t count = records.size();
        std::size_t size = arraySize(fragments.begin(), fragments.end());
        const std::size_t separator = punctuation().separator.size();
        for (auto next = leaveOutFirst.begin();
             (count > bound_.maximumRecords || size > bound_.maximumBytes()) && next != leaveOutFirst.end(); ++next) {
            if (*next >= records.size() || leftOut[*next]) continue;
            leftOut[*next] = true;
            --count;
            size -= fragments[*next].size() + separator;
        }
        std::vector<std::size_t> positionsLeftOut;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (leftOut[i]) {
                positionsLeftOut.push_back(i);
                continue;
            }
            if (kept != i) {
                stored[kept] = std::move(stored[i]);
                fragments[kept] = std::move(fragments[i]);
            }
            ++kept;
        }
        stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(kept), stored.end());
        fragments.erase(fragments.begin() + static_cast<std::ptrdiff_t>(kept), fragments.end());
        if (count > bound_.maximumRecords) throw beyondTheBound(BoundBreach::records);
        if (arraySize(fragments.begin(), fragments.end()) > bound_.maximumBytes()) {
            throw beyondTheBound(BoundBreach::bytes);
        }
        std::string contents = arrayText(fragments.begin(), fragments.end());
        write(contents);
        records_ = std::move(stored);
        fragments_ = std::move(fragments);
        text_ = std::move(contents);
        unreadAtLoad_ = false;
        return positionsLeftOut;
    }

    // Where the last damaged file, or file beyond the bound, was moved, if
    // one was.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

private:
    // Brings the cache up to the file. Throws std::system_error when the file
    // exists but cannot be read; the cache then holds no records. A file
    // beyond the bound counts as damaged, and says which limit it broke.
    void refresh() {
        std::optional<std::string> contents;
        try {
            contents = AtomicFile::read(path_, bound_.maximumBytes());
        } catch (const std::system_error& error) {
            forget();
            if (error.code() != std::errc::file_too_large) throw;
            damaged_ = true;
            breach_ = BoundBreach::bytes;
            return;
        }
        if (text_ && contents == text_) return;  // exactly what the cache came from
        forget();
        if (!contents) return;  // no file yet
        try {
            decode(*contents);
            text_ = std::move(contents);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const jsonwire::LimitError& error) {
            forget();
            damaged_ = true;
            breach_ = error.limit() == jsonwire::LimitError::Limit::elements ? BoundBreach::records
                                                                             : BoundBreach::recordValues;
        } catch (const std::exception&) {
            forget();
            damaged_ = true;
        }
    }

    void refreshForWriting() {
        try {
            refresh();
        } catch (const std::system_error& error) {
            throw unreadable(error);
        }
    }

    // A file beyond the bound met by a load: kept under another name at
    // once, so that the user hears where it went and the store goes on. An
    // empty list takes its place in the same write, with its permission bits
    // (those of the file it replaces): a history made private stays private
    // also when the application ends before it saves anything more. When it
    // cannot be moved, it is left as it is, and the writes that then try to
    // move it aside fail as they fail for a damaged file.
    void keepAsideAtLoad() {
        const std::string what = "The file " + visiblePath(path_) + " holds " + describeBreach(bound_, *breach_) +
                                 ", more than Valdrun keeps there";
        const std::string empty = "[]";  // in either layout
        try {
            AtomicFile::write(path_, empty, [this] { movedAside_ = AtomicFile::moveAside(path_); });
        } catch (const std::system_error& error) {
            unreadAtLoad_ = true;
            toldAtLoad_.unreadable = StoreError(what + ". It could not be moved aside (" + error.code().message() +
                                                "), so it was left as it is.");
            return;
        }
        forget();
        text_ = empty;
        if (!movedAside_) return;
        toldAtLoad_.keptAside = what + ". It was kept as " + visiblePath(*movedAside_) + ".";
    }

    // What the user hears of a file that refresh() could not read.
    StoreError unreadable(const std::system_error& error) const {
        // AtomicFile::read's code for what is no regular file.
        const bool special = error.code() == std::errc::invalid_argument;
        return StoreError("The file " + visiblePath(path_) + " could not be read, so it was left as it is: " +
                          (special ? std::string("it is not a regular file") : error.code().message()) + ".");
    }

    // What was refused: the whole write, or one record of an append, whose
    // other records go on.
    enum class Refused { write, record };

    StoreError beyondTheBound(BoundBreach breach, Refused refused = Refused::write) const {
        const char* outcome = refused == Refused::write ? "nothing was saved." : "that record was not saved.";
        const char* with = refused == Refused::record && breach == BoundBreach::bytes ? " with that record alone" : "";
        return StoreError("The file " + visiblePath(path_) + " would hold " + describeBreach(bound_, breach) + with +
                              ", more than it may; " + outcome,
                          StoreError::Cause::record);
    }

    void decode(const std::string& contents) {
        jsonwire::parseElements(contents, {bound_.maximumRecords, bound_.maximumRecordValues},
                                [this](const jsonwire::Json& element) {
                                    records_.push_back(jsonwire::Codec<Record>::decode(element));
                                    // The text that re-encoding this record gives, as a later write would.
                                    auto text = encodedText(jsonwire::Codec<Record>::encode(records_.back()));
                                    if (!text) throw jsonwire::DecodeError("A stored record cannot be encoded again.");
                                    fragments_.push_back(std::move(*text));
                                });
    }

    void forget() {
        records_.clear();
        fragments_.clear();
        text_.reset();
        damaged_ = false;
        breach_.reset();
    }

    // A record's element text and the record as it reads back from it.
    // Throws StoreError when it has more values than a record of the file
    // may have, saying that `refused` was refused.
    std::pair<std::string, Record> encoded(const Record& record, Refused refused = Refused::write) const {
        const jsonwire::Json json = jsonwire::Codec<Record>::encode(record);
        if (jsonwire::countValues(json) > bound_.maximumRecordValues) {
            throw beyondTheBound(BoundBreach::recordValues, refused);
        }
        auto text = encodedText(json);
        if (!text) {
            throw StoreError("The record could not be encoded as JSON (a number is not finite or a text is not UTF-8).",
                             StoreError::Cause::record);
        }
        try {
            return {std::move(*text), jsonwire::Codec<Record>::decode(json)};
        } catch (const jsonwire::DecodeError& error) {
            throw StoreError(std::string("The record would not read back from its JSON: ") + error.what(),
                             StoreError::Cause::record);
        }
    }

    // encoded(), for a record added to the history: one that could not be
    // written even alone is refused.
    std::pair<std::string, Record> storable(const Record& record) const {
        auto result = encoded(record, Refused::record);
        const auto [open, separator, close] = punctuation();
        if (open.size() + result.first.size() + close.size() > bound_.maximumBytes()) {
            throw beyondTheBound(BoundBreach::bytes, Refused::record);
        }
        return result;
    }

    // The first of the cached records, from `first` on, from which the array
    // fits the bound's bytes: the oldest go first.
    std::size_t firstThatFits(std::size_t first) const {
        std::size_t size = arraySize(fragments_.begin() + static_cast<std::ptrdiff_t>(first), fragments_.end());
        const std::size_t separator = layout_ == JsonLayout::pretty ? 2 : 1;
        while (size > bound_.maximumBytes() && first + 1 < fragments_.size()) {
            size -= fragments_[first].size() + separator;
            ++first;
        }
        return first;
    }

    // One array element as it appears inside the array.
    std::optional<std::string> encodedText(const jsonwire::Json& json) const {
        if (layout_ == JsonLayout::compact) return jsonwire::encodeLine(json);
        auto text = jsonwire::encodePretty(json);
        if (!text) return text;
        std::string out;
        out.reserve(text->size() + 64);
        out += "  ";
        for (const char c : *text) {
            out += c;
            if (c == '\n') out += "  ";  // JSON strings never hold a raw line feed
        }
        return out;
    }

    // How the array of the elements in [first, last) opens, separates its
    // elements and closes.
    struct ArrayPunctuation {
        std::string_view open, separator, close;
    };
    ArrayPunctuation punctuation() const {
        if (layout_ == JsonLayout::pretty) return {"[\n", ",\n", "\n]"};
        return {"[", ",", "]"};
    }

    // The length of arrayText(first, last).
    template <class Iterator>
    std::size_t arraySize(Iterator first, Iterator last) const {
        if (first == last) return 2;  // "[]"
        const auto [open, separator, close] = punctuation();
        std::size_t size = open.size() + close.size() - separator.size();
        for (auto it = first; it != last; ++it) size += it->size() + separator.size();
        return size;
    }

    // The array of the elements in [first, last): the same text as jsonwire's
    // encoder gives for the whole array.
    template <class Iterator>
    std::string arrayText(Iterator first, Iterator last) const {
        if (first == last) return "[]";
        const auto [open, separator, close] = punctuation();
        std::string out;
        out.reserve(arraySize(first, last));
        out += open;
        for (auto it = first; it != last; ++it) {
            if (it != first) out += separator;
            out += *it;
        }
        out += close;
        return out;
    }

    // Writes `contents` in place of the file, a damaged file first moved aside
    // once the new content is safely on disk (the new file has its
    // permission bits).
    void write(const std::string& contents) {
        try {
            AtomicFile::write(
                path_, contents,
                [this] {
                    if (!damaged_) return;
                    try {
                        movedAside_ = AtomicFile::moveAside(path_);
                    } catch (const std::system_error& error) {
                        throw StoreError("The unreadable file " + visiblePath(path_) +
                                         " could not be moved aside, so it was left untouched: " +
                                         visibleText(error.what()));
                    }
                });
        } catch (const std::system_error& error) {
            // The file's own name first: what AtomicFile says may name only its folder.
            throw StoreError("The file " + visiblePath(path_) + " could not be saved: " + visibleText(error.what()));
        }
        damaged_ = false;
        breach_.reset();
    }

    std::filesystem::path path_;
    JsonLayout layout_;
    RecordFileBound bound_;
    std::vector<Record> records_;
    std::vector<std::string> fragments_;  // each record's element text
    std::optional<std::string> text_;     // the file text they came from; absent: none
    bool damaged_ = false;                // the file's bytes were read and did not decode, or broke the bound
    std::optional<BoundBreach> breach_;   // which limit of the bound the damaged file broke
    bool unreadAtLoad_ = false;           // the last load could not read the file
    LoadNotice toldAtLoad_;               // what it found, for people
    std::optional<std::filesystem::path> movedAside_;
};

}  // namespace valdrun::core
