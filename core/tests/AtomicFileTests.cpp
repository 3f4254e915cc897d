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
#include <optional>
#include <set>
#include <utility>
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

// Sets the umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : former_(::umask(mask)) {}
    ~Umask() { ::umask(former_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t former_;
};

// A writer killed mid-way leaves its temporary file, which holds the user's
// alone all along; the next write removes it once it is stale. No other
// file is ever removed, whatever its name looks like.
TEST_F(AtomicFileTest, TheNextWriteRemovesTheTemporaryFileOfAWriterKilledMidWayAndNothingElse) {
    const Umask umask(022);
    const auto path = folder / "positions.json";
    AtomicFile::write(path, "[]");
    ASSERT_EQ(modeOf(path), 0644u);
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
    ASSERT_EQ(leftover.rfind(".positions.json.valdrun-tmp-", 0), 0u) << leftover;
    // What it held was never open to others, though the file it was to
    // replace is.
    EXPECT_EQ(modeOf(folder / leftover), 0600u);

    struct Name {
        std::string name;
        std::chrono::minutes age;
        bool kept;
    };
    const Name others[] = {
        {leftover, std::chrono::minutes(10), false},
        {".messages.json.valdrun-tmp-Old001", std::chrono::minutes(10), false},
        {".positions.json.valdrun-tmp-Busy01", std::chrono::minutes(0), true},  // a writer at work
        // The user's own, however alike.
        {".positions.json.backup", std::chrono::minutes(10), true},
        {".messages.json.SAVED1", std::chrono::minutes(10), true},
        {".positions.json.bak", std::chrono::minutes(10), true},
        {".positions.json.valdrun-tmp-Old0012", std::chrono::minutes(10), true},
        {"x.positions.json.valdrun-tmp-Old001", std::chrono::minutes(10), true},
    };
    std::set<std::string> kept{"positions.json", "messages.json"};
    for (const auto& other : others) {
        if (other.name != leftover) AtomicFile::write(folder / other.name, "kept");
        makeOlder(folder / other.name, other.age);
        if (other.kept) kept.insert(other.name);
    }
    AtomicFile::write(path, "[1]");
    AtomicFile::write(folder / "messages.json", "[2]");
    EXPECT_EQ(namesIn(folder), kept);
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

// A new file follows the umask; a replaced one keeps its mode, also when it
// is moved aside just before its successor takes its name.
TEST_F(AtomicFileTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
    const auto path = folder / "messages.json";
    for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{022, 0644}, {027, 0640}, {077, 0600}}) {
        SCOPED_TRACE(mask);
        const Umask umask(mask);
        fs::remove_all(folder);
        AtomicFile::write(path, "new");
        EXPECT_EQ(modeOf(path), mode);
    }

    const Umask umask(022);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    AtomicFile::write(path, "private");
    EXPECT_EQ(modeOf(path), 0600u);
    std::optional<fs::path> aside;
    AtomicFile::write(path, "in place of a private one", [&] { aside = AtomicFile::moveAside(path); });
    ASSERT_TRUE(aside);
    EXPECT_EQ(modeOf(*aside), 0600u);
    EXPECT_EQ(modeOf(path), 0600u);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    AtomicFile::write(path, "again");
    EXPECT_EQ(modeOf(path), 0640u);
}

// The folders a write makes are the user's alone, whatever the umask; one
// that exists keeps its mode.
TEST_F(AtomicFileTest, FoldersAWriteMakesAreTheUsersAlone) {
    const Umask umask(022);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    AtomicFile::write(folder / "Corvane Valdrun" / "inner" / "positions.json", "[]");
    EXPECT_EQ(modeOf(folder), 0750u);
    EXPECT_EQ(modeOf(folder / "Corvane Valdrun"), 0700u);
    EXPECT_EQ(modeOf(folder / "Corvane Valdrun" / "inner"), 0700u);
    EXPECT_EQ(modeOf(folder / "Corvane Valdrun" / "inner" / "positions.json"), 0644u);

    AtomicFile::createFolders(folder / "Valdrun");
    EXPECT_EQ(modeOf(folder / "Valdrun"), 0700u);
    AtomicFile::createFolders(folder);  // there already
    EXPECT_EQ(modeOf(folder), 0750u);
    try {
        AtomicFile::createFolders(folder / "Corvane Valdrun" / "inner" / "positions.json" / "below");
        ADD_FAILURE() << "made";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::not_a_directory);
    }
}

// Each way of moving a file without replacing another, as a file system
// that lacks the ways before it meets it: each moves the file, and each
// leaves a name that is taken as it is. An error that forbids the move
// itself is told, and nothing moves.
TEST_F(AtomicFileTest, EachWayOfMovingAsideMovesAndNeverReplacesAFileThere) {
    fs::create_directories(folder);
    const auto from = folder / "positions.json";
    const auto to = folder / "positions.json.unreadable";
    enum class Way { renameNoReplace, link, rename, none };
    struct FileSystem {
        const char* name;
        int renameNoReplaceError;  // 0: the system's call
        int linkError;
        Way moves;       // the way that makes the move
        int thrown = 0;  // the move refused with this error
    };
    const FileSystem fileSystems[] = {
        {"local", 0, 0, Way::renameNoReplace},
        {"network: no rename flags", EINVAL, 0, Way::link},
        {"old kernel", ENOSYS, 0, Way::link},
        {"no rename flags, says so", ENOTSUP, 0, Way::link},
        {"FUSE without hard links: ENOSYS", EINVAL, ENOSYS, Way::rename},
        {"FUSE without hard links: EINVAL", ENOSYS, EINVAL, Way::rename},
        {"FAT: EPERM", EINVAL, EPERM, Way::rename},
        {"no hard links: ENOTSUP", EINVAL, ENOTSUP, Way::rename},
        {"no hard links: EOPNOTSUPP", EINVAL, EOPNOTSUPP, Way::rename},
        {"no permission", EACCES, 0, Way::none, EACCES},
        {"read-only", EROFS, 0, Way::none, EROFS},
        {"no permission to link", EINVAL, EACCES, Way::none, EACCES},
        {"disk full", EINVAL, ENOSPC, Way::none, ENOSPC},
    };
    for (const auto& f : fileSystems) {
        SCOPED_TRACE(f.name);
        const auto& system = AtomicFile::systemMoveCalls();
        std::vector<Way> made;  // calls the system made
        const auto failing = [](int error) {
            errno = error;
            return -1;
        };
        const AtomicFile::MoveCalls calls{
            [&](const char* a, const char* b) {
                if (f.renameNoReplaceError != 0) return failing(f.renameNoReplaceError);
                made.push_back(Way::renameNoReplace);
                return system.renameNoReplace(a, b);
            },
            [&](const char* a, const char* b) {
                if (f.linkError != 0) return failing(f.linkError);
                made.push_back(Way::link);
                return system.link(a, b);
            },
            system.unlink,
            [&](const char* a, const char* b) {
                made.push_back(Way::rename);
                return system.rename(a, b);
            },
        };
        fs::remove_all(folder);
        fs::create_directories(folder);
        AtomicFile::write(from, "moved");
        if (f.thrown != 0) {
            try {
                AtomicFile::moveWithoutReplacing(from, to, calls);
                ADD_FAILURE() << "moved";
            } catch (const std::system_error& error) {
                EXPECT_EQ(error.code(), std::error_code(f.thrown, std::generic_category()));
            }
            EXPECT_EQ(namesIn(folder), std::set<std::string>{"positions.json"});
            continue;
        }
        try {
            EXPECT_TRUE(AtomicFile::moveWithoutReplacing(from, to, calls));
            EXPECT_EQ(namesIn(folder), std::set<std::string>{"positions.json.unreadable"});
            EXPECT_EQ(AtomicFile::read(to), "moved");
            EXPECT_EQ(made.empty() ? Way::none : made.back(), f.moves);

            // The name is taken: "taken", and both files stay as they are.
            AtomicFile::write(from, "new");
            EXPECT_FALSE(AtomicFile::moveWithoutReplacing(from, to, calls));
            EXPECT_EQ(AtomicFile::read(from), "new");
            EXPECT_EQ(AtomicFile::read(to), "moved");

            // moveAside moves the same way, each file to a name of its own.
            const auto aside = AtomicFile::moveAside(from, calls);
            AtomicFile::write(from, "newer");
            const auto second = AtomicFile::moveAside(from, calls);
            ASSERT_TRUE(aside && second);
            EXPECT_EQ(AtomicFile::read(*aside), "new");
            EXPECT_EQ(AtomicFile::read(*second), "newer");
            EXPECT_EQ(namesIn(folder).size(), 3u);
        } catch (const std::system_error& error) {
            ADD_FAILURE() << "refused: " << error.what();
        }
    }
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
