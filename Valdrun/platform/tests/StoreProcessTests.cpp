// The real Valdrun program with its stores at their edges: files that are
// not what a store should be (a FIFO, a link to /dev/zero, a folder, a text
// nested beyond all measure, a file far larger than any store), one store
// that cannot be written while the other saves, and a disk that fills up and
// frees again. Each test
// runs a copy offscreen over a home of its own (ValdrunCopies.h), connected
// through a stand-in bridge whose events the test writes, on the private
// session bus of run-with-dbusmock.sh.

#include <QtTest>

#include "Valdrun/platform/tests/ValdrunCopies.h"

#include "posix/UniqueFd.h"

#include "core/StoreBounds.h"

#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace valdrun::testing;
namespace fs = std::filesystem;

namespace {

const QString portName = QStringLiteral("ttyACM77");

const char* const storeNames[] = {"positions", "messages", "tracked Bluetooth devices", "local-network devices"};

// The four stores of one home: the mesh's and the monitors', in the order of
// storeNames.
std::vector<fs::path> storesOf(const Home& home) {
    return {home.meshDataFolder() / "positions.json", home.meshDataFolder() / "messages.json",
            home.monitorsFolder() / "tracked-bluetooth-devices.json",
            home.monitorsFolder() / "local-network-devices.json"};
}

// Connects at start, through the stand-in bridge of the model's tests: the
// test writes its events into the FIFO "feed", and every request the bridge
// gets is in the file "requests".
QStringList eventBridge(const Home& home) {
    const QString feed = home.path("feed");
    if (!QFile::exists(feed) && ::mkfifo(feed.toLocal8Bit().constData(), 0600) != 0) return {};
    return {QStringLiteral("CORVANE_TARNWICK_PATH=" EVENT_BRIDGE), "EVENT_BRIDGE_FEED=" + feed,
            "EVENT_BRIDGE_LOG=" + home.path("requests")};
}

bool connected(const Home& home) {
    QFile requests(home.path("requests"));
    return requests.open(QIODevice::ReadOnly) && requests.readAll().contains("\"command\":\"connect\"");
}

// Starts `copy` over `home` with a USB port, through `wrappers` first, and
// returns once it has connected to the port that `home` remembers: the
// stores were read (or turned away) before it connects. Skips the test
// where a wrapper cannot be had; the copy then no longer runs. Callers go on
// only while the test has not failed and the copy runs.
void startConnected(Home& home, QProcess& copy, const QStringList& wrappers = {}) {
    home.setSetting("serialPort", "/dev/" + portName);
    home.start(copy, eventBridge(home), wrappers + home.usbPort(portName));
    QVERIFY(eventually([&] { return connected(home) || copy.state() == QProcess::NotRunning; }));
    if (copy.state() == QProcess::NotRunning && copy.exitCode() == wrapperUnavailable) {
        QSKIP(qPrintable("a wrapper cannot be had here: " + copy.readAllStandardError()));
    }
    QCOMPARE(copy.state(), QProcess::Running);
}

// Writes one line into the bridge's output.
void feed(const Home& home, const QByteArray& line) {
    QFile feed(home.path("feed"));
    QVERIFY(feed.open(QIODevice::WriteOnly));
    QCOMPARE(feed.write(line + '\n'), line.size() + 1);
}

// Writes one received message, packet `packet`, into the bridge's output.
void feedMessage(const Home& home, int packet, const QString& text) {
    feed(home,
         QStringLiteral(R"({"event":"message","message":{"channel":0,"id":"%1","isOutgoing":false,"packetID":%2,)"
                        R"("recipient":4294967295,"sender":305441741,"text":"%3","timestamp":"2026-12-14T10:19:10Z"},)"
                        R"("protocolVersion":1})")
             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
             .arg(packet)
             .arg(text)
             .toUtf8());
}

// Writes one node report with a position at `latitude`, a new one each time.
void feedPosition(const Home& home, double latitude) {
    feed(home,
         QStringLiteral(R"({"event":"node","node":{"hardware":"trackerT1000E","longName":"Bicycle",)"
                        R"("number":2882400001,"position":{"id":"%1","latitude":%2,"longitude":13.405,)"
                        R"("nodeNumber":2882400001,"timestamp":"2026-12-14T10:18:09Z"},"shortName":"BK"},)"
                        R"("protocolVersion":1})")
             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
             .arg(latitude, 0, 'f', 6)
             .toUtf8());
}

// The folder as the copy sees it, in its own mount namespace: held open, so
// that it can still be read once the copy, and its namespace, are gone.
posix::UniqueFd folderOf(const QProcess& copy, const fs::path& folder) {
    const auto seen = fs::path("/proc/" + std::to_string(copy.processId()) + "/root") / folder.relative_path();
    return posix::UniqueFd(::open(seen.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

fs::path inFolder(const posix::UniqueFd& folder, const std::string& name) {
    return fs::path("/proc/self/fd/" + std::to_string(folder.get())) / name;
}


// What a copy has said on standard error so far.
class Said {
public:
    explicit Said(QProcess& copy) : copy_(copy) {}
    qsizetype count(const QByteArray& text) {
        said_ += copy_.readAllStandardError();
        return said_.count(text);
    }

private:
    QProcess& copy_;
    QByteArray said_;
};

// The small disk of 256 kB that a copy has in place of the mesh's data
// folder: its files as the copy sees them, and how often the copy has said
// that it is full.
class SmallDisk {
public:
    SmallDisk(QProcess& copy, posix::UniqueFd folder) : said_(copy), folder_(std::move(folder)) {}
    bool valid() const { return folder_.valid(); }
    fs::path file(const std::string& name) const { return inFolder(folder_, name); }
    qsizetype fullTold() { return said_.count("No space left on device"); }

private:
    Said said_;
    posix::UniqueFd folder_;
};

// Starts `copy` connected as startConnected() does, on a small disk.
SmallDisk startOnASmallDisk(Home& home, QProcess& copy) {
    const auto folder = home.meshDataFolder();
    startConnected(home, copy,
                   privateNamespaces({QStringLiteral("--small-disk"), QString::fromStdString(folder.string()),
                                      QStringLiteral("256")}));
    const bool runs = !QTest::currentTestFailed() && copy.state() == QProcess::Running;
    return SmallDisk(copy, runs ? folderOf(copy, folder) : posix::UniqueFd());
}

// What the copy says of a store's file that it could not read, at start or
// when a save finds it so.
QByteArray unreadableTold(const fs::path& file) {
    return QByteArray("The file ") + file.c_str() + " could not be read, so it was left as it is";
}

// The processor time the copy's main thread, which runs its windows, has
// taken so far.
std::optional<double> mainThreadSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    // The fields after the command's name in parentheses: state first, then
    // user and system time as the 12th and 13th.
    const QByteArray line = stat.readAll();
    const auto fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return std::nullopt;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

QByteArray contents(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills the file system that holds `folder` with one file; true once a write
// has failed for want of space.
bool fillUp(const fs::path& filler) {
    std::FILE* file = std::fopen(filler.c_str(), "wb");
    if (file == nullptr) return false;
    const std::string block(4096, 'x');
    bool full = false;
    while (!full) {
        full = std::fwrite(block.data(), 1, block.size(), file) != block.size() || std::fflush(file) != 0;
    }
    const bool noSpace = errno == ENOSPC;
    std::fclose(file);
    return noSpace;
}

}  // namespace

class StoreProcessTests : public QObject {
    Q_OBJECT

private slots:
    // Special files in place of all four stores: the application reads none
    // of them (a FIFO would block its start for ever, /dev/zero would be read
    // until memory runs out, the nesting would cost a thousand times its
    // size), leaves each as it is, runs, and quits on a signal. What it could
    // not read it tells once, at start; the nesting, which it read and could
    // not decode, it keeps aside at the next save, as it does every damaged
    // file, and says nothing of.
    void specialFilesAsStoresLeaveTheApplicationRunning_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("deeply nested") << "nested";
    }
    void specialFilesAsStoresLeaveTheApplicationRunning() {
        QFETCH(QString, kind);
        needPrivateBuses();
        Home home;
        const std::string nested(2 * 1024 * 1024, '[');
        for (const auto& store : storesOf(home)) {
            fs::create_directories(store.parent_path());
            if (kind == "fifo") {
                QCOMPARE(::mkfifo(store.c_str(), 0600), 0);
            } else if (kind == "zero") {
                fs::create_symlink("/dev/zero", store);
            } else if (kind == "folder") {
                fs::create_directories(store / "inside");
            } else {
                std::ofstream(store) << nested;
            }
        }

        QProcess copy;
        startConnected(home, copy);
        if (QTest::currentTestFailed() || copy.state() != QProcess::Running) return;
        // Its event loop runs: it answers a second start.
        QProcess second;
        home.start(second);
        QVERIFY(second.waitForFinished(generously));
        QCOMPARE(second.exitCode(), 0);
        quitCleanly(copy);

        Said said(copy);
        for (const auto& store : storesOf(home)) {
            QCOMPARE(said.count(unreadableTold(store)), kind == "nested" ? 0 : 1);
            const auto status = fs::symlink_status(store);
            if (kind == "fifo") {
                QVERIFY(fs::is_fifo(status));
            } else if (kind == "zero") {
                QVERIFY(fs::is_symlink(status));
                QCOMPARE(fs::read_symlink(store), fs::path("/dev/zero"));
            } else if (kind == "folder") {
                QVERIFY(fs::exists(store / "inside"));
            } else {
                QVERIFY(contents(store).toStdString() == nested);
            }
        }
    }

    // A file far larger than any store in place of each store in turn (one
    // such took the application to over a gigabyte at every start): the
    // start costs what a start over no stores costs, give or take, and keeps
    // the windows' thread free; the file is told once and kept aside whole. A
    // start over no stores takes about 70 MB in a release build; what a
    // hostile file may add keeps the whole under 250 MB.
    void aFileFarLargerThanAnyStoreCostsLittleAtStart_data() {
        QTest::addColumn<int>("store");
        for (int store = 0; store < 4; ++store) {
            QTest::newRow(storeNames[store]) << store;
        }
    }
    void aFileFarLargerThanAnyStoreCostsLittleAtStart() {
        QFETCH(int, store);
        needPrivateBuses();
        if (!plainStart_) {
            Home plain;
            QProcess copy;
            startConnected(plain, copy);
            if (QTest::currentTestFailed() || copy.state() != QProcess::Running) return;
            plainStart_ = costOf(copy);
            QVERIFY(plainStart_);
            quitCleanly(copy);
        }
        Home home;
        const auto file = storesOf(home)[std::size_t(store)];
        fs::create_directories(file.parent_path());
        // [0,0,…,0] and a space: 64 MiB, a number per two bytes.
        constexpr std::size_t fileBytes = 64 * 1024 * 1024;
        std::string zeros = "[";
        zeros.reserve(fileBytes);
        while (zeros.size() + 5 <= fileBytes) zeros += "0,";
        zeros += "0] ";
        QCOMPARE(zeros.size(), fileBytes);
        std::ofstream(file) << zeros;

        QProcess copy;
        startConnected(home, copy);
        if (QTest::currentTestFailed() || copy.state() != QProcess::Running) return;
        const auto cost = costOf(copy);
        QVERIFY(cost);
        constexpr long allowedKilobytes = 180 * 1024;
        QVERIFY2(cost->peakKilobytes - plainStart_->peakKilobytes <= allowedKilobytes,
                 qPrintable(QStringLiteral("%1 kB at most, against %2 kB over no stores")
                                .arg(cost->peakKilobytes)
                                .arg(plainStart_->peakKilobytes)));
        QVERIFY2(cost->mainThreadSeconds <= 2 * plainStart_->mainThreadSeconds + 1,
                 qPrintable(QStringLiteral("the windows' thread worked %1 s, against %2 s over no stores")
                                .arg(cost->mainThreadSeconds)
                                .arg(plainStart_->mainThreadSeconds)));
        quitCleanly(copy);
        const QByteArray told = QByteArray("The file ") + file.c_str() + " holds more than ";
        QCOMPARE(Said(copy).count(told), 1);
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
            if (entry.path().filename().string().starts_with(file.filename().string() + ".unreadable-")) {
                aside.push_back(entry.path());
            }
        }
        QCOMPARE(aside.size(), std::size_t(1));
        QVERIFY(contents(aside.front()).toStdString() == zeros);
    }

    // A message received while the disk is full is kept and written with the
    // next save that succeeds, once space returns; the failure is told once
    // until a save has succeeded, and a message still kept when the
    // application quits is written then.
    void aMessageReceivedWhileTheDiskIsFullIsOnDiskOnceSpaceReturns() {
        needPrivateBuses();
        Home home;
        QProcess copy;
        SmallDisk disk = startOnASmallDisk(home, copy);
        if (QTest::currentTestFailed() || copy.state() != QProcess::Running) return;
        QVERIFY(disk.valid());
        const auto messages = disk.file("messages.json");
        const auto filler = disk.file("filler");

        feedMessage(home, 1, "Before");
        QVERIFY(eventually([&] { return contents(messages).contains("Before"); }));

        QVERIFY(fillUp(filler));
        feedMessage(home, 2, "While full");
        QVERIFY(eventually([&] { return disk.fullTold() == 1; }));
        feedMessage(home, 3, "Still full");
        QTest::qWait(1000);
        QCOMPARE(disk.fullTold(), 1);  // told once
        QVERIFY(!contents(messages).contains("full"));

        fs::remove(filler);
        feedMessage(home, 4, "Space again");
        QVERIFY(eventually([&] { return contents(messages).contains("Space again"); }));
        // All four, in the order received.
        const QByteArray saved = contents(messages);
        const qsizetype whileFull = saved.indexOf("While full");
        const qsizetype stillFull = saved.indexOf("Still full");
        QVERIFY2(whileFull >= 0 && stillFull >= 0, saved.constData());
        QVERIFY(saved.indexOf("Before") < whileFull && whileFull < stillFull);
        QVERIFY(stillFull < saved.indexOf("Space again"));

        // Full again after a save succeeded: told again; freed, then quit.
        QVERIFY(fillUp(filler));
        feedMessage(home, 5, "Full at the end");
        QVERIFY(eventually([&] { return disk.fullTold() == 2; }));
        fs::remove(filler);
        quitCleanly(copy);
        QVERIFY(contents(messages).contains("Full at the end"));
    }

    // The messages cannot be written (a folder stands in their file's place)
    // while the positions save: the messages' file is told once, at start,
    // and not again with each message whose save fails, whatever the
    // positions' saves do in between. Each step waits until what it fed was
    // saved: a store's completions come in order.
    void oneBrokenStoreWhileTheOtherSavesIsToldOnce() {
        needPrivateBuses();
        Home home;
        const auto positions = home.meshDataFolder() / "positions.json";
        const auto messages = home.meshDataFolder() / "messages.json";
        fs::create_directories(messages / "inside");
        QProcess copy;
        startConnected(home, copy);
        if (QTest::currentTestFailed() || copy.state() != QProcess::Running) return;
        Said said(copy);
        const auto told = [&] { return said.count(unreadableTold(messages)); };
        QVERIFY(eventually([&] { return told() == 1; }));  // at start

        for (int round = 1; round <= 3; ++round) {
            const double latitude = 52.0 + round / 10.0;
            feedMessage(home, round, QStringLiteral("Message %1").arg(round));
            feedPosition(home, latitude);
            QVERIFY(eventually([&] { return contents(positions).contains(QByteArray::number(latitude, 'f', 1)); }));
        }
        // Writable again: the messages kept are written with the next.
        fs::remove_all(messages);
        feedMessage(home, 4, "Writable again");
        QVERIFY(eventually([&] { return contents(messages).contains("Writable again"); }));
        quitCleanly(copy);
        QCOMPARE(told(), 1);
        QVERIFY(contents(messages).contains("Message 3"));
    }

    // A data home named by the environment in bytes that are not UTF-8 (a
    // file name on Linux may hold any byte but '/' and NUL) is used as
    // named: its history is read and saved there, its file beyond the bound
    // is kept aside there, and its lock is held there; no other folder is
    // made, as one through a QString would be, whose name holds U+FFFD. The
    // start says once which part cannot take the name, naming the folder
    // with those bytes visible.
    void aDataHomeNamedInBytesThatAreNotUtf8IsUsedAsNamed() {
        needPrivateBuses();
        Home home;
        const fs::path named = home.dataHome().native() + "\xff\xfe";
        const fs::path mesh = named / "Corvane Valdrun";
        fs::create_directories(mesh);
        std::ofstream(mesh / "positions.json")
            << R"([{"id":"4E0F5C1A-0001-4000-8000-000000000001","latitude":52.1,"longitude":13.4,)"
               R"("nodeNumber":2882400001,"timestamp":"2026-12-14T10:00:00Z"},)"
               R"({"id":"4E0F5C1A-0001-4000-8000-000000000002","latitude":52.2,"longitude":13.4,)"
               R"("nodeNumber":2882400001,"timestamp":"2026-12-14T10:01:00Z"},)"
               R"({"id":"4E0F5C1A-0001-4000-8000-000000000003","latitude":52.3,"longitude":13.4,)"
               R"("nodeNumber":2882400001,"timestamp":"2026-12-14T10:02:00Z"}])";
        std::string tooLarge = "[{\"padding\":[0";
        for (std::size_t i = 0; i < valdrun::core::StoreBounds::messages.maximumRecordValues; ++i) tooLarge += ",0";
        tooLarge += "]}]";
        std::ofstream(mesh / "messages.json") << tooLarge;
        // The bytes come from the shell: a QProcess takes its environment
        // as QStrings.
        const QStringList bytesAppended{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                        QStringLiteral(R"sh(XDG_DATA_HOME="$XDG_DATA_HOME$(printf '\377\376')" exec "$@")sh"),
                                        QStringLiteral("sh")};

        // Read by its bytes: a QFile would take the name through a QString.
        const auto bytesOf = [](const fs::path& file) {
            std::ifstream in(file, std::ios::binary);
            return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
        };

        QProcess copy;
        startConnected(home, copy, bytesAppended);
        if (QTest::currentTestFailed() || copy.state() != QProcess::Running) return;
        QVERIFY(fs::exists(mesh / "Valdrun.lock"));
        feedPosition(home, 52.4);
        QVERIFY(eventually([&] { return bytesOf(mesh / "positions.json").contains("52.4"); }));
        quitCleanly(copy);

        const QByteArray positions = bytesOf(mesh / "positions.json");
        for (const char* kept : {"52.1", "52.2", "52.3"}) QVERIFY2(positions.contains(kept), positions.constData());
        QVERIFY(!fs::exists(mesh / "messages.json") ||
                bytesOf(mesh / "messages.json").toStdString() != tooLarge);
        std::vector<fs::path> homes;
        for (const auto& entry : fs::directory_iterator(home.dataHome().parent_path())) {
            if (entry.path().filename().native().starts_with("data")) homes.push_back(entry.path());
        }
        QCOMPARE(homes, std::vector<fs::path>{named});
        const QByteArray shown = QByteArray(home.dataHome().c_str()) + "\\xff\\xfe";
        Said said(copy);
        QCOMPARE(said.count("The data folder " + shown + " has a name that is not UTF-8."), 1);
        QCOMPARE(said.count("The file " + shown + "/Corvane Valdrun/messages.json holds a record of more than"), 1);
        QCOMPARE(said.count("\xef\xbf\xbd"), 0);  // U+FFFD, a byte replaced
        fs::remove_all(named);  // which the temporary folder, through a QString, cannot reach
    }

    // A data home named after a sentence of the application's own: what the
    // start says of its files shows the line break in the name as "\n", so
    // no line on standard error begins with the forged sentence.
    void aLineBreakInTheDataFoldersNameForgesNoLine() {
        needPrivateBuses();
        Home home;
        const QString forged = QStringLiteral("The file /etc/passwd was moved aside");
        const QString named = home.path("data\n" + forged);
        const fs::path mesh = fs::path(named.toStdString()) / "Corvane Valdrun";
        fs::create_directories(mesh / "positions.json" / "inside");
        std::string tooLarge = "[{\"padding\":[0";
        for (std::size_t i = 0; i < valdrun::core::StoreBounds::messages.maximumRecordValues; ++i) tooLarge += ",0";
        tooLarge += "]}]";
        std::ofstream(mesh / "messages.json") << tooLarge;

        QProcess copy;
        home.setSetting("serialPort", "/dev/" + portName);
        home.start(copy, eventBridge(home) + QStringList{"XDG_DATA_HOME=" + named}, home.usbPort(portName));
        QVERIFY(eventually([&] { return connected(home) || copy.state() == QProcess::NotRunning; }));
        if (copy.state() == QProcess::NotRunning && copy.exitCode() == wrapperUnavailable) QSKIP("no USB port here");
        QCOMPARE(copy.state(), QProcess::Running);
        quitCleanly(copy);

        const QByteArray shown = (home.path("data") + "\\n" + forged + "/Corvane Valdrun").toUtf8();
        Said said(copy);
        QCOMPARE(said.count("The file " + shown + "/positions.json could not be read"), 1);
        QCOMPARE(said.count("The file " + shown + "/messages.json holds a record of more than"), 1);
        QCOMPARE(said.count("It was kept as " + shown + "/messages.json.unreadable-"), 1);
        QCOMPARE(said.count("\n" + forged.toUtf8()), 0);
    }

    // While the disk is full, a position that repeats the one before it (the
    // same place, a new report) writes nothing: it is no save that
    // succeeded, and the next failure is not told again.
    void aRepeatedPositionWhileTheDiskIsFullIsNoSuccess() {
        needPrivateBuses();
        Home home;
        QProcess copy;
        SmallDisk disk = startOnASmallDisk(home, copy);
        if (QTest::currentTestFailed() || copy.state() != QProcess::Running) return;
        QVERIFY(disk.valid());
        const auto positions = disk.file("positions.json");
        const auto filler = disk.file("filler");

        feedPosition(home, 52.1);
        QVERIFY(eventually([&] { return contents(positions).contains("52.1"); }));
        QVERIFY(fillUp(filler));
        feedPosition(home, 52.2);
        QVERIFY(eventually([&] { return disk.fullTold() == 1; }));
        feedPosition(home, 52.2);  // the same place again
        feedPosition(home, 52.3);
        // Nothing to wait for while all is well: a second failure told would
        // come at once.
        QTest::qWait(1000);
        QCOMPARE(disk.fullTold(), 1);

        fs::remove(filler);
        feedPosition(home, 52.4);
        QVERIFY(eventually([&] { return contents(positions).contains("52.4"); }));
        quitCleanly(copy);
        QCOMPARE(disk.fullTold(), 1);
        const QByteArray saved = contents(positions);
        QVERIFY2(saved.contains("52.2") && saved.contains("52.3"), saved.constData());
    }

private:
    // What a start cost once it had loaded the stores and connected.
    struct StartCost {
        long peakKilobytes;
        double mainThreadSeconds;
    };

    // What `copy` has cost so far.
    static std::optional<StartCost> costOf(const QProcess& copy) {
        const auto peak = peakMemoryKilobytes(copy.processId());
        const auto seconds = mainThreadSeconds(copy.processId());
        if (!peak || !seconds) return std::nullopt;
        return StartCost{*peak, *seconds};
    }

    std::optional<StartCost> plainStart_;
};

QTEST_GUILESS_MAIN(StoreProcessTests)
#include "StoreProcessTests.moc"
