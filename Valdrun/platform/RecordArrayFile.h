#pragma once

#include "core/AtomicFile.h"
#include "jsonwire/JsonWire.h"

#include <QString>

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace valdrun {

// A file holding a compact JSON array of records (each coded by its
// jsonwire::Codec), written whole and atomically.
//
// A file that exists but cannot be read or decoded is never overwritten: on
// loading it is moved aside (kept beside the new one as
// "<name>.unreadable-<time>") and the list starts empty. If that move fails,
// saving is refused until a later save manages the move, so the stored records
// are not lost.
template <class Record>
class RecordArrayFile {
public:
    explicit RecordArrayFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }

    // The stored records in their stored order; empty when there are none or
    // the file was unusable.
    std::vector<Record> load() {
        try {
            if (const auto text = core::AtomicFile::read(path_)) return decode(*text);
            return {};
        } catch (const std::exception&) {
            // Unreadable or undecodable: keep it for the user and start empty.
        }
        mustMoveAside_ = true;
        moveAside();
        return {};
    }

    // Absent on success, else the reason for people.
    std::optional<QString> save(const std::vector<Record>& records) {
        if (mustMoveAside_) {
            if (auto refusal = moveAside()) return refusal;
        }
        auto json = jsonwire::Json::array();
        for (const auto& record : records) json.push_back(jsonwire::Codec<Record>::encode(record));
        const auto text = jsonwire::encodeLine(json);
        if (!text) return QString("a value cannot be written as JSON");
        try {
            core::AtomicFile::write(path_, *text);
        } catch (const std::system_error& error) {
            return QString::fromLocal8Bit(error.what());
        }
        return std::nullopt;
    }

    // Where an unusable file was moved on loading (or on a later save), if it was.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

private:
    static std::vector<Record> decode(const std::string& text) {
        const auto json = jsonwire::parse(text);
        if (!json.is_array()) throw jsonwire::DecodeError("Expected an array of records.");
        std::vector<Record> records;
        records.reserve(json.size());
        for (const auto& element : json) records.push_back(jsonwire::Codec<Record>::decode(element));
        return records;
    }

    std::optional<QString> moveAside() {
        try {
            movedAside_ = core::AtomicFile::moveAside(path_);
            mustMoveAside_ = false;
            return std::nullopt;
        } catch (const std::system_error& error) {
            return QString("the stored file could not be read and could not be moved aside (%1)")
                .arg(QString::fromLocal8Bit(error.code().message()));
        }
    }

    std::filesystem::path path_;
    std::optional<std::filesystem::path> movedAside_;
    bool mustMoveAside_ = false;  // an unusable file still sits at path_
};

}  // namespace valdrun
