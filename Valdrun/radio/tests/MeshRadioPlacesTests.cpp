// Where the radio client looks: for the bridge program, and for serial ports
// with a radio behind them, and how it names those ports.

#include "Valdrun/radio/BridgeLookup.h"
#include "Valdrun/radio/MeshRadio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using valdrun::BridgeSearchPlaces;
using valdrun::MeshRadio;

namespace {

// Creates the parent folders, writes a one-line shell script, closes it and only then sets the
// permissions, so the write still has owner write access.
void makeFile(const QString& path, QFileDevice::Permissions permissions) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

// Only owner bits are set; the two differ in the execute bit alone, which is what the search tests
// for.
constexpr auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr auto notExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

class MeshRadioPlacesTests : public QObject {
    Q_OBJECT

private slots:
    void looksForTheBridgeInItsPlacesInOrder() {
        // Traced from the expected list: the first place is used as it stands, the data home gets
        // "Corvane Valdrun/Bridge/Tarnwick" appended, and the third place gives both
        // "<it>/Tarnwick" and "<its parent>/Tarnwick/Tarnwick" (here "/usr/lib/valdrun/Tarnwick"
        // and "/usr/lib/Tarnwick/Tarnwick"). The two system paths always come last.
        const BridgeSearchPlaces places{"/opt/bridge", "/home/ada/.local/share", "/usr/lib/valdrun"};
        QCOMPARE(valdrun::bridgeCandidates(places),
                 (QStringList{"/opt/bridge", "/home/ada/.local/share/Corvane Valdrun/Bridge/Tarnwick",
                              "/usr/lib/valdrun/Tarnwick", "/usr/lib/Tarnwick/Tarnwick",
                              "/usr/local/bin/corvane-tarnwick", "/usr/bin/corvane-tarnwick"}));
        // An empty variable and places that are unknown add nothing.
        QCOMPARE(valdrun::bridgeCandidates({}),
                 (QStringList{"/usr/local/bin/corvane-tarnwick", "/usr/bin/corvane-tarnwick"}));
    }

    // The first candidate that is an executable regular file wins.
    void takesTheFirstExecutableFile() {
        QTemporaryDir dir;
        // Every candidate lies inside the temporary folder, so nothing on the machine can match.
        const auto at = [&](const QString& name) { return dir.filePath(name); };
        makeFile(at("env/bridge"), executable);
        makeFile(at("env/plain"), notExecutable);
        makeFile(at("data/Corvane Valdrun/Bridge/Tarnwick"), executable);
        makeFile(at("build/Tarnwick/Tarnwick"), executable);
        // Directories created this way normally carry the execute bit, so this case passes an
        // executable check and fails only as a non-regular file.
        QVERIFY(QDir().mkpath(at("folder/Tarnwick")));  // a folder of that name, searchable
        QVERIFY(QFile::link(at("build/Tarnwick/Tarnwick"), at("link")));
        // The link points at a name that is never created, so it resolves to nothing.
        QVERIFY(QFile::link(at("nowhere"), at("dangling")));

        struct Case {
            const char* what;
            QStringList candidates;
            // std::nullopt means that no candidate in the row may be accepted.
            std::optional<QString> found;
        };
        const std::vector<Case> cases = {
            {"the variable's file before the data home", {at("env/bridge"), at("data/Corvane Valdrun/Bridge/Tarnwick")},
             at("env/bridge")},
            {"a file that may not be executed is passed over",
             {at("env/plain"), at("data/Corvane Valdrun/Bridge/Tarnwick")}, at("data/Corvane Valdrun/Bridge/Tarnwick")},
            {"a missing file is passed over", {at("env/missing"), at("build/Tarnwick/Tarnwick")},
             at("build/Tarnwick/Tarnwick")},
            {"a folder is no program", {at("folder/Tarnwick"), at("build/Tarnwick/Tarnwick")},
             at("build/Tarnwick/Tarnwick")},
            {"a link to a program counts as the program", {at("dangling"), at("link")}, at("link")},
            {"nothing usable", {at("env/plain"), at("dangling"), at("folder/Tarnwick")}, std::nullopt},
        };
        for (const auto& c : cases) {
            const auto found = valdrun::firstExecutableFile(c.candidates).value_or("<none>");
            QVERIFY2(found == c.found.value_or("<none>"), qPrintable(QString(c.what) + ": " + found));
        }
    }

    // A fresh build needs no setting: the bridge lies at ../Tarnwick/Tarnwick
    // from the application's folder.
    void findsTheBridgeOfTheSameBuild() {
        // With no variable and no data home, only the application's folder and the two system
        // paths are candidates.
        const BridgeSearchPlaces places{{}, {}, QFileInfo(VALDRUN_EXECUTABLE).absolutePath()};
        const auto found = valdrun::firstExecutableFile(valdrun::bridgeCandidates(places));
        QVERIFY(found);
        // The candidate is reached through "..", so canonical paths are compared rather than the
        // raw strings.
        QCOMPARE(QFileInfo(*found).canonicalFilePath(), QFileInfo(TARNWICK_EXECUTABLE).canonicalFilePath());
    }

    // The environment and the data home are read again on every call.
    void reportsWhetherTheBridgeIsInstalled() {
        // The system paths are always candidates; an installed bridge would be found and break the
        // "Not installed" checks.
        for (const char* system : {"/usr/local/bin/corvane-tarnwick", "/usr/bin/corvane-tarnwick"}) {
            if (QFileInfo(system).exists()) QSKIP("a bridge is installed on this machine");
        }
        QTemporaryDir dir;
        // Redirects the data-home candidate into the temporary folder for this test.
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        const QString installed = dir.filePath("Corvane Valdrun/Bridge/Tarnwick");
        makeFile(dir.filePath("plain"), notExecutable);

        // An empty variable contributes no candidate, as the first test shows.
        qputenv("CORVANE_TARNWICK_PATH", "");
        QCOMPARE(MeshRadio::installedBridgeURL(), std::nullopt);
        QCOMPARE(MeshRadio::bridgeStatus(), "Not installed");

        makeFile(installed, executable);
        // The variable names a non-executable file, so the search falls through to the data home.
        qputenv("CORVANE_TARNWICK_PATH", dir.filePath("plain").toUtf8());
        QCOMPARE(MeshRadio::installedBridgeURL(), installed);
        QCOMPARE(MeshRadio::bridgeStatus(), "Installed");

        // A usable variable comes before the data home.
        qputenv("CORVANE_TARNWICK_PATH", TARNWICK_EXECUTABLE);
        QCOMPARE(MeshRadio::installedBridgeURL(), QString(TARNWICK_EXECUTABLE));

        qunsetenv("CORVANE_TARNWICK_PATH");
        QVERIFY(QFile::remove(installed));
        QCOMPARE(MeshRadio::bridgeStatus(), "Not installed");
    }

    void listsTheSupportedSerialPortsSorted() {
        QTemporaryDir dir;
        // Of these, "tty.usbmodem14101", "cu.slab_usbtouart", "ttyS0" and "console" are expected
        // to be left out.
        for (const char* name : {"ttyUSB1", "ttyACM0", "cu.usbmodem14101", "tty.usbmodem14101", "cu.slab_usbtouart",
                                 "cu.SLAB_USBtoUART", "cu.wchusbserial-14140", "ttyS0", "ttyUSB10", "console"}) {
            makeFile(dir.filePath(name), notExecutable);
        }
        // A radio stood in for by a pseudo-terminal, and one that has gone.
        QVERIFY(QFile::link("/dev/ptmx", dir.filePath("ttyUSB0")));
        // The link's target does not exist, yet "ttyACM9" is still expected: the name alone
        // decides.
        QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("ttyACM9")));

        QStringList expected;
        for (const char* name : {"cu.SLAB_USBtoUART", "cu.usbmodem14101", "cu.wchusbserial-14140", "ttyACM0",
                                 "ttyACM9", "ttyUSB0", "ttyUSB1", "ttyUSB10"}) {
            expected << dir.filePath(name);
        }
        QCOMPARE(MeshRadio::availablePorts(dir.path()), expected);
        // A folder that does not exist yields an empty list.
        QCOMPARE(MeshRadio::availablePorts(dir.filePath("missing")), QStringList{});

        // With no argument the real device folder is read, so only the name prefixes are checked.
        for (const auto& port : MeshRadio::availablePorts()) {
            QVERIFY2(port.startsWith("/dev/tty") || port.startsWith("/dev/cu."), qPrintable(port));
        }
    }

    void labelsPorts() {
        // Traced from the rows: a name with a dash shows the text after the dash
        // ("cu.usbserial-0001" gives "0001"); with nothing after it, the name without the dash is
        // shown. A trailing slash is ignored, and when no name is left only "USB device" remains.
        const std::vector<std::pair<QString, QString>> cases = {
            {"/dev/ttyACM0", "USB device · ttyACM0"},
            {"/dev/ttyUSB0", "USB device · ttyUSB0"},
            {"/dev/cu.usbserial-0001", "USB device · 0001"},
            {"/dev/cu.usbmodem14101", "USB device · cu.usbmodem14101"},
            {"/dev/cu.SLAB_USBtoUART", "Silicon Labs USB device · cu.SLAB_USBtoUART"},
            {"/dev/cu.wchusbserial-14140", "WCH USB device · 14140"},
            {"/dev/cu.usbserial-", "USB device · cu.usbserial"},
            {"/dev/cu.slab-usb-x", "USB device · x"},
            {"/dev/ttyUSB0/", "USB device · ttyUSB0"},
            {"/dev/---", "USB device"},
            {"", "USB device"},
        };
        for (const auto& [port, label] : cases) QCOMPARE(MeshRadio::displayName(port), label);
    }
};

// No GUI application object is created, so the tests run without a display.
QTEST_GUILESS_MAIN(MeshRadioPlacesTests)
#include "MeshRadioPlacesTests.moc"
