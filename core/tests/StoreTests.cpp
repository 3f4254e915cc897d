#include "core/AtomicFile.h"
#include "core/MessageStore.h"
#include "core/PositionStore.h"
#include "core/SaveFailureNotice.h"
#include "core/StoreBounds.h"
#include "core/tests/CallerQueue.h"
#include "core/tests/ProcessFaults.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace valdrun::core;
using valdrun::core::testsupport::CallerQueue;
using valdrun::core::testsupport::exhaustDescriptors;
using valdrun::core::testsupport::runInChild;
using jsonwire::Instant;
using jsonwire::Json;

namespace {

Instant at(double unixSeconds) {
    return Instant{std::chrono::duration_cast<Instant::duration>(std::chrono::duration<double>(unixSeconds))};
}

MeshMessage message(std::uint32_t packetID, std::uint32_t sender, std::string text = "hello", double time = 1.7e9) {
    return MeshMessage(jsonwire::Uuid::random(), packetID, sender, broadcastNodeNumber, 0, std::move(text), at(time),
                       false);
}

MeshPosition position(std::uint32_t node, double latitude, double longitude, double time = 1.7e9) {
    return MeshPosition(jsonwire::Uuid::random(), node, latitude, longitude, std::nullopt, at(time));
}

// The text a store writes for these records.
template <class Record>
std::string fileText(const std::vector<Record>& records) {
    Json array = Json::array();
    for (const auto& record : records) array.push_back(record.toJson());
    return *jsonwire::encodePretty(array);
}

template <class Record>
Record readBack(const Record& record) {
    return Record::fromJson(record.toJson());
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    return entries;
}

// The most memory this process has held at once so far (VmHWM), in kB.
long peakMemoryKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    return -1;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("valdrun-store-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string contents(const fs::path& path) { return AtomicFile::read(path).value_or("<missing>"); }

    fs::path folder;
    CallerQueue caller;
    const std::thread::id testThread = std::this_thread::get_id();
};

TEST_F(StoreTest, FirstAppendCreatesTheFolderAndAOneElementFileThatLoadsToWholeSeconds) {
    const auto path = folder / "Corvane Valdrun" / "nested" / "messages.json";
    MessageStore store(path, caller.poster());
    EXPECT_TRUE(caller.loaded(store).empty());
    EXPECT_FALSE(fs::exists(folder));  // loading touches nothing

    const MeshMessage sent(jsonwire::Uuid::random(), 7, 0x1234, 0x5678, 2, "Ride at 9 · bring lights → café…",
                           at(1700000000.75), true);
    caller.appended(store, sent, 5000);

    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(contents(path), fileText(std::vector{sent}));
    const auto loaded = caller.loaded(store);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].timestamp(), at(1700000000));
    EXPECT_EQ(loaded[0], readBack(sent));
    // A fresh store reading the same file agrees with the one that wrote it.
    MessageStore fresh(path, caller.poster());
    EXPECT_EQ(caller.loaded(fresh), loaded);
}

TEST_F(StoreTest, FileIsPrettyPrintedWithSortedKeysAndIsoInstants) {
    const auto path = folder / "positions.json";
    PositionStore store(path, caller.poster());
    const MeshPosition report(*jsonwire::Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E"), 42, 52.5, 13.25, -3,
                              at(1700000000));
    caller.appended(store, report, 10);
    EXPECT_EQ(contents(path), R"([
  {
    "altitude": -3,
    "id": "0F8FAD5B-D9CB-469F-A165-70867728950E",
    "latitude": 52.5,
    "longitude": 13.25,
    "nodeNumber": 42,
    "timestamp": "2023-11-14T22:13:20Z"
  }
])");
}

TEST_F(StoreTest, MessageRepeatsNeedTheSameNonZeroPacketAndSender) {
    const auto path = folder / "messages.json";
    MessageStore store(path, caller.poster());
    const auto first = message(7, 1, "first");
    EXPECT_TRUE(caller.appendOutcome(store, first, 100).written);
    const auto before = contents(path);

    const auto repeat = caller.appendOutcome(store, message(7, 1, "same packet, other text", 1.8e9), 100);
    EXPECT_FALSE(repeat.written || repeat.failure);  // it wrote nothing, and did not fail
    EXPECT_EQ(contents(path), before);

    const auto otherSender = message(7, 2);
    const auto zeroA = message(0, 1, "no id");
    caller.appended(store, otherSender, 100);
    caller.appended(store, zeroA, 100);
    caller.appended(store, zeroA, 100);  // packet 0 is never a repeat, not even of itself
    EXPECT_EQ(caller.loaded(store),
              (std::vector{readBack(first), readBack(otherSender), readBack(zeroA), readBack(zeroA)}));
}

TEST_F(StoreTest, PositionRepeatsLookAtTheLastEntryOnly) {
    const auto path = folder / "positions.json";
    PositionStore store(path, caller.poster());
    const auto a = position(1, 52.5, 13.25, 1.7e9);
    EXPECT_TRUE(caller.appendOutcome(store, a, 100).written);
    const auto before = contents(path);
    const auto samePlaceLater = caller.appendOutcome(store, position(1, 52.5, 13.25, 1.7e9 + 60), 100);
    EXPECT_FALSE(samePlaceLater.written || samePlaceLater.failure);
    EXPECT_EQ(contents(path), before);

    const auto b = position(2, 52.5, 13.25);
    const auto aAgain = position(1, 52.5, 13.25, 1.7e9 + 120);
    const auto moved = position(1, 52.5, 13.2500001);
    caller.appended(store, b, 100);
    caller.appended(store, aAgain, 100);  // the last entry is node 2's
    caller.appended(store, moved, 100);
    EXPECT_EQ(caller.loaded(store), (std::vector{readBack(a), readBack(b), readBack(aAgain), readBack(moved)}));
}

TEST_F(StoreTest, CapsKeepTheNewestRecords) {
    const auto path = folder / "messages.json";
    std::vector<MeshMessage> full;
    for (std::uint32_t i = 1; i <= 5000; ++i) full.push_back(readBack(message(i, 1, 'm' + std::to_string(i))));
    AtomicFile::write(path, fileText(full));

    MessageStore store(path, caller.poster());
    const auto newest = message(9999, 1, "newest");
    caller.appended(store, newest, 5000);
    auto loaded = caller.loaded(store);
    ASSERT_EQ(loaded.size(), 5000u);
    EXPECT_EQ(loaded.front(), full[1]);
    EXPECT_EQ(loaded.back(), readBack(newest));

    // A file over the cap is cut by the next append that is not a repeat.
    caller.appended(store, message(5000, 1, "repeat"), 3);
    EXPECT_EQ(caller.loaded(store).size(), 5000u);
    caller.appended(store, message(10000, 1, "cut"), 3);
    loaded = caller.loaded(store);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0], full.back());
    EXPECT_EQ(loaded[1], readBack(newest));
    EXPECT_EQ(loaded[2].text(), "cut");
    EXPECT_EQ(contents(path), fileText(loaded));

    caller.appended(store, message(10001, 1), 0);
    EXPECT_EQ(contents(path), "[]");
    EXPECT_TRUE(caller.loaded(store).empty());

    EXPECT_THROW(caller.appended(store, message(10002, 1), -1), std::invalid_argument);
    EXPECT_EQ(contents(path), "[]");
}

TEST_F(StoreTest, ADamagedFileLoadsEmptyAndIsMovedAsideBeforeTheFirstWrite) {
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"not JSON", "{\"oops\""},
        {"not an array", "{\"id\": 1}"},
        {"one bad record among good ones",
         fileText(std::vector{position(1, 1, 1)}).replace(1, 0, "{\"nodeNumber\": 3},")},
        {"not UTF-8", "[\"\xFF\"]"},
    };
    for (const auto& [what, text] : damaged) {
        SCOPED_TRACE(what);
        fs::remove_all(folder);
        const auto path = folder / "positions.json";
        AtomicFile::write(path, text);

        PositionStore store(path, caller.poster());
        EXPECT_TRUE(caller.loaded(store).empty());
        EXPECT_EQ(contents(path), text);  // loading leaves it alone

        const auto report = position(5, 10, 20);
        caller.appended(store, report, 100);
        EXPECT_EQ(caller.loaded(store), std::vector{readBack(report)});

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path() != path) aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].filename().string().rfind("positions.json.unreadable-", 0), 0u);
        EXPECT_EQ(contents(aside[0]), text);
    }
}

TEST_F(StoreTest, AFileThatCannotBeReadIsToldAtLoadFailsTheAppendAndStaysWhereItIs) {
    // A folder in the file's place opens but does not read: nothing is known
    // of what it holds, so it is neither written over nor moved.
    const auto path = folder / "messages.json";
    fs::create_directories(path / "inside");
    MessageStore store(path, caller.poster());
    const auto [records, notice] = caller.loadOutcome(store);
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(notice.keptAside);
    const auto& unreadable = notice.unreadable;
    ASSERT_TRUE(unreadable);
    const auto append = caller.appendOutcome(store, message(1, 1), 10);
    ASSERT_TRUE(append.failure);
    EXPECT_FALSE(append.written);
    // The load told what the append then fails with.
    EXPECT_STREQ(unreadable->what(), append.failure->what());
    const std::string told =
        "The file " + path.string() + " could not be read, so it was left as it is: it is not a regular file.";
    EXPECT_STREQ(unreadable->what(), told.c_str());
    EXPECT_EQ(entriesOf(folder), std::vector{path});
    EXPECT_TRUE(fs::exists(path / "inside"));
}

TEST_F(StoreTest, OutOfFileDescriptorsAnAppendFailsAndTheHistoryStays) {
    const auto path = folder / "positions.json";
    const auto first = position(1, 47.0, 8.0);
    {
        PositionStore store(path, caller.poster());
        caller.appended(store, first, 100);
    }
    const auto before = contents(path);

    const int outcome = runInChild([&] {
        CallerQueue childCaller;
        PositionStore store(path, childCaller.poster());
        // The same failure once while descriptors are left: UBSan's type check
        // needs one the first time it meets a type, and remembers it after.
        PositionStore folderInPlace(folder, childCaller.poster());
        try {
            childCaller.appended(folderInPlace, position(2, 48.0, 9.0), 100);
        } catch (const StoreError&) {
        }
        const rlimit former = exhaustDescriptors();
        int result = 0;
        try {
            childCaller.appended(store, position(2, 48.0, 9.0), 100);
            result = 1;  // the append claimed success
        } catch (const StoreError&) {
        }
        ::setrlimit(RLIMIT_NOFILE, &former);
        if (result == 0 && childCaller.loaded(store) != std::vector{readBack(first)}) result = 2;
        // The store ends with the child, descriptors back: the record it kept is written then.
        return result;
    });
    EXPECT_EQ(outcome, 0) << "1: the append reported success, 2: the history was lost";
    EXPECT_NE(contents(path), before);
    EXPECT_EQ(entriesOf(folder), std::vector{path});  // nothing moved aside, no temporary file left
    PositionStore store(path, caller.poster());
    EXPECT_EQ(caller.loaded(store).size(), 2u);
}

// A record whose save failed because of the file (here a folder in its
// place, as a full disk or a lost permission would) is kept, and written in
// its place with the next save that succeeds; only the newest that the file
// keeps are kept.
TEST_F(StoreTest, RecordsWhoseSaveFailedAreWrittenWithTheNextSaveThatSucceeds) {
    const auto path = folder / "messages.json";
    MessageStore store(path, caller.poster());
    const auto before = message(1, 1, "before");
    caller.appended(store, before, 3);

    fs::remove(path);
    fs::create_directories(path / "inside");
    std::vector<MeshMessage> failed;
    for (std::uint32_t packet = 2; packet <= 5; ++packet) {
        failed.push_back(message(packet, 1, "while blocked " + std::to_string(packet)));
        EXPECT_THROW(caller.appended(store, failed.back(), 3), StoreError);
    }
    fs::remove_all(path);

    const auto next = message(6, 1, "next");
    caller.appended(store, next, 3);
    EXPECT_EQ(caller.loaded(store), (std::vector{readBack(failed[2]), readBack(failed[3]), readBack(next)}));
}

// A parked node reports the same place again once the disk is back: that
// save writes the position kept from the failed one, so the next failure is
// news again.
TEST_F(StoreTest, ARepeatWhoseSaveWritesKeptRecordsReArmsTheFailureNotice) {
    const auto path = folder / "positions.json";
    PositionStore store(path, caller.poster());
    SaveFailureNotice notice;
    const auto told = [&](const MeshPosition& next) { return notice.isNews(caller.appendOutcome(store, next, 100)); };
    fs::create_directories(path / "inside");
    const auto parked = position(7, 52.5, 13.4, 1.7e9);
    EXPECT_TRUE(told(parked));
    fs::remove_all(path);

    const auto sameplace = position(7, 52.5, 13.4, 1.7e9 + 60);
    const auto repeat = caller.appendOutcome(store, sameplace, 100);
    EXPECT_FALSE(repeat.written || repeat.failure);  // a repeat of the kept one
    EXPECT_TRUE(repeat.fileWritten);
    EXPECT_FALSE(notice.isNews(repeat));
    EXPECT_EQ(caller.loaded(store), std::vector{readBack(parked)});

    fs::remove(path);
    fs::create_directories(path / "inside");
    EXPECT_TRUE(told(position(7, 52.6, 13.4, 1.7e9 + 120)));
}

TEST_F(StoreTest, RecordsStillKeptWhenTheStoreEndsGetOneLastTry) {
    const auto path = folder / "positions.json";
    const auto kept = position(1, 47.0, 8.0);
    {
        PositionStore store(path, caller.poster());
        fs::create_directories(path / "inside");
        EXPECT_THROW(caller.appended(store, kept, 100), StoreError);
        fs::remove_all(path);
    }
    PositionStore store(path, caller.poster());
    EXPECT_EQ(caller.loaded(store), std::vector{readBack(kept)});
}

// Files that no store wrote, as large as their shape allows: none of them
// is built whole. A text of nothing but brackets is refused before the
// parser builds any of it, one of many values as soon as the parse meets
// the first value too many or the first record that does not decode, and
// one beyond the store's bound is not read at all. Loading costs the file's
// own text at most, and little more. What the file held is kept, in its
// place or aside.
TEST_F(StoreTest, HostileFilesLoadEmptyWithinAFewMegabytes) {
    constexpr std::size_t fileBytes = 2 * 1024 * 1024;
    const auto manyValues = [](const std::string& open, std::size_t bytes, const std::string& close) {
        std::string text = open + "0";
        while (text.size() + close.size() + 2 <= bytes) text += ",0";
        return text + close;
    };
    // Each shape, and a small one of it that runs the same code first: the
    // pages of code a first run brings in are no cost of the file's size.
    struct Shape {
        const char* name;
        std::string text;
        std::string small;
    };
    const Shape shapes[] = {
        {"deeply nested", std::string(fileBytes, '['), "[[["},
        {"many values in one record", manyValues("[[", fileBytes, "]]"), manyValues("[[", 100, "]]")},
        {"many records that do not decode", manyValues("[", fileBytes, "]"), "[0,0]"},
        // As a 64 MiB file once took a gigabyte to load.
        {"beyond the bound", manyValues("[", StoreBounds::positions.maximumBytes() + 1, "]"), ""},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        fs::remove_all(folder);
        const auto path = folder / "positions.json";
        const auto small = folder / "small.json";
        AtomicFile::write(path, shape.text);
        // A file that is not read at all, for what is not read.
        if (shape.small.empty()) {
            fs::create_directories(small);
        } else {
            AtomicFile::write(small, shape.small);
        }
        const int outcome = runInChild([&] {
            CallerQueue childCaller;
            PositionStore first(small, childCaller.poster());
            PositionStore store(path, childCaller.poster());
            if (!childCaller.loaded(first).empty()) return 1;
            const long before = peakMemoryKilobytes();
            if (!childCaller.loaded(store).empty()) return 1;
            const long grown = peakMemoryKilobytes() - before;
            // The file's text, held once while it is read and checked, and two megabytes.
            return grown < long((fileBytes + 2 * 1024 * 1024) / 1024) ? 0 : 2;
        });
        EXPECT_EQ(outcome, 0) << "1: records loaded, 2: the load took more than a few megabytes";
        // Kept in its place, or aside, with an empty list in its place.
        const auto files = entriesOf(folder);
        const auto kept = std::find_if(files.begin(), files.end(), [&](const fs::path& file) {
            return file.filename().string().starts_with("positions.json") && contents(file) == shape.text;
        });
        EXPECT_NE(kept, files.end()) << "the file's text is kept nowhere";
    }
}

TEST_F(StoreTest, ADamagedFileStaysInPlaceWhenTheNewFileCannotBeWritten) {
    const auto path = folder / "messages.json";
    AtomicFile::write(path, "garbage");
    const int outcome = runInChild([&] {
        // Writes beyond 8 bytes fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &small);
        CallerQueue childCaller;
        MessageStore store(path, childCaller.poster());
        try {
            childCaller.appended(store, message(1, 1, "a text longer than the limit"), 100);
        } catch (const StoreError&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(outcome, 0) << "the append claimed success";
    EXPECT_EQ(contents(path), "garbage");
    EXPECT_EQ(entriesOf(folder), std::vector{path});

    // Once a write succeeds, the damaged file is kept beside the new one.
    MessageStore store(path, caller.poster());
    caller.appended(store, message(1, 1), 100);
    EXPECT_EQ(entriesOf(folder).size(), 2u);
}

TEST_F(StoreTest, AFileThatIsASymbolicLinkIsWrittenThroughTheLink) {
    // The user keeps the history elsewhere and links to it: the link stays a
    // link, and the file it leads to is replaced atomically in its own folder.
    const auto data = folder / "data";
    const auto elsewhere = folder / "elsewhere";
    const auto target = elsewhere / "history.json";
    const auto earlier = readBack(position(1, 47.0, 8.0));
    struct Case {
        std::string what;
        fs::path linkText;
        std::optional<std::string> targetText;  // absent: the link dangles
        bool viaSecondLink = false;
    };
    const std::vector<Case> cases = {
        {"absolute link", target, fileText(std::vector{earlier})},
        {"relative link", "../elsewhere/history.json", fileText(std::vector{earlier})},
        {"link to a link", target, fileText(std::vector{earlier}), true},
        {"damaged file behind the link", target, "garbage"},
        // Written through as any write to a link would be: the file is made.
        {"dangling link", target, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(data);
        fs::create_directories(elsewhere);
        if (c.targetText) AtomicFile::write(target, *c.targetText);
        const auto path = data / "positions.json";
        if (c.viaSecondLink) {
            fs::create_symlink(c.linkText, data / "middle.json");
            fs::create_symlink("middle.json", path);
        } else {
            fs::create_symlink(c.linkText, path);
        }

        PositionStore store(path, caller.poster());
        const auto next = position(2, 48.0, 9.0);
        caller.appended(store, next, 100);

        std::vector<MeshPosition> expected;
        if (c.targetText == fileText(std::vector{earlier})) expected.push_back(earlier);
        expected.push_back(readBack(next));
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(contents(target), fileText(expected));
        EXPECT_EQ(caller.loaded(store), expected);
        // Nothing but the links in the store's folder; the damaged file is
        // kept beside the file it was.
        EXPECT_EQ(entriesOf(data).size(), c.viaSecondLink ? 2u : 1u);
        const auto kept = entriesOf(elsewhere);
        ASSERT_EQ(kept.size(), c.targetText == "garbage" ? 2u : 1u);
        for (const auto& entry : kept) {
            if (entry != target) {
                EXPECT_EQ(contents(entry), "garbage");
            }
        }
    }
}

TEST_F(StoreTest, ALinkIntoAMissingFolderFailsTheAppendAndStaysALink) {
    // The link may lead to a drive that is not there: nothing is made in its place.
    fs::create_directories(folder);
    const auto path = folder / "positions.json";
    fs::create_symlink(folder / "unplugged" / "positions.json", path);
    PositionStore store(path, caller.poster());
    EXPECT_THROW(caller.appended(store, position(1, 1, 1), 100), StoreError);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_FALSE(fs::exists(folder / "unplugged"));
    EXPECT_EQ(entriesOf(folder), std::vector{path});
}

TEST_F(StoreTest, ChangesMadeToTheFileByOthersAreSeen) {
    const auto path = folder / "messages.json";
    MessageStore store(path, caller.poster());
    caller.appended(store, message(1, 1, "ours"), 100);
    ASSERT_EQ(caller.loaded(store).size(), 1u);

    // Replaced whole by someone else.
    const std::vector theirs = {readBack(message(2, 2, "theirs")), readBack(message(3, 3, "also theirs"))};
    AtomicFile::write(path, fileText(theirs));
    EXPECT_EQ(caller.loaded(store), theirs);

    // Edited in place, same size.
    std::string text = contents(path);
    text.replace(text.find("also theirs"), 11, "ALSO THEIRS");
    {
        std::FILE* file = std::fopen(path.c_str(), "r+");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    EXPECT_EQ(caller.loaded(store).back().text(), "ALSO THEIRS");

    // Removed: the next append starts a new file, and the packet is no repeat any more.
    fs::remove(path);
    EXPECT_TRUE(caller.loaded(store).empty());
    const auto again = message(2, 2, "theirs");
    caller.appended(store, again, 100);
    EXPECT_EQ(caller.loaded(store), std::vector{readBack(again)});

    // Damaged behind the store's back: still moved aside, never overwritten.
    AtomicFile::write(path, "garbage");
    caller.appended(store, message(4, 4), 100);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST_F(StoreTest, AFailedSaveReportsAndLeavesTheFileAsItWas) {
    const auto path = folder / "positions.json";
    PositionStore store(path, caller.poster());
    const auto good = position(1, 1, 1);
    caller.appended(store, good, 100);
    const auto before = contents(path);

    EXPECT_THROW(caller.appended(store, position(1, std::nan(""), 2), 100), StoreError);
    EXPECT_EQ(contents(path), before);

    // The folder cannot be made: a file stands where it should be.
    AtomicFile::write(folder / "blocker", "x");
    PositionStore blocked(folder / "blocker" / "positions.json", caller.poster());
    EXPECT_THROW(caller.appended(blocked, good, 100), StoreError);

    // The store goes on working after a failure.
    const auto next = position(2, 2, 2);
    caller.appended(store, next, 100);
    EXPECT_EQ(caller.loaded(store), (std::vector{readBack(good), readBack(next)}));
}

TEST_F(StoreTest, OperationsRunInCallOrderAndCompleteOnTheCallersThread) {
    const auto path = folder / "messages.json";
    std::vector<MeshMessage> sent;
    std::vector<std::uint32_t> completed;
    bool allOnCaller = true;
    {
        MessageStore store(path, caller.poster());
        for (std::uint32_t i = 1; i <= 20; ++i) {
            sent.push_back(message(i, 1, 'n' + std::to_string(i)));
            store.append(sent.back(), 100, [&, i](SaveOutcome outcome) {
                EXPECT_FALSE(outcome.failure);
                allOnCaller &= std::this_thread::get_id() == testThread;
                completed.push_back(i);
            });
        }
        // A load asked for after the appends sees all of them, and completes after them.
        EXPECT_EQ(caller.loaded(store).size(), 20u);
        EXPECT_EQ(completed.size(), 20u);
        store.append(message(21, 1, "not waited for"), 100, nullptr);
        store.append(message(22, 1, "completes after the store is gone"), 100,
                     [&](SaveOutcome) { completed.push_back(22); });
    }
    // The store finished what it was asked before it went; its last completion
    // still arrives on this thread.
    caller.runUntil([&] { return completed.size() == 21; });
    EXPECT_TRUE(allOnCaller);
    EXPECT_TRUE(std::is_sorted(completed.begin(), completed.end()));

    MessageStore fresh(path, caller.poster());
    const auto loaded = caller.loaded(fresh);
    ASSERT_EQ(loaded.size(), 22u);
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(loaded[i], readBack(sent[i]));
    EXPECT_EQ(loaded[20].text(), "not waited for");
}

// Holds the store's thread in the completion of the first append, just after
// its write: whatever is appended meanwhile queues behind a running write.
class HeldWrite {
public:
    explicit HeldWrite(CallerQueue& caller) : caller_(caller.poster()) {}

    PostToCaller poster() {
        return [this](std::function<void()> job) {
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            lock.unlock();
            caller_(std::move(job));
        };
    }
    void waitUntilHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    PostToCaller caller_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

// How often a file was rewritten: each atomic write makes a temporary file of
// a new name beside it (the kernel would merge repeated renames onto one name).
class Rewrites {
public:
    explicit Rewrites(const fs::path& file) : prefix_("." + file.filename().string() + ".") {
        fs::create_directories(file.parent_path());
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0 || ::inotify_add_watch(fd_, file.parent_path().c_str(), IN_CREATE) < 0) {
            throw std::runtime_error("The folder cannot be watched.");
        }
    }
    ~Rewrites() { ::close(fd_); }
    int count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && std::string_view(event->name).starts_with(prefix_)) ++count_;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count_;
    }

private:
    std::string prefix_;
    int fd_ = -1;
    int count_ = 0;
};

template <class Record>
struct Appends {
    std::vector<std::pair<Record, std::int64_t>> records;  // each with its maximumCount
};

struct Appended {
    std::string file;
    std::vector<bool> failed;
    int rewrites = 0;
};

// Appends the records one at a time, each awaited, or the first one held in
// its write and all the others queued behind it at once.
template <class Store, class Record>
Appended append(CallerQueue& caller, const fs::path& path, const Appends<Record>& appends, bool queuedTogether) {
    Rewrites rewrites(path);
    Appended result;
    result.failed.assign(appends.records.size(), false);
    if (!queuedTogether) {
        Store store(path, caller.poster());
        for (std::size_t i = 0; i < appends.records.size(); ++i) {
            try {
                caller.appended(store, appends.records[i].first, appends.records[i].second);
            } catch (const StoreError&) {
                result.failed[i] = true;
            }
        }
    } else {
        HeldWrite held(caller);
        Store store(path, held.poster());
        std::size_t completed = 0;
        for (std::size_t i = 0; i < appends.records.size(); ++i) {
            store.append(appends.records[i].first, appends.records[i].second, [&, i](SaveOutcome outcome) {
                result.failed[i] = outcome.failure.has_value();
                ++completed;
            });
            if (i == 0) held.waitUntilHeld();
        }
        held.release();
        caller.runUntil([&] { return completed == appends.records.size(); });
    }
    result.file = AtomicFile::read(path).value_or("<missing>");
    result.rewrites = rewrites.count();
    return result;
}

TEST_F(StoreTest, ABurstQueuedBehindARunningWriteReachesTheFileInOneRewrite) {
    Appends<MeshPosition> burst;
    std::vector<MeshPosition> expected;
    for (int i = 0; i < 1000; ++i) {
        burst.records.emplace_back(position(7, 47.0 + i * 1e-4, 8.0), 10000);
        expected.push_back(readBack(burst.records.back().first));
    }
    const auto path = folder / "positions.json";
    const auto appended = append<PositionStore>(caller, path, burst, true);
    EXPECT_EQ(appended.rewrites, 2);  // the held one, then the other 999 together
    EXPECT_EQ(appended.file, fileText(expected));
    EXPECT_EQ(std::count(appended.failed.begin(), appended.failed.end(), true), 0);
}

TEST_F(StoreTest, AppendsWrittenTogetherLeaveTheFileThatOneAtATimeWould) {
    // Repeats, caps and failures apply record by record, also within a burst.
    const auto a = message(1, 1, "a");
    const auto b = message(2, 1, "b");
    const Appends<MeshMessage> messages{{
        {a, 10}, {b, 10}, {message(1, 1, "repeat of a"), 10}, {message(0, 1), 10}, {message(0, 1), 10},
        {message(3, 2), 2},  // the cap drops a, b and one packet 0
        {message(1, 1, "no repeat: a is gone"), 10}, {message(4, 3), 0}, {message(5, 3), 3},
    }};
    const auto here = position(1, 47.0, 8.0);
    const Appends<MeshPosition> positions{{
        {here, 10}, {position(1, 47.0, 8.0, 1.8e9), 10}, {position(2, 47.0, 8.0), 10},
        {position(2, std::nan(""), 8.0), 10},  // fails alone
        {position(2, 47.0, 8.0), 10}, {position(1, 47.0, 8.0), 2}, {here, 10},
    }};
    const auto compare = [&](const auto& appends, auto store, const std::string& name) {
        SCOPED_TRACE(name);
        using Store = typename decltype(store)::type;
        const auto oneAtATime = append<Store>(caller, folder / "one" / name, appends, false);
        const auto together = append<Store>(caller, folder / "together" / name, appends, true);
        EXPECT_EQ(together.file, oneAtATime.file);
        EXPECT_EQ(together.failed, oneAtATime.failed);
        EXPECT_LE(together.rewrites, 2);
    };
    compare(messages, std::type_identity<MessageStore>{}, "messages.json");
    compare(positions, std::type_identity<PositionStore>{}, "positions.json");
}

}  // namespace
