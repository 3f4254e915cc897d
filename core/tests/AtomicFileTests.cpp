#include "core/AtomicFile.h"

#include "core/tests/ProcessFaults.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace valdrun::core;
using valdrun::core::testsupport::runInChild;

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

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

void makeOlder(const fs::path& path, std::chrono::minutes age) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST_F(AtomicFileTest, TheNextWriteRemovesTheTemporaryFileOfAWriterKilledMidWay) {
    const auto path = folder / "positions.json";
    AtomicFile::write(path, "[]");
    const int ended = runInChild([&] {
        // The write passes 4 KiB, the kernel signals, and the writer is killed
        // as by kill -9: no clean-up runs.
        std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
        const rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        AtomicFile::write(path, std::string(1 << 20, 'x'));
        return 0;
    });
    ASSERT_EQ(ended, -SIGKILL);
    auto names = namesIn(folder);
    ASSERT_EQ(names.size(), 2u);
    names.erase("positions.json");
    const std::string leftover = *names.begin();
    ASSERT_EQ(leftover.rfind(".positions.json.", 0), 0u) << leftover;

    makeOlder(folder / leftover, std::chrono::minutes(10));
    // Kept: a writer busy right now, another file's leftover, a name of another pattern.
    for (const auto& name : {".positions.json.Busy01", ".messages.json.Old001", ".positions.json.older"}) {
        AtomicFile::write(folder / name, "kept");
    }
    makeOlder(folder / ".messages.json.Old001", std::chrono::minutes(10));
    makeOlder(folder / ".positions.json.older", std::chrono::minutes(10));

    AtomicFile::write(path, "[1]");
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"positions.json", ".positions.json.Busy01",
                                                      ".messages.json.Old001", ".positions.json.older"}));
    EXPECT_EQ(AtomicFile::read(path), "[1]");
}

// Only regular files are read: a FIFO would block the open until a writer
// comes, /dev/zero would be read until memory runs out, and a file beyond
// the bound is no store of the application's. Each is refused at once with
// its own code, and left as it is.
TEST_F(AtomicFileTest, OnlyRegularFilesWithinTheBoundAreRead) {
    fs::create_directories(folder);
    const auto fifo = folder / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto zero = folder / "zero.json";
    fs::create_symlink("/dev/zero", zero);
    const auto large = folder / "large.json";
    std::ofstream(large).close();
    fs::resize_file(large, AtomicFile::maximumReadBytes + 1);  // sparse: no disk needed
    const auto inside = folder / "folder.json";
    fs::create_directories(inside);

    struct Case {
        const char* name;
        fs::path path;
        std::errc code;
    };
    const Case cases[] = {
        {"FIFO without a writer", fifo, std::errc::invalid_argument},
        {"link to /dev/zero", zero, std::errc::invalid_argument},
        {"folder", inside, std::errc::invalid_argument},
        {"beyond the bound", large, std::errc::file_too_large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In a child that a watchdog ends: a read that blocks or never ends
        // fails the case instead of the whole run.
        const int outcome = runInChild([&] {
            ::alarm(10);
            try {
                AtomicFile::read(c.path);
            } catch (const std::system_error& error) {
                return error.code() == std::make_error_code(c.code) ? 0 : 2;
            }
            return 1;
        });
        EXPECT_EQ(outcome, 0) << "1: read, 2: another error, negative: the signal that ended a read that hung";
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(zero)));

    // A regular file through a link reads as ever.
    AtomicFile::write(folder / "real.json", "[]");
    fs::create_symlink(folder / "real.json", folder / "link.json");
    EXPECT_EQ(AtomicFile::read(folder / "link.json"), "[]");
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
    const auto path = folder / "messages.json";
    const mode_t formerMask = ::umask(027);
    AtomicFile::write(path, "new");
    EXPECT_EQ(modeOf(path), 0640u);

    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    AtomicFile::write(path, "private");
    EXPECT_EQ(modeOf(path), 0600u);

    // Permissions given for a new file make one; a file there keeps its own.
    const auto privateOnly = fs::perms::owner_read | fs::perms::owner_write;
    fs::remove(path);
    AtomicFile::write(path, "in place of a private one", {}, privateOnly);
    EXPECT_EQ(modeOf(path), 0600u);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    AtomicFile::write(path, "again", {}, privateOnly);
    EXPECT_EQ(modeOf(path), 0640u);
    ::umask(formerMask);
}

// Writers that set files aside at the same moment, in one process or in
// several, never replace one another's: each file put in place ends up
// aside under a name of its own, or is still in place.
TEST_F(AtomicFileTest, FilesSetAsideAtTheSameMomentNeverReplaceEachOther) {
    const auto path = folder / "positions.json";
    fs::create_directories(folder);
    constexpr int placers = 2;
    constexpr int filesEach = 150;
    constexpr int movers = 6;
    std::atomic<bool> go{false};
    std::atomic<int> placing{placers};
    std::vector<std::thread> threads;
    for (int p = 0; p < placers; ++p) {
        threads.emplace_back([&, p] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < filesEach; ++i) {
                const auto mine = folder / ("new-" + std::to_string(p) + "-" + std::to_string(i));
                std::ofstream(mine) << p << '-' << i;
                // Into place as soon as the last one is gone: a link never
                // replaces.
                while (::link(mine.c_str(), path.c_str()) != 0) {
                    if (errno != EEXIST) {
                        ADD_FAILURE() << "no link could be made: " << std::strerror(errno);
                        break;
                    }
                }
                fs::remove(mine);
            }
            --placing;
        });
    }
    for (int m = 0; m < movers; ++m) {
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            while (placing > 0) {
                try {
                    AtomicFile::moveAside(path);
                } catch (const std::system_error& error) {
                    // Another writer moved it between the look and the move.
                    if (error.code() != std::errc::no_such_file_or_directory) throw;
                }
            }
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();

    std::set<std::string> found;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++files;
        found.insert(*AtomicFile::read(entry.path()));
    }
    EXPECT_EQ(files, std::size_t(placers * filesEach));
    EXPECT_EQ(found.size(), std::size_t(placers * filesEach));
}

}  // namespace
