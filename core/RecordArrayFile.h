#pragma once

#include "core/AtomicFile.h"
#include "core/StoreBounds.h"
#include "core/StoreError.h"

#include "jsonwire/JsonWire.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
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
// leaves it as it is. So does a file beyond the store's RecordFileBound: one
// larger than its bytes is not read, and one with more records, or a record
// with more values, is turned away as soon as the parse meets them, one
// record being built at a time.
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
    // read or does not decode. Changes no file.
    const std::vector<Record>& load() {
        unreadAtLoad_ = false;
        toldAtLoad_.reset();
        try {
            refresh();
        } catch (const std::system_error& error) {
            unreadAtLoad_ = true;
            // A path through a file in a folder's place leads to no file at
            // all: a save tells of that.
            if (error.code() != std::errc::not_a_directory) toldAtLoad_ = unreadable(error);
        }
        return records_;
    }

    // Why the last load could not read what is in the file's place, the same
    // StoreError that a write then fails with; absent when it could, and
    // when there was no file or it did not decode.
    const std::optional<StoreError>& unreadableAtLoad() const { return toldAtLoad_; }

    // Adds the records in turn, as that many appends one after the other
    // would, and replaces the file once: each record unless `isRepeat(records
    // so far, record)` finds it, each followed by dropping the oldest records
    // beyond its `maximumCount`. Returns one outcome per addition: written,
    // a repeat (nothing written for it), or a StoreError for a record that
    // cannot be encoded (the others go on) and for every record added when
    // the file could not be written (the file is then as it was). Throws
    // StoreError, adding nothing, when the file cannot be read.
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
                    auto [fragment, readBack] = encoded(record);
                    records_.push_back(std::move(readBack));
                    fragments_.push_back(std::move(fragment));
                } catch (const StoreError& error) {
                    outcomes[i].failure = error;
                    continue;
                }
                added.push_back(i);
                const std::size_t count = records_.size() - dropped;
                if (count > maximumCount) dropped += count - maximumCount;
            }
            if (added.empty()) return outcomes;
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

        for (const auto i : added) outcomes[i].written = true;
        // The cache becomes exactly what was written.
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(dropped));
        fragments_.erase(fragments_.begin(), fragments_.begin() + static_cast<std::ptrdiff_t>(dropped));
        text_ = std::move(contents);
        return outcomes;
    }

    // Replaces the file's records with `records`. Throws StoreError; the file
    // is then as it was. When the last load could not read the file, a file
    // that now reads with records in it is not replaced: the list being saved
    // was made without them.
    void replace(const std::vector<Record>& records) {
        refreshForWriting();
        if (unreadAtLoad_ && !records_.empty()) {
            throw StoreError("The file " + path_.string() +
                             " could not be read when it was loaded; it was left as it is so that its records are "
                             "not lost.");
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
        std::string contents = arrayText(fragments.begin(), fragments.end());
        write(contents);
        records_ = std::move(stored);
        fragments_ = std::move(fragments);
        text_ = std::move(contents);
        unreadAtLoad_ = false;
    }

    // Where the last damaged file was moved, if one was.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

private:
    // Brings the cache up to the file. Throws std::system_error when the file
    // exists but cannot be read; the cache then holds no records.
    void refresh() {
        std::optional<std::string> contents;
        try {
            contents = AtomicFile::read(path_, bound_.maximumBytes());
        } catch (const std::system_error&) {
            forget();
            throw;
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
            throw std::system_error(std::make_error_code(std::errc::file_too_large),
                                    "Could not read " + path_.string() + ": " + error.what());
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

    // What the user hears of a file that refresh() could not read.
    StoreError unreadable(const std::system_error& error) const {
        // AtomicFile::read's code for what is no regular file.
        const bool special = error.code() == std::errc::invalid_argument;
        return StoreError("The file " + path_.string() + " could not be read, so it was left as it is: " +
                          (special ? std::string("it is not a regular file") : error.code().message()) + ".");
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
    }

    // A record's element text and the record as it reads back from it.
    std::pair<std::string, Record> encoded(const Record& record) const {
        const jsonwire::Json json = jsonwire::Codec<Record>::encode(record);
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

    // The array of the elements in [first, last): the same text as jsonwire's
    // encoder gives for the whole array.
    template <class Iterator>
    std::string arrayText(Iterator first, Iterator last) const {
        if (first == last) return "[]";
        const bool pretty = layout_ == JsonLayout::pretty;
        const std::string_view open = pretty ? "[\n" : "[";
        const std::string_view separator = pretty ? ",\n" : ",";
        const std::string_view close = pretty ? "\n]" : "]";
        std::size_t size = open.size() + close.size();
        for (auto it = first; it != last; ++it) size += it->size() + separator.size();
        std::string out;
        out.reserve(size);
        out += open;
        for (auto it = first; it != last; ++it) {
            if (it != first) out += separator;
            out += *it;
        }
        out += close;
        return out;
    }

    // Writes `contents` in place of the file, a damaged file first moved aside
    // once the new content is safely on disk.
    void write(const std::string& contents) {
        try {
            AtomicFile::write(path_, contents, [this] {
                if (!damaged_) return;
                try {
                    movedAside_ = AtomicFile::moveAside(path_);
                } catch (const std::system_error& error) {
                    throw StoreError("The unreadable file " + path_.string() +
                                     " could not be moved aside, so it was left untouched: " + error.what());
                }
            });
        } catch (const std::system_error& error) {
            throw StoreError(std::string("The file could not be saved: ") + error.what());
        }
        damaged_ = false;
    }

    std::filesystem::path path_;
    JsonLayout layout_;
    RecordFileBound bound_;
    std::vector<Record> records_;
    std::vector<std::string> fragments_;    // each record's element text
    std::optional<std::string> text_;       // the file text they came from; absent: none
    bool damaged_ = false;                  // the file's bytes were read and did not decode
    bool unreadAtLoad_ = false;             // the last load could not read the file
    std::optional<StoreError> toldAtLoad_;  // what it could not read, for people
    std::optional<std::filesystem::path> movedAside_;
};

}  // namespace valdrun::core
