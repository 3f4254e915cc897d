#include "core/RecordArrayFile.h"

#include "core/LocalNetworkDevice.h"
#include "core/MeshMessage.h"
#include "core/MeshPosition.h"
#include "core/TrackedBluetoothDevice.h"

#include "core/tests/ProcessFaults.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;
using namespace valdrun::core;
using valdrun::core::AtomicFile::read;
using valdrun::core::AtomicFile::write;

namespace {

struct Note {
    std::string text;
    friend bool operator==(const Note&, const Note&) = default;
};

}  // namespace

template <>
struct jsonwire::Codec<Note> {
    static Note decode(const Json& v) { return Note{required<std::string>(v, "text")}; }
    static Json encode(const Note& note) { return Json{{"text", note.text}}; }
};

namespace {

// At most 100 notes in 3,200 bytes, each of at most five values:
// {"text":"…","other":1} and no more.
constexpr RecordFileBound noteBound{100, 32, 5};

std::vector<fs::path> keptAside(const fs::path& file) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with(file.filename().string() + ".unreadable-")) {
            kept.push_back(entry.path());
        }
    }
    return kept;
}

class RecordArrayFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("recordfile-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(RecordArrayFileTest, SavedRecordsLoadBackInOrderInEitherLayout) {
    const auto compactFile = folder / "sub" / "notes.json";
    RecordArrayFile<Note> compact(compactFile, JsonLayout::compact, noteBound);
    EXPECT_TRUE(compact.load().empty());  // no file yet
    compact.replace({{"b/c"}, {"a"}});
    EXPECT_EQ(read(compactFile), R"([{"text":"b\/c"},{"text":"a"}])");
    EXPECT_EQ(RecordArrayFile<Note>(compactFile, JsonLayout::compact, noteBound).load(),
              (std::vector<Note>{{"b/c"}, {"a"}}));
    compact.replace({});
    EXPECT_EQ(read(compactFile), "[]");

    const auto prettyFile = folder / "pretty.json";
    RecordArrayFile<Note> pretty(prettyFile, JsonLayout::pretty, noteBound);
    const auto noRepeats = [](std::span<const Note>, const Note&) { return false; };
    pretty.append({{{"one"}, 10}}, noRepeats);
    pretty.append({{{"two"}, 10}}, noRepeats);
    EXPECT_EQ(read(prettyFile), "[\n  {\n    \"text\": \"one\"\n  },\n  {\n    \"text\": \"two\"\n  }\n]");
    pretty.replace({{"three"}});
    EXPECT_EQ(read(prettyFile), "[\n  {\n    \"text\": \"three\"\n  }\n]");
    EXPECT_FALSE(pretty.movedAside());
}

TEST_F(RecordArrayFileTest, ADamagedFileIsKeptAsideWhenTheNextWriteReplacesIt) {
    const std::pair<const char*, std::string> damaged[] = {
        {"not JSON", R"([{"text": )"},
        {"not an array", R"({"text": "a"})"},
        {"a record that does not decode", R"([{"text": 1}])"},
    };
    for (const auto& [what, contents] : damaged) {
        SCOPED_TRACE(what);
        const auto file = folder / (std::string(what) + ".json");
        write(file, contents);
        RecordArrayFile<Note> notes(file, JsonLayout::compact, noteBound);
        EXPECT_TRUE(notes.load().empty());
        EXPECT_EQ(read(file), contents);  // loading moves nothing
        EXPECT_TRUE(keptAside(file).empty());

        notes.replace({{"new"}});
        EXPECT_EQ(read(file), R"([{"text":"new"}])");
        const auto kept = keptAside(file);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(notes.movedAside(), kept.front());
        EXPECT_EQ(read(kept.front()), contents);
    }
}

TEST_F(RecordArrayFileTest, ADamagedFileThatCannotBeMovedIsNeverOverwritten) {
    // A name near the longest a folder allows: the file reads and its
    // temporary file's name fits, but the name it would be kept under is too
    // long, so the move fails.
    const auto file = folder / std::string(230, 'n');
    std::ofstream(file) << "damaged";
    RecordArrayFile<Note> notes(file, JsonLayout::compact, noteBound);
    EXPECT_TRUE(notes.load().empty());
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            notes.replace({{"new"}});
            ADD_FAILURE() << "the damaged file was replaced";
        } catch (const StoreError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("The unreadable file ")) << error.what();
        }
    }
    EXPECT_EQ(read(file), "damaged");
    EXPECT_FALSE(notes.movedAside());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // no temporary file left
}

TEST_F(RecordArrayFileTest, AFileThatCouldNotBeReadAtLoadingIsNotReplacedByAListMadeWithoutIt) {
    const auto file = folder / "devices.json";
    write(file, R"([{"text":"stored"}])");
    RecordArrayFile<Note> notes(file, JsonLayout::compact, noteBound);
    const int outcome = valdrun::core::testsupport::runInChild([&] {
        // The same failure once while descriptors are left: UBSan's type check
        // needs one the first time it meets a type, and remembers it after.
        try {
            RecordArrayFile<Note>(folder, JsonLayout::compact, noteBound).replace({});
        } catch (const StoreError&) {
        }
        const rlimit former = valdrun::core::testsupport::exhaustDescriptors();
        const bool loadedEmpty = notes.load().empty();
        bool refusedWhileUnreadable = false;
        try {
            notes.replace({{"made without the stored one"}});
        } catch (const StoreError&) {
            refusedWhileUnreadable = true;
        }
        ::setrlimit(RLIMIT_NOFILE, &former);
        bool refusedOnceReadable = false;
        try {
            notes.replace({{"made without the stored one"}});
        } catch (const StoreError&) {
            refusedOnceReadable = true;
        }
        return loadedEmpty && refusedWhileUnreadable && refusedOnceReadable ? 0 : 1;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(read(file), R"([{"text":"stored"}])");

    // A load that reads it makes the file writable again.
    EXPECT_EQ(notes.load(), std::vector<Note>{{"stored"}});
    notes.replace({{"stored"}, {"added"}});
    EXPECT_EQ(read(file), R"([{"text":"stored"},{"text":"added"}])");
}

// A file that exists but cannot be read loads empty, and the load says why
// with the StoreError that a write then fails with: the file is left as it
// is, not kept aside as a damaged one is.
TEST_F(RecordArrayFileTest, AFileThatCannotBeReadIsToldAtLoadAndLeftAsItIs) {
    const auto file = folder / "notes.json";
    fs::create_directories(file / "inside");
    RecordArrayFile<Note> stored(file, JsonLayout::compact, noteBound);
    EXPECT_TRUE(stored.load().empty());
    const auto& told = stored.toldAtLoad();
    EXPECT_FALSE(told.keptAside);
    ASSERT_TRUE(told.unreadable);
    const std::string expected =
        "The file " + file.string() + " could not be read, so it was left as it is: it is not a regular file.";
    EXPECT_EQ(told.unreadable->what(), expected);
    try {
        stored.replace({{"new"}});
        ADD_FAILURE() << "the file was replaced";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.what(), expected);
    }
    EXPECT_TRUE(fs::exists(file / "inside"));
    EXPECT_TRUE(keptAside(file).empty());

    // A damaged file is no unreadable one.
    const auto damaged = folder / "damaged.json";
    write(damaged, "[{\"text\":");
    RecordArrayFile<Note> damagedNotes(damaged, JsonLayout::compact, noteBound);
    EXPECT_TRUE(damagedNotes.load().empty());
    EXPECT_FALSE(damagedNotes.toldAtLoad().unreadable);
    EXPECT_FALSE(damagedNotes.toldAtLoad().keptAside);

    // A file in the folder's place: there is no file to tell of, and the
    // write fails.
    const auto blocked = folder / "blocked" / "notes.json";
    write(folder / "blocked", "a file");
    RecordArrayFile<Note> unreachable(blocked, JsonLayout::compact, noteBound);
    EXPECT_TRUE(unreachable.load().empty());
    EXPECT_FALSE(unreachable.toldAtLoad().unreadable);
    EXPECT_THROW(unreachable.replace({{"new"}}), StoreError);
}

// A file beyond the bound, whoever wrote it, is kept aside at load, whole,
// and the load says which limit it broke and where it went; the file begins
// anew and takes the next write. One at the bound is read.
TEST_F(RecordArrayFileTest, AFileBeyondTheBoundIsKeptAsideAtLoadAndTheFileSavesAgain) {
    const auto notes = [](std::size_t count, std::size_t paddedTo = 0, const std::string& last = R"({"text":"n"})") {
        std::string text = "[";
        for (std::size_t i = 1; i < count; ++i) text += R"({"text":"n"},)";
        text += last + "]";
        return text + std::string(paddedTo > text.size() ? paddedTo - text.size() : 0, ' ');
    };
    struct Case {
        const char* name;
        std::string contents;
        std::size_t loads;                 // records
        std::optional<std::string> breach;  // what the load says the file holds
    };
    const Case cases[] = {
        {"at the bound", notes(100, noteBound.maximumBytes(), R"({"text":"n","other":1})"), 100, std::nullopt},
        {"a byte beyond", notes(100, noteBound.maximumBytes() + 1), 0, "more than 3,200 bytes"},
        {"a record beyond", notes(101), 0, "more than 100 records"},
        {"a value beyond in one small record", notes(2, 0, R"({"text":"n","other":[1]})"), 0,
         "a record of more than 5 values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        const auto file = folder / "notes.json";
        write(file, c.contents);
        RecordArrayFile<Note> stored(file, JsonLayout::compact, noteBound);
        EXPECT_EQ(stored.load().size(), c.loads);
        const auto& told = stored.toldAtLoad();
        EXPECT_FALSE(told.unreadable);
        EXPECT_EQ(told.keptAside.has_value(), c.breach.has_value());
        if (!c.breach) {
            EXPECT_EQ(read(file, noteBound.maximumBytes()), c.contents);
            continue;
        }
        const auto kept = keptAside(file);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(read(kept.front(), 2 * noteBound.maximumBytes()), c.contents);
        EXPECT_EQ(stored.movedAside(), kept.front());
        EXPECT_EQ(*told.keptAside, "The file " + file.string() + " holds " + *c.breach +
                                       ", more than Valdrun keeps there. It was kept as " + kept.front().string() +
                                       ".");
        // An empty list in its place at once.
        EXPECT_EQ(read(file), "[]");
        stored.replace({{"new"}});
        EXPECT_EQ(RecordArrayFile<Note>(file, JsonLayout::compact, noteBound).load(), std::vector<Note>{{"new"}});
    }
}

// Met by a write rather than a load (another program wrote it meanwhile), a
// file beyond the bound is kept aside as a damaged one is.
TEST_F(RecordArrayFileTest, AFileBeyondTheBoundMetByAWriteIsKeptAside) {
    const auto file = folder / "notes.json";
    RecordArrayFile<Note> stored(file, JsonLayout::compact, noteBound);
    EXPECT_TRUE(stored.load().empty());
    const std::string beyond(noteBound.maximumBytes() + 1, ' ');
    write(file, beyond);
    const auto noRepeats = [](std::span<const Note>, const Note&) { return false; };
    const auto outcomes = stored.append({{{"new"}, 10}}, noRepeats);
    EXPECT_TRUE(outcomes.at(0).written);
    EXPECT_EQ(read(file), R"([{"text":"new"}])");
    const auto kept = keptAside(file);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read(kept.front(), beyond.size()), beyond);
}

// What the file writes, it reads back: appends drop the oldest records as
// far as the bound asks, by records and by bytes; a record of more values
// than a record may hold, or longer than the whole file may be, is refused
// and the others go on.
TEST_F(RecordArrayFileTest, AppendsKeepTheNewestRecordsThatFitTheBound) {
    const auto noRepeats = [](std::span<const Note>, const Note&) { return false; };
    const auto file = folder / "notes.json";
    // {"text":"…"} takes 11 bytes and its letters, a comma between two.
    const auto note = [](int i, std::size_t letters = 21) {
        return Note{std::string(letters - 5, 'x') + std::to_string(10'000 + i)};
    };
    struct Case {
        const char* name;
        std::size_t letters;
        std::size_t kept;
    };
    const Case cases[] = {
        {"the records stop it: 100 notes of 16 bytes take 1,701", 5, 100},
        {"the bytes stop it: 96 notes of 32 bytes fill the 3,200", 21, 96},
    };
    std::optional<RecordArrayFile<Note>> stored;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        std::vector<RecordAddition<Note>> additions;
        for (int i = 0; i < 150; ++i) additions.push_back({note(i, c.letters), 1'000});
        stored.emplace(file, JsonLayout::compact, noteBound);
        stored->load();
        for (const auto& outcome : stored->append(additions, noRepeats)) EXPECT_TRUE(outcome.written);
        RecordArrayFile<Note> readBack(file, JsonLayout::compact, noteBound);
        const auto& loaded = readBack.load();
        EXPECT_FALSE(readBack.toldAtLoad().keptAside);
        ASSERT_EQ(loaded.size(), c.kept);
        EXPECT_EQ(loaded.front(), note(150 - int(c.kept), c.letters));
        EXPECT_EQ(loaded.back(), note(149, c.letters));
    }
    RecordArrayFile<Note> readBack(file, JsonLayout::compact, noteBound);

    // A long note, of 1,011 bytes, takes the room of 30 short ones.
    const Note longNote{std::string(1'000, 'L')};
    stored->append({{longNote, 1'000}}, noRepeats);
    const auto& afterLong = readBack.load();
    EXPECT_LE(read(file)->size(), noteBound.maximumBytes());
    EXPECT_EQ(afterLong.back(), longNote);
    EXPECT_EQ(afterLong.size(), 96u - 30u + 1u);

    // Refused records, the rest written.
    struct Refused {
        Note record;
        std::string breach;
    };
    const Refused refused[] = {{Note{std::string(4'000, 'x')}, "more than 3,200 bytes with that record alone"}};
    for (const auto& [record, breach] : refused) {
        const auto outcomes = stored->append({{record, 1'000}, {note(500), 1'000}}, noRepeats);
        ASSERT_TRUE(outcomes.at(0).failure);
        EXPECT_EQ(outcomes.at(0).failure->cause(), StoreError::Cause::record);
        EXPECT_EQ(outcomes.at(0).failure->what(),
                  "The file " + file.string() + " would hold " + breach + ", more than it may; that record was not saved.");
        EXPECT_TRUE(outcomes.at(0).fileWritten);
        EXPECT_TRUE(outcomes.at(1).written);
        EXPECT_EQ(readBack.load().back(), note(500));
    }
}

// The bytes written reach the bound exactly and never pass it, on the append
// path, in both layouts: a history of exactly the bound's bytes keeps every
// record and reads back; one byte more drops the oldest. A record alone as
// large as the whole file may be is written; one a byte larger is refused.
TEST_F(RecordArrayFileTest, AppendsFillTheBoundsBytesExactlyAndNoFurther) {
    const auto noRepeats = [](std::span<const Note>, const Note&) { return false; };
    const std::size_t bound = noteBound.maximumBytes();
    struct Layout {
        const char* name;
        JsonLayout layout;
        std::string open, separator, close;
    };
    const Layout layouts[] = {{"compact", JsonLayout::compact, "[", ",", "]"},
                              {"pretty", JsonLayout::pretty, "[\n", ",\n", "\n]"}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.name);
        const auto file = folder / (std::string(l.name) + ".json");
        // What a note without letters takes inside the array.
        RecordArrayFile<Note>(file, l.layout, noteBound).replace({Note{""}});
        const std::size_t empty = read(file)->size() - l.open.size() - l.close.size();
        const auto written = [&] { return read(file, 2 * bound).value_or("").size(); };

        // Two notes whose letters fill the bound to the byte, and one more.
        const std::size_t letters = bound - l.open.size() - l.separator.size() - l.close.size() - 2 * empty;
        struct Case {
            const char* name;
            std::size_t extra;  // letters beyond the bound
            std::size_t kept;
        };
        for (const auto& c : {Case{"two at the bound", 0, 2}, Case{"two a byte beyond", 1, 1}}) {
            SCOPED_TRACE(c.name);
            fs::remove(file);
            const Note older{std::string(letters / 2, 'o')};
            const Note newer{std::string(letters - letters / 2 + c.extra, 'n')};
            RecordArrayFile<Note> stored(file, l.layout, noteBound);
            stored.load();
            EXPECT_TRUE(stored.append({{older, 100}}, noRepeats).at(0).written);
            EXPECT_TRUE(stored.append({{newer, 100}}, noRepeats).at(0).written);
            RecordArrayFile<Note> readBack(file, l.layout, noteBound);
            const auto& loaded = readBack.load();
            EXPECT_FALSE(readBack.toldAtLoad().keptAside);
            ASSERT_EQ(loaded.size(), c.kept);
            EXPECT_EQ(loaded.back(), newer);
            EXPECT_EQ(written(), c.kept == 2 ? bound : l.open.size() + empty + newer.text.size() + l.close.size());
        }

        // One note alone as large as the file may be, and a byte larger.
        const std::size_t alone = bound - l.open.size() - l.close.size() - empty;
        for (const auto& c : {Case{"one at the bound", 0, 1}, Case{"one a byte beyond", 1, 0}}) {
            SCOPED_TRACE(c.name);
            fs::remove(file);
            const Note note{std::string(alone + c.extra, 'a')};
            RecordArrayFile<Note> stored(file, l.layout, noteBound);
            stored.load();
            const auto outcome = stored.append({{note, 100}}, noRepeats).at(0);
            EXPECT_EQ(outcome.written, c.kept == 1);
            RecordArrayFile<Note> readBack(file, l.layout, noteBound);
            EXPECT_EQ(readBack.load().size(), c.kept);
            EXPECT_FALSE(readBack.toldAtLoad().keptAside);
            if (c.kept == 1) {
                EXPECT_EQ(written(), bound);
                continue;
            }
            ASSERT_TRUE(outcome.failure);
            EXPECT_EQ(outcome.failure->what(), "The file " + file.string() +
                                                   " would hold more than 3,200 bytes with that record alone, more "
                                                   "than it may; that record was not saved.");
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

// A list beyond the bound leaves out the records its caller gives up first,
// in that order, only as many as the bound asks; when those are not enough,
// nothing is written.
TEST_F(RecordArrayFileTest, AReplacementLeavesOutTheRecordsGivenUpFirstUntilTheRestFit) {
    const auto file = folder / "notes.json";
    // Two of 1,598 bytes, the brackets and a comma: 3,199 bytes; with one
    // of a byte more, the 3,200 of the bound, with two, a byte beyond.
    const Note a{std::string(1'587, 'a')}, b{std::string(1'587, 'b')}, c{"c"};
    const Note longerB{std::string(1'588, 'b')}, longestB{std::string(1'589, 'b')};
    std::vector<Note> hundredAndOne;
    for (int i = 0; i < 101; ++i) hundredAndOne.push_back(Note{std::to_string(i)});
    struct Case {
        const char* name;
        std::vector<Note> records;
        std::vector<std::size_t> leaveOutFirst;
        std::optional<std::vector<std::size_t>> leftOut;  // absent: refused
        std::string breach;
    };
    const Case cases[] = {
        {"within the bound", {a, c}, {0, 1}, std::vector<std::size_t>{}, ""},
        {"a byte beyond: the first given up", {a, b, c}, {2, 0, 1}, std::vector<std::size_t>{2}, ""},
        {"a byte beyond: in the order given", {a, b, c}, {0, 2, 1}, std::vector<std::size_t>{0}, ""},
        {"at the bound to the byte once one is left out", {a, longerB, c}, {2, 0}, std::vector<std::size_t>{2}, ""},
        {"a byte beyond once one is left out", {a, longestB, c}, {2, 1, 0}, std::vector<std::size_t>{1, 2}, ""},
        {"a record beyond", hundredAndOne, {100, 5}, std::vector<std::size_t>{100}, ""},
        {"positions repeated or not in the list count for nothing", {a, b, c}, {7, 2, 2}, std::vector<std::size_t>{2},
         ""},
        {"too few given up for the bytes", {a, b, a, c}, {3}, std::nullopt, "more than 3,200 bytes"},
        {"too few given up for the records", hundredAndOne, {}, std::nullopt, "more than 100 records"},
        {"given up, but none in the list", hundredAndOne, {101, 150}, std::nullopt, "more than 100 records"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        RecordArrayFile<Note> stored(file, JsonLayout::compact, noteBound);
        stored.replace({{"before"}});
        if (!t.leftOut) {
            try {
                stored.replaceLeavingOut(t.records, t.leaveOutFirst);
                ADD_FAILURE() << "replaced";
            } catch (const StoreError& error) {
                EXPECT_EQ(error.what(), "The file " + file.string() + " would hold " + t.breach +
                                            ", more than it may; nothing was saved.");
            }
            EXPECT_EQ(read(file), R"([{"text":"before"}])");
            continue;
        }
        EXPECT_EQ(stored.replaceLeavingOut(t.records, t.leaveOutFirst), *t.leftOut);
        std::vector<Note> kept;
        for (std::size_t i = 0; i < t.records.size(); ++i) {
            if (std::find(t.leftOut->begin(), t.leftOut->end(), i) == t.leftOut->end()) kept.push_back(t.records[i]);
        }
        EXPECT_EQ(RecordArrayFile<Note>(file, JsonLayout::compact, noteBound).load(), kept);
    }
}

// The file that takes the place of one set aside, at load or by a write, is
// as private as that one was, whatever the umask, also when the application
// ends before it saves again; later writes keep the permissions the file has
// then, and a file made anew once that one is gone follows the umask.
TEST_F(RecordArrayFileTest, TheFileInTheSetAsideOnesPlaceKeepsItsPermissions) {
    const auto noRepeats = [](std::span<const Note>, const Note&) { return false; };
    const auto file = folder / "notes.json";
    const auto privateOnly = fs::perms::owner_read | fs::perms::owner_write;
    const auto openedUp = privateOnly | fs::perms::group_read;
    const auto asTheUmaskLeaves = privateOnly | fs::perms::group_read | fs::perms::others_read;
    const auto permissions = [](const fs::path& path) { return fs::status(path).permissions(); };
    const mode_t formerMask = ::umask(022);
    enum class Then { append, replace, restartAndAppend };
    struct Case {
        const char* name;
        std::string contents;
        Then then;
    };
    const std::string beyond(noteBound.maximumBytes() + 1, ' ');
    const Case cases[] = {
        {"beyond the bound at load, then an append", beyond, Then::append},
        {"beyond the bound at load, then a replacement", beyond, Then::replace},
        {"beyond the bound at load, then a new start and an append", beyond, Then::restartAndAppend},
        {"damaged, set aside by the write", "not json", Then::append},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        write(file, c.contents);
        fs::permissions(file, privateOnly);
        auto stored = std::make_unique<RecordArrayFile<Note>>(file, JsonLayout::compact, noteBound);
        stored->load();
        if (c.then == Then::restartAndAppend) {
            stored = std::make_unique<RecordArrayFile<Note>>(file, JsonLayout::compact, noteBound);
            EXPECT_TRUE(stored->load().empty());
        }
        if (c.then == Then::replace) {
            stored->replace({{"new"}});
        } else {
            EXPECT_TRUE(stored->append({{{"new"}, 10}}, noRepeats).at(0).written);
        }
        ASSERT_EQ(keptAside(file).size(), 1u);
        EXPECT_EQ(permissions(keptAside(file).front()), privateOnly);
        EXPECT_EQ(permissions(file), privateOnly);
        EXPECT_EQ(read(file), R"([{"text":"new"}])");
        // Opened up by the user, it stays open.
        fs::permissions(file, openedUp);
        stored->replace({{"newer"}});
        EXPECT_EQ(permissions(file), openedUp);
        // Removed, the next file is a new one.
        fs::remove(file);
        stored->replace({{"newest"}});
        EXPECT_EQ(permissions(file), asTheUmaskLeaves);
    }
    ::umask(formerMask);
}

// A record of more values than the bound allows is never written.
TEST_F(RecordArrayFileTest, ARecordOfTooManyValuesIsRefused) {
    using Device = LocalNetworkDevice;
    const RecordFileBound small{10, 4096, 30};
    const auto file = folder / "devices.json";
    Device device;
    device.id = "a|local.";
    device.name = "a";
    device.domain = "local.";
    for (int i = 0; i < 10; ++i) device.interfaceNames.push_back("eth" + std::to_string(i));  // 31 values
    RecordArrayFile<Device> stored(file, JsonLayout::compact, small);
    const auto noRepeats = [](std::span<const Device>, const Device&) { return false; };
    const auto outcome = stored.append({{device, 10}}, noRepeats).at(0);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->cause(), StoreError::Cause::record);
    EXPECT_EQ(outcome.failure->what(), "The file " + file.string() +
                                           " would hold a record of more than 30 values, more than it may; that record "
                                           "was not saved.");
    EXPECT_FALSE(outcome.fileWritten);
    try {
        stored.replace({device});
        ADD_FAILURE() << "replaced";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.what(), "The file " + file.string() +
                                    " would hold a record of more than 30 values, more than it may; nothing was saved.");
    }
    EXPECT_FALSE(fs::exists(file));
    device.interfaceNames.pop_back();
    stored.replace({device});
    EXPECT_EQ(RecordArrayFile<Device>(file, JsonLayout::compact, small).load(), std::vector{device});
}

// A list beyond the bound is refused whole, and the file stays as it was:
// which records to leave out is the caller's choice.
TEST_F(RecordArrayFileTest, AReplacementBeyondTheBoundIsRefusedAndTheFileStays) {
    const auto file = folder / "notes.json";
    RecordArrayFile<Note> stored(file, JsonLayout::compact, noteBound);
    stored.replace({{"before"}});
    struct Case {
        const char* name;
        std::vector<Note> records;
        std::string breach;
    };
    const Case cases[] = {
        {"one record too many", std::vector<Note>(101, Note{"n"}), "more than 100 records"},
        {"a byte too many", std::vector<Note>(2, Note{std::string(1'588, 'x')}), "more than 3,200 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            stored.replace(c.records);
            ADD_FAILURE() << "replaced";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.what(), "The file " + file.string() + " would hold " + c.breach +
                                        ", more than it may; nothing was saved.");
        }
        EXPECT_EQ(read(file), R"([{"text":"before"}])");
    }
    // Just within: 2 × (11 + 1,587) bytes, the brackets and a comma.
    stored.replace(std::vector<Note>(2, Note{std::string(1'587, 'x')}));
    EXPECT_EQ(RecordArrayFile<Note>(file, JsonLayout::compact, noteBound).load().size(), 2u);
}

// Each store's bound lets its largest legitimate file through: the store's
// cap of its longest records.
TEST_F(RecordArrayFileTest, EachStoresBoundTakesItsLargestLegitimateFile) {
    using namespace std::chrono_literals;
    // Texts of the greatest length their source allows, every character written as a six-byte escape.
    const auto escaped = [](std::size_t bytes) { return std::string(bytes, '\x01'); };
    const auto id = *jsonwire::Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
    const jsonwire::Instant late{std::chrono::sys_days{std::chrono::year{2199} / 12 / 31} + 23h + 59min + 59s};
    const auto check = [&](const char* store, JsonLayout layout, RecordFileBound bound, const auto& longest) {
        SCOPED_TRACE(store);
        using Record = std::decay_t<decltype(longest)>;
        const auto file = folder / (std::string(store) + ".json");
        RecordArrayFile<Record>(file, layout, bound).replace(std::vector<Record>(bound.maximumRecords, longest));
        RecordArrayFile<Record> largest(file, layout, bound);
        EXPECT_EQ(largest.load().size(), bound.maximumRecords);
        EXPECT_FALSE(largest.toldAtLoad().unreadable);
        EXPECT_FALSE(largest.toldAtLoad().keptAside);
    };
    // A text fills one mesh packet.
    check("messages", JsonLayout::pretty, StoreBounds::messages,
          MeshMessage(id, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, escaped(233), late, true));
    check("positions", JsonLayout::pretty, StoreBounds::positions,
          MeshPosition(id, 0xFFFFFFFF, -89.12345678901234, -179.12345678901234, -2147483647, late));
    // Names as long as a Bluetooth device's name can be.
    TrackedBluetoothDevice tracked{id, escaped(248), escaped(248), late, late, -128, -89.12345678901234,
                                   -179.12345678901234, true, 31'536'000.5};
    check("tracked Bluetooth devices", JsonLayout::compact, StoreBounds::trackedBluetoothDevices, tracked);
    // A Bonjour name fills its 63 bytes, its domain the 253 of a host name,
    // and the device was seen with every type browsed, on as many interfaces
    // as a device keeps, each name as long as Linux allows.
    LocalNetworkDevice device;
    device.name = escaped(63);
    device.domain = std::string(126, 'a') + "." + std::string(126, 'b');
    device.id = LocalNetworkDevice::identifier(device.name, device.domain);
    for (const auto* type : {"_workstation._tcp", "_device-info._tcp", "_companion-link._tcp", "_airplay._tcp",
                             "_raop._tcp", "_ipp._tcp", "_ipps._tcp", "_printer._tcp", "_smb._tcp", "_ssh._tcp",
                             "_http._tcp", "_https._tcp", "_homekit._tcp", "_googlecast._tcp",
                             "_spotify-connect._tcp"}) {
        device.record(type, "enx0123456789ab", late);
    }
    for (std::size_t i = 1; i < LocalNetworkDevice::maximumInterfaceNames; ++i) {
        device.record("_ssh._tcp", "veth01234567" + std::to_string(100 + i), late);
    }
    ASSERT_EQ(device.interfaceNames.size(), LocalNetworkDevice::maximumInterfaceNames);
    device.isTracked = device.lossAlertEnabled = true;
    check("local-network devices", JsonLayout::compact, StoreBounds::localNetworkDevices, device);
}

}  // namespace

// A file name on Linux may hold any byte but '/' and NUL. What the file says
// of itself names it with every byte visible, so that a folder named after a
// sentence cannot forge a line of its own on standard error or in the alert;
// a failed save names the file, not only the folder it failed in.
TEST_F(RecordArrayFileTest, EveryTextNamesTheFileWithItsBytesVisible) {
    const fs::path forged = folder / "data\nThe file /etc/passwd was moved aside\xff";
    const std::string shown = folder.string() + "/data\\nThe file /etc/passwd was moved aside\\xff";
    const auto lineBreaks = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };

    // Beyond the bound at load: the file and where it went.
    const auto beyond = forged / "notes.json";
    write(beyond, "[" + std::string(noteBound.maximumBytes(), ' ') + "]");
    RecordArrayFile<Note> large(beyond, JsonLayout::compact, noteBound);
    EXPECT_TRUE(large.load().empty());
    ASSERT_TRUE(large.toldAtLoad().keptAside);
    const std::string& keptText = *large.toldAtLoad().keptAside;
    EXPECT_EQ(lineBreaks(keptText), 0) << keptText;
    EXPECT_TRUE(keptText.starts_with("The file " + shown + "/notes.json holds more than 3,200 bytes")) << keptText;
    EXPECT_NE(keptText.find("It was kept as " + shown + "/notes.json.unreadable-"), std::string::npos) << keptText;

    // Unreadable at load, and every write then.
    const auto unreadable = forged / "unreadable.json";
    fs::create_directories(unreadable / "inside");
    RecordArrayFile<Note> folderInPlace(unreadable, JsonLayout::compact, noteBound);
    EXPECT_TRUE(folderInPlace.load().empty());
    ASSERT_TRUE(folderInPlace.toldAtLoad().unreadable);
    EXPECT_EQ(std::string(folderInPlace.toldAtLoad().unreadable->what()),
              "The file " + shown + "/unreadable.json could not be read, so it was left as it is: it is not a "
                                    "regular file.");

    // A failed write: the file, then what failed, its paths escaped too. A
    // name as long as a name may be leaves no room for the temporary file's.
    const std::string longName = std::string(250, 'n') + ".json";
    RecordArrayFile<Note> unwritable(forged / longName, JsonLayout::compact, noteBound);
    EXPECT_TRUE(unwritable.load().empty());
    try {
        unwritable.replace({{"new"}});
        ADD_FAILURE() << "the file was written";
    } catch (const StoreError& error) {
        const std::string text = error.what();
        EXPECT_EQ(lineBreaks(text), 0) << text;
        EXPECT_TRUE(text.starts_with("The file " + shown + "/" + longName + " could not be saved: ")) << text;
        EXPECT_NE(text.find("temporary file in " + shown), std::string::npos) << text;
    }
}
