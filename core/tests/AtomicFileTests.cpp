#include "core/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace valdrun::core;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("atomicfile-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(AtomicFileTest, WriteCreatesFoldersAndReplacesWholeFile) {
    const auto path = folder / "a" / "b" / "data.json";
    EXPECT_EQ(AtomicFile::read(path), std::nullopt);
    AtomicFile::write(path, "first");
    AtomicFile::write(path, "second");
    EXPECT_EQ(AtomicFile::read(path), "second");
    // Only the file itself remains: no temporary files are left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, MoveAsideKeepsTheContentUnderANewName) {
    const auto path = folder / "messages.json";
    AtomicFile::write(path, "not json");
    const auto moved = AtomicFile::moveAside(path);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(moved->parent_path(), folder);
    EXPECT_EQ(moved->filename().string().rfind("messages.json.unreadable-", 0), 0u);
    EXPECT_EQ(AtomicFile::read(*moved), "not json");

    // A second damaged file the same second does not overwrite the first.
    AtomicFile::write(path, "also bad");
    const auto second = AtomicFile::moveAside(path);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *moved);
    EXPECT_EQ(AtomicFile::read(*moved), "not json");
    EXPECT_EQ(AtomicFile::moveAside(path), std::nullopt);
}

TEST_F(AtomicFileTest, WriteIntoAFolderThatIsAFileFails) {
    fs::create_directories(folder);
    AtomicFile::write(folder / "blocker", "x");
    EXPECT_THROW(AtomicFile::write(folder / "blocker" / "data.json", "y"), std::system_error);
}

}  // namespace
