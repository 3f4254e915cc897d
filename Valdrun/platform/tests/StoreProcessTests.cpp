// The real Valdrun program with its stores at their edges: files that are
// not what a store should be (a FIFO, a link to /dev/zero, a text nested
// beyond all measure) and a disk that fills up and frees again. Each test
// runs a copy offscreen over a home of its own (ValdrunCopies.h), connected
// through a stand-in bridge whose events the test writes, on the private
// session bus of run-with-dbusmock.sh.

#include <QtTest>

#include "Valdrun/platform/tests/ValdrunCopies.h"

#include "posix/UniqueFd.h"

#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

using namespace valdrun::testing;
namespace fs = std::filesystem;

namespace {

const QString portName = QStringLiteral("ttyACM77");

// The four stores of one home: the mesh's and the monitors'.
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

// Writes one received message, packet `packet`, into the bridge's output.
void feedMessage(const Home& home, int packet, const QString& text) {
    const QByteArray line =
        QStringLiteral(R"({"event":"message","message":{"channel":0,"id":"%1","isOutgoing":false,"packetID":%2,)"
                       R"("recipient":4294967295,"sender":305441741,"text":"%3","timestamp":"2026-12-14T10:19:10Z"},)"
                       R"("protocolVersion":1})")
            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
            .arg(packet)
            .arg(text)
            .toUtf8() +
        '\n';
    QFile feed(home.path("feed"));
    QVERIFY(feed.open(QIODevice::WriteOnly));
    QCOMPARE(feed.write(line), line.size());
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
    // size), leaves each as it is, runs, and quits on a signal.
    void specialFilesAsStoresLeaveTheApplicationRunning_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("deeply nested") << "nested";
    }
    void specialFilesAsStoresLeaveTheApplicationRunning() {
        QFETCH(QString, kind);
        needPrivateBuses();
        Home home;
        home.setSetting("serialPort", "/dev/" + portName);
        const std::string nested(2 * 1024 * 1024, '[');
        for (const auto& store : storesOf(home)) {
            fs::create_directories(store.parent_path());
            if (kind == "fifo") {
                QCOMPARE(::mkfifo(store.c_str(), 0600), 0);
            } else if (kind == "zero") {
                fs::create_symlink("/dev/zero", store);
            } else {
                std::ofstream(store) << nested;
            }
        }

        QProcess copy;
        home.start(copy, eventBridge(home), home.usbPort(portName));
        // The stores were read (or turned away) before it connects.
        QVERIFY(eventually([&] { return connected(home) || copy.state() == QProcess::NotRunning; }));
        if (copy.state() == QProcess::NotRunning && copy.exitCode() == wrapperUnavailable) {
            QSKIP(qPrintable("no USB port can be made here: " + copy.readAllStandardError()));
        }
        QCOMPARE(copy.state(), QProcess::Running);
        // Its event loop runs: it answers a second start.
        QProcess second;
        home.start(second);
        QVERIFY(second.waitForFinished(generously));
        QCOMPARE(second.exitCode(), 0);
        quitCleanly(copy);

        for (const auto& store : storesOf(home)) {
            const auto status = fs::symlink_status(store);
            if (kind == "fifo") {
                QVERIFY(fs::is_fifo(status));
            } else if (kind == "zero") {
                QVERIFY(fs::is_symlink(status));
                QCOMPARE(fs::read_symlink(store), fs::path("/dev/zero"));
            } else {
                QVERIFY(contents(store).toStdString() == nested);
            }
        }
    }

    // A message received while the disk is full is kept and written with the
    // next save that succeeds, once space returns; the failure is told once
    // until a save has succeeded, and a message still kept when the
    // application quits is written then.
    void aMessageReceivedWhileTheDiskIsFullIsOnDiskOnceSpaceReturns() {
        needPrivateBuses();
        Home home;
        home.setSetting("serialPort", "/dev/" + portName);
        const auto folder = home.meshDataFolder();
        QProcess copy;
        home.start(copy, eventBridge(home),
                   privateNamespaces({QStringLiteral("--small-disk"), QString::fromStdString(folder.string()),
                                      QStringLiteral("256")}) +
                       home.usbPort(portName));
        QVERIFY(eventually([&] { return connected(home) || copy.state() == QProcess::NotRunning; }));
        if (copy.state() == QProcess::NotRunning && copy.exitCode() == wrapperUnavailable) {
            QSKIP(qPrintable(copy.readAllStandardError()));
        }
        QCOMPARE(copy.state(), QProcess::Running);
        const posix::UniqueFd smallDisk = folderOf(copy, folder);
        QVERIFY(smallDisk.valid());
        const auto messages = inFolder(smallDisk, "messages.json");
        const auto filler = inFolder(smallDisk, "filler");
        QByteArray said;
        const auto failuresTold = [&] {
            said += copy.readAllStandardError();
            return said.count("No space left on device");
        };

        feedMessage(home, 1, "Before");
        QVERIFY(eventually([&] { return contents(messages).contains("Before"); }));

        QVERIFY(fillUp(filler));
        feedMessage(home, 2, "While full");
        QVERIFY(eventually([&] { return failuresTold() == 1; }));
        feedMessage(home, 3, "Still full");
        QTest::qWait(1000);
        QCOMPARE(failuresTold(), 1);  // told once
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
        QVERIFY(eventually([&] { return failuresTold() == 2; }));
        fs::remove(filler);
        quitCleanly(copy);
        QVERIFY(contents(messages).contains("Full at the end"));
    }
};

QTEST_GUILESS_MAIN(StoreProcessTests)
#include "StoreProcessTests.moc"
