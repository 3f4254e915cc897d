#pragma once

// A store's file that goes beyond the store's bound, as another program, an
// older version or a hand may leave it, for the tests of those that load the
// stores: one record too many, one record of too many values (small as the
// file is), or one byte too many. Whether it was kept aside whole, and what
// the application says of it.

#include "core/AtomicFile.h"
#include "core/StoreBounds.h"

#include <QRegularExpression>
#include <QString>
#include <QtTest>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace valdrun::testing {

class StoreFileBeyondItsBound {
public:
    // Makes it, and the folders it lies in. `record` is the JSON of one
    // record the store reads, repeated for a file of too many records.
    StoreFileBeyondItsBound(std::filesystem::path file, core::BoundBreach breach, const core::RecordFileBound& bound,
                            const std::string& record)
        : file_(std::move(file)), breach_(breach), bound_(bound) {
        switch (breach) {
        case core::BoundBreach::records:
            text_ = "[" + record;
            for (std::size_t i = 0; i < bound.maximumRecords; ++i) text_ += "," + record;
            text_ += "]";
            break;
        case core::BoundBreach::recordValues:
            text_ = "[{\"padding\":[0";
            for (std::size_t i = 0; i < bound.maximumRecordValues; ++i) text_ += ",0";
            text_ += "]}]";
            break;
        case core::BoundBreach::bytes: text_ = '[' + std::string(bound.maximumBytes(), ' ') + ']'; break;
        }
        core::AtomicFile::write(file_, text_);
    }

    // Adds the column "breach" of a test's data, an int, and a row for each
    // of `breaches`.
    static void addRows(std::initializer_list<core::BoundBreach> breaches) {
        QTest::addColumn<int>("breach");
        for (const auto breach : breaches) QTest::newRow(rowName(breach)) << int(breach);
    }
    // The same with the column "blockedAtFirstSave", a bool: false in those
    // rows, true in one more of the breach `blocked`, in which the test
    // blocks the file's place before the first save after the start.
    static void addRows(std::initializer_list<core::BoundBreach> breaches, core::BoundBreach blocked) {
        QTest::addColumn<int>("breach");
        QTest::addColumn<bool>("blockedAtFirstSave");
        for (const auto breach : breaches) QTest::newRow(rowName(breach)) << int(breach) << false;
        QTest::addRow("%s, its place blocked at the first save", rowName(blocked)) << int(blocked) << true;
    }

    // Where it was kept: the one file beside it named after it as kept
    // aside, holding what it held. Absent when there is none such.
    std::optional<std::filesystem::path> keptAside() const {
        std::optional<std::filesystem::path> found;
        const std::string prefix = file_.filename().string() + ".unreadable-";
        for (const auto& entry : std::filesystem::directory_iterator(file_.parent_path())) {
            if (!entry.path().filename().string().starts_with(prefix)) continue;
            if (found || core::AtomicFile::read(entry.path(), text_.size()) != text_) return std::nullopt;
            found = entry.path();
        }
        return found;
    }

    // What the application says of it once it was kept aside.
    QString told() const {
        const auto aside = keptAside();
        return toldBefore() + QString::fromStdString(aside ? aside->string() : std::string("?")) + ".";
    }
    // The same, before it is known where it goes.
    QRegularExpression toldPattern() const {
        return QRegularExpression(
            "^" + QRegularExpression::escape(toldBefore() + QString::fromStdString(file_.string()) + ".unreadable-") +
            "[^ ]+\\.$");
    }

private:
    static const char* rowName(core::BoundBreach breach) {
        switch (breach) {
        case core::BoundBreach::records: return "a record too many";
        case core::BoundBreach::recordValues: return "a record too large";
        case core::BoundBreach::bytes: break;
        }
        return "a byte too many";
    }

    QString toldBefore() const {
        return "The file " + QString::fromStdString(file_.string()) + " holds " +
               QString::fromStdString(core::describeBreach(bound_, breach_)) +
               ", more than Valdrun keeps there. It was kept as ";
    }

    std::filesystem::path file_;
    core::BoundBreach breach_;
    core::RecordFileBound bound_;
    std::string text_;
};

}  // namespace valdrun::testing
