#include "core/RecordArrayFile.h"

#include "core/tests/ProcessFaults.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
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
    RecordArrayFile<Note> compact(compactFile, JsonLayout::compact);
    EXPECT_TRUE(compact.load().empty());  // no file yet
    compact.replace({{"b/c"}, {"a"}});
    EXPECT_EQ(read(compactFile), R"([{"text":"b\/c"},{"text":"a"}])");
    EXPECT_EQ(RecordArrayFile<Note>(compactFile, JsonLayout::compact).load(), (std::vector<Note>{{"b/c"}, {"a"}}));
    compact.replace({});
    EXPECT_EQ(read(compactFile), "[]");

    const auto prettyFile = folder / "pretty.json";
    RecordArrayFile<Note> pretty(prettyFile, JsonLayout::pretty);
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
        RecordArrayFile<Note> notes(file, JsonLayout::compact);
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
    const auto file = folder / std::string(240, 'n');
    std::ofstream(file) << "damaged";
    RecordArrayFile<Note> notes(file, JsonLayout::compact);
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
    RecordArrayFile<Note> notes(file, JsonLayout::compact);
    const int outcome = valdrun::core::testsupport::runInChild([&] {
        // The same failure once while descriptors are left: UBSan's type check
        // needs one the first time it meets a type, and remembers it after.
        try {
            RecordArrayFile<Note>(folder, JsonLayout::compact).replace({});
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

}  // namespace
