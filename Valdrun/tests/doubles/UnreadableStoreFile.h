#pragma once

// What the application cannot read in the place of a store's file, for the
// tests of those that load the stores: a folder or a FIFO. What is told of
// it, and whether it was left as it is.

#include <QString>
#include <QtTest>

#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <utility>

namespace valdrun::testing {

class UnreadableStoreFile {
public:
    enum class Kind { folder, fifo };

    // Makes it, and the folders it lies in.
    UnreadableStoreFile(std::filesystem::path file, Kind kind) : file_(std::move(file)), kind_(kind) {
        std::filesystem::create_directories(file_.parent_path());
        switch (kind_) {
        case Kind::folder: std::filesystem::create_directories(file_ / "inside"); break;
        case Kind::fifo:
            if (::mkfifo(file_.c_str(), 0600) != 0) QTest::qFail("no FIFO could be made", __FILE__, __LINE__);
            break;
        }
    }

    // Adds the column "kind" of a test's data, an int, and a row for each of
    // `kinds`.
    static void addRows(std::initializer_list<Kind> kinds) {
        QTest::addColumn<int>("kind");
        for (const Kind kind : kinds) {
            QTest::newRow(kind == Kind::folder ? "a folder" : "a FIFO") << int(kind);
        }
    }

    // What the application says of it, at start and when a save meets it.
    QString told() const {
        return "The file " + QString::fromStdString(file_.string()) +
               " could not be read, so it was left as it is: it is not a regular file.";
    }

    // What the start says of it: told(), then that `whatArrives` ("new
    // messages") is not saved while it stays.
    QString toldAtStart(const QString& whatArrives) const {
        return told() + " Until that changes, " + whatArrives +
               " are shown but not saved, and are lost when Valdrun quits.";
    }

    // What arrives for each monitor's file, as its start notice names it.
    static QString bluetoothArrivals() { return QStringLiteral("the devices you track and where they are seen"); }
    static QString localNetworkArrivals() { return QStringLiteral("the devices found and your changes to them"); }

    // Whether it is still as it was made.
    bool leftAsItIs() const {
        const auto status = std::filesystem::symlink_status(file_);
        switch (kind_) {
        case Kind::folder: return std::filesystem::exists(file_ / "inside");
        case Kind::fifo: return std::filesystem::is_fifo(status);
        }
        return false;
    }

private:
    std::filesystem::path file_;
    Kind kind_;
};

}  // namespace valdrun::testing
