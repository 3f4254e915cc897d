#pragma once

#include "core/AtomicFile.h"
#include "core/StoreError.h"

#include "jsonwire/JsonWire.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace valdrun::core {

// A JSON file that holds one array of records, pretty-printed with sorted keys,
// oldest record first. `Record` has `jsonwire::Json toJson() const` and
// `static Record fromJson(const jsonwire::Json&)`.
//
// The file is the truth: every operation reads it whole, as it is on disk.
// What this object keeps is the decoded records (and each record's encoded
// text) of the last text it read or wrote; when the file still holds exactly
// that text, decoding is skipped, and an append only encodes the new record.
// Any change to the file by anyone else, even one of the same size within the
// same clock tick, differs in its bytes and is decoded afresh. What the cache
// holds is what the file decodes to: a new record is cached as it reads back
// from its own JSON.
//
// A file that exists but cannot be read or decoded reads as an empty list and
// is never overwritten: the first write moves it aside (AtomicFile::moveAside),
// keeping its content.
//
// Not thread-safe: the stores use it from their worker thread only.
template <class Record>
class JsonArrayFile {
public:
    explicit JsonArrayFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }

    // The records in file order; empty when the file is missing or damaged.
    const std::vector<Record>& records() {
        refresh();
        return records_;
    }

    // Unless `isRepeat(records)` says the file already holds it: adds
    // `record` at the end, drops the oldest records beyond `maximumCount`, and
    // replaces the file atomically. Throws StoreError; a failed write leaves
    // the file as it was (or, when it was damaged, moved aside).
    template <class IsRepeat>
    void append(const Record& record, std::size_t maximumCount, IsRepeat isRepeat) {
        refresh();
        if (isRepeat(std::as_const(records_))) return;
        const jsonwire::Json json = record.toJson();
        const std::optional<std::string> text = jsonwire::encodePretty(json);
        if (!text) {
            throw StoreError("The record could not be encoded as JSON (a number is not finite or a text is not UTF-8).");
        }
        std::string fragment = indented(*text);
        std::optional<Record> stored;
        try {
            stored.emplace(Record::fromJson(json));
        } catch (const jsonwire::DecodeError& error) {
            throw StoreError(std::string("The record would not read back from its JSON: ") + error.what());
        }

        const std::size_t kept = std::min(records_.size() + 1, maximumCount);
        const std::size_t dropped = records_.size() + 1 - kept;  // dropped from the front, new one included
        std::string contents = arrayText(dropped, fragment, kept);

        if (damaged_) moveDamagedFileAside();
        try {
            AtomicFile::write(path_, contents);
        } catch (const std::system_error& error) {
            throw StoreError(std::string("The file could not be saved: ") + error.what());
        }

        // Commit the cache to exactly what was written.
        if (dropped > records_.size()) {
            records_.clear();
            fragments_.clear();
        } else {
            records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(dropped));
            fragments_.erase(fragments_.begin(), fragments_.begin() + static_cast<std::ptrdiff_t>(dropped));
            records_.push_back(std::move(*stored));
            fragments_.push_back(std::move(fragment));
        }
        text_ = std::move(contents);
        loaded_ = true;
    }

private:
    void refresh() {
        std::optional<std::string> contents;
        try {
            contents = AtomicFile::read(path_);
        } catch (const std::system_error&) {
            clear();
            damaged_ = true;  // exists but cannot be read
            return;
        }
        if (loaded_ && contents == text_) return;  // exactly what the cache came from
        clear();
        loaded_ = true;
        if (!contents) return;  // no file yet
        try {
            const jsonwire::Json array = jsonwire::parse(*contents);
            if (!array.is_array()) throw jsonwire::DecodeError("The file does not hold a JSON array.");
            std::vector<Record> records;
            std::vector<std::string> fragments;
            records.reserve(array.size());
            fragments.reserve(array.size());
            for (const auto& element : array) {
                records.push_back(Record::fromJson(element));
                // The text that re-encoding this record gives, as a later write would.
                auto text = jsonwire::encodePretty(records.back().toJson());
                if (!text) throw jsonwire::DecodeError("A stored record cannot be encoded again.");
                fragments.push_back(indented(*text));
            }
            records_ = std::move(records);
            fragments_ = std::move(fragments);
            text_ = std::move(contents);
        } catch (const jsonwire::DecodeError&) {
            damaged_ = true;
        } catch (const nlohmann::json::exception&) {
            damaged_ = true;
        }
    }

    void clear() {
        records_.clear();
        fragments_.clear();
        text_.reset();
        loaded_ = false;
        damaged_ = false;
    }

    void moveDamagedFileAside() {
        try {
            AtomicFile::moveAside(path_);
        } catch (const std::system_error& error) {
            throw StoreError("The unreadable file " + path_.string() + " could not be moved aside, so it was left untouched: " +
                             error.what());
        }
        damaged_ = false;
    }

    // One array element as it appears inside the pretty-printed array.
    static std::string indented(const std::string& text) {
        std::string out;
        out.reserve(text.size() + 64);
        out += "  ";
        for (const char c : text) {
            out += c;
            if (c == '\n') out += "  ";  // JSON strings never hold a raw line feed
        }
        return out;
    }

    // The pretty-printed array of the cached records after the first
    // `dropped`, followed by `last`, `count` elements in all; the same text as
    // jsonwire::encodePretty of the whole list.
    std::string arrayText(std::size_t dropped, const std::string& last, std::size_t count) const {
        if (count == 0) return "[]";
        std::size_t size = 4 + last.size();
        for (std::size_t i = dropped; i < fragments_.size(); ++i) size += fragments_[i].size() + 2;
        std::string out;
        out.reserve(size);
        out += "[\n";
        for (std::size_t i = dropped; i < fragments_.size(); ++i) {
            out += fragments_[i];
            out += ",\n";
        }
        out += last;
        out += "\n]";
        return out;
    }

    std::filesystem::path path_;
    std::vector<Record> records_;
    std::vector<std::string> fragments_;  // each record's indented pretty JSON
    std::optional<std::string> text_;     // the file text they came from; absent: no file
    bool loaded_ = false;                 // records_ reflect text_
    bool damaged_ = false;                // the file exists but did not read or decode
};

}  // namespace valdrun::core
