// The real QtBluetooth central against BlueZ mocked on a private system bus,
// alone and driving the Bluetooth monitor.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include "Valdrun/tests/doubles/FakeLocationProvider.h"
#include "Valdrun/tests/doubles/ManualClock.h"
#include "Valdrun/tests/doubles/ManualWakeMonitor.h"
#include "Valdrun/tests/doubles/MockedBlueZ.h"
#include "Valdrun/tests/doubles/RecordingNotifier.h"
#include "Valdrun/tests/doubles/RecordingScriptRunner.h"
#include "Valdrun/tests/doubles/RecordingSoundPlayer.h"
#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/bluetooth/TrackedDevicesFile.h"
#include "Valdrun/platform/QtBluetoothCentral.h"

#include <QProcess>

#include <memory>

using namespace valdrun;
using namespace valdrun::testing;

namespace {

const QString meshtasticService = "6ba1b218-15a8-461f-9fa8-5dcae273eafd";

struct Recorder {
    QList<Advertisement> advertisements;
    QList<CentralState> states;

    explicit Recorder(BluetoothCentral& central) {
        central.onAdvertisement = [this](const Advertisement& a) { advertisements.append(a); };
        central.onStateChanged = [this, &central] { states.append(central.state()); };
    }
    QList<Advertisement> from(const QString& address) const {
        QList<Advertisement> result;
        const auto id = QtBluetoothCentral::identifierForAddress(QBluetoothAddress(address));
        for (const auto& a : advertisements)
            if (a.identifier == id) result.append(a);
        return result;
    }
};

// Records the method calls that this process sends to BlueZ, through
// dbus-monitor.
class OwnBusCalls {
public:
    OwnBusCalls() {
        const QString rule = "type='method_call',destination='org.bluez',sender='" +
                             QDBusConnection::systemBus().baseService() + "'";
        monitor_.setProcessChannelMode(QProcess::SeparateChannels);
        monitor_.start("dbus-monitor", {"--system", rule});
    }
    ~OwnBusCalls() {
        monitor_.terminate();
        monitor_.waitForFinished(3000);
    }
    // Makes a marked call of the test's own and waits until the monitor
    // reports it; false when it never does. The first one shows that the
    // monitor listens, each later one that every call made before it has
    // been reported. Marked calls are left out of `calls()`.
    bool mark(MockedBlueZ& bluez) {
        const QString marker = markerPath + QString("/m%1").arg(++marks_);
        const auto seen = [&] { return output_.contains(marker + ';'); };
        for (int attempt = 0; attempt < 50 && !seen(); ++attempt) {
            bluez.introspect(marker);
            monitor_.waitForReadyRead(100);
            calls();
        }
        return seen();
    }
    // One line per call: "… member=GetManagedObjects" and the like.
    QStringList calls() {
        output_ += QString::fromUtf8(monitor_.readAllStandardOutput());
        QStringList calls;
        for (const auto& line : output_.split('\n'))
            if (line.startsWith("method call") && !line.contains(markerPath)) calls << line;
        return calls;
    }

private:
    static constexpr const char* markerPath = "/valdrun/test/marker";
    int marks_ = 0;
    QProcess monitor_;
    QString output_;
};

}  // namespace

class QtBluetoothCentralTests : public QObject {
    Q_OBJECT
    // The central's only timer, its look for the adapter after a failed scan,
    // runs when a test advances this clock.
    ManualClock clock_;
    std::unique_ptr<MockedBlueZ> bluez_;

private slots:
    void init() {
        bluez_ = std::make_unique<MockedBlueZ>();
        if (bluez_->start()) return;
        // Only a run outside run-with-dbusmock.sh may go without the mock.
        if (valdrun::testing::onPrivateBuses()) QFAIL(qPrintable("mocked BlueZ did not start: " + bluez_->error()));
        QSKIP(qPrintable("mocked BlueZ unavailable: " + bluez_->error()));
    }
    void cleanup() { bluez_.reset(); }

    void identifierIsStableAndNameBased() {
        const auto id = QtBluetoothCentral::identifierForAddress(QBluetoothAddress("AA:BB:CC:DD:EE:01"));
        // Tracked records are stored under this identifier: it must never change.
        // (A version 5 UUID by RFC 4122, checked with another implementation.)
        QCOMPARE(QString::fromStdString(id.toString()), QString("166933F2-8949-5F73-83ED-EBA6D18E8EDE"));
        QCOMPARE(QtBluetoothCentral::identifierForAddress(QBluetoothAddress("aa:bb:cc:dd:ee:01")), id);
        QVERIFY(QtBluetoothCentral::identifierForAddress(QBluetoothAddress("AA:BB:CC:DD:EE:02")) != id);
    }

    void discoversDevicesAndReportsEveryRssiChangeOnce() {
        QVERIFY(bluez_->addDevice("AA:BB:CC:DD:EE:01", "Node-EE01", -70, {meshtasticService}));
        QVERIFY(bluez_->addDevice("AA:BB:CC:DD:EE:02", "AA-BB-CC-DD-EE-02", -80));
        QtBluetoothCentral central(clock_);
        Recorder recorder(central);
        QTRY_COMPARE(recorder.states, QList<CentralState>{CentralState::poweredOn});

        central.scanForPeripherals();
        QTRY_COMPARE(recorder.from("AA:BB:CC:DD:EE:01").size(), 1);
        QTRY_COMPARE(recorder.from("AA:BB:CC:DD:EE:02").size(), 1);
        const auto node = recorder.from("AA:BB:CC:DD:EE:01").first();
        QCOMPARE(node.peripheralName, std::optional<QString>("Node-EE01"));
        QCOMPARE(node.rssi, -70);
        QCOMPARE(node.serviceUuids.size(), size_t(1));
        QCOMPARE(QString::fromStdString(node.serviceUuids.front().toString()), meshtasticService.toUpper());
        // BlueZ's alias of an unnamed device is its address: no name.
        QCOMPARE(recorder.from("AA:BB:CC:DD:EE:02").first().peripheralName, std::nullopt);

        QVERIFY(bluez_->setRssi("AA:BB:CC:DD:EE:01", -55));
        QTRY_COMPARE(recorder.from("AA:BB:CC:DD:EE:01").size(), 2);
        QVERIFY(bluez_->setRssi("AA:BB:CC:DD:EE:01", -54));
        QTRY_COMPARE(recorder.from("AA:BB:CC:DD:EE:01").size(), 3);
        // A repeated report would come before that of a later change.
        QVERIFY(bluez_->setRssi("AA:BB:CC:DD:EE:01", -53));
        QTRY_COMPARE(recorder.from("AA:BB:CC:DD:EE:01").last().rssi, -53);
        const auto node1 = recorder.from("AA:BB:CC:DD:EE:01");
        QCOMPARE(node1.size(), 4);
        QCOMPARE(node1[1].rssi, -55);
        QCOMPARE(node1[2].rssi, -54);

        // A device appearing during the scan is found.
        QVERIFY(bluez_->addDevice("AA:BB:CC:DD:EE:03", "Keys", -60));
        QTRY_VERIFY(!recorder.from("AA:BB:CC:DD:EE:03").isEmpty());

        central.stopScan();
        QTRY_VERIFY(!bluez_->isDiscovering());
        const auto count = recorder.advertisements.size();
        QVERIFY(bluez_->setRssi("AA:BB:CC:DD:EE:01", -50));
        // BlueZ tells of the power cycle after the change; a report of the
        // change would reach the recorder before the central is on again.
        QVERIFY(bluez_->setPowered(false));
        QTRY_COMPARE(central.state(), CentralState::poweredOff);
        QVERIFY(bluez_->setPowered(true));
        QTRY_COMPARE(central.state(), CentralState::poweredOn);
        QCOMPARE(recorder.advertisements.size(), count);
    }

    void followsThePowerStateAndScansAgainAfterPowerOn() {
        QVERIFY(bluez_->addDevice("AA:BB:CC:DD:EE:01", "Node-EE01", -70));
        QtBluetoothCentral central(clock_);
        Recorder recorder(central);
        QTRY_COMPARE(central.state(), CentralState::poweredOn);
        central.scanForPeripherals();
        QTRY_COMPARE(recorder.from("AA:BB:CC:DD:EE:01").size(), 1);

        QVERIFY(bluez_->setPowered(false));
        QTRY_COMPARE(central.state(), CentralState::poweredOff);
        central.stopScan();

        QVERIFY(bluez_->setPowered(true));
        QTRY_COMPARE(central.state(), CentralState::poweredOn);
        QCOMPARE(recorder.states,
                 (QList<CentralState>{CentralState::poweredOn, CentralState::poweredOff, CentralState::poweredOn}));
        central.scanForPeripherals();
        QTRY_VERIFY(bluez_->isDiscovering());
        QVERIFY(bluez_->setRssi("AA:BB:CC:DD:EE:01", -50));
        QTRY_VERIFY(!recorder.advertisements.isEmpty() && recorder.advertisements.last().rssi == -50);
    }

    void startingWhilePoweredOffScansNothingUntilAskedAgain() {
        QVERIFY(bluez_->setPowered(false));
        QtBluetoothCentral central(clock_);
        Recorder recorder(central);
        QTRY_COMPARE(central.state(), CentralState::poweredOff);
        central.scanForPeripherals();
        // Asked after the scan request, on the same bus connection: answered after it.
        QVERIFY(!bluez_->isDiscovering());

        QVERIFY(bluez_->setPowered(true));
        QTRY_COMPARE(central.state(), CentralState::poweredOn);
        QVERIFY(!bluez_->isDiscovering());  // nothing started by itself
        central.scanForPeripherals();
        QTRY_VERIFY(bluez_->isDiscovering());
    }

    // A USB dongle plugged in, or bluetoothd started, after the application.
    void takesAnAdapterThatComesAfterTheStart_data() {
        QTest::addColumn<bool>("bluetoothdLater");
        QTest::newRow("bluetoothd without an adapter") << false;
        QTest::newRow("bluetoothd not running yet") << true;
    }
    void takesAnAdapterThatComesAfterTheStart() {
        QFETCH(bool, bluetoothdLater);
        if (bluetoothdLater) {
            bluez_->stop();
        } else {
            QVERIFY(bluez_->removeAdapter());
        }
        QtBluetoothCentral central(clock_);
        Recorder recorder(central);
        QTRY_COMPARE(recorder.states, QList<CentralState>{CentralState::unsupported});

        QVERIFY(bluetoothdLater ? bluez_->start() : bluez_->addAdapter());
        QTRY_COMPARE(central.state(), CentralState::poweredOn);
        central.scanForPeripherals();
        QTRY_VERIFY(bluez_->isDiscovering());
        QVERIFY(bluez_->addDevice("AA:BB:CC:DD:EE:01", "Keys", -60));
        QTRY_VERIFY(!recorder.from("AA:BB:CC:DD:EE:01").isEmpty());
    }

    // Once the adapter is gone and no scan is wanted, nothing is asked of
    // BlueZ until it tells of a new adapter.
    void losingTheAdapterAsksNothingOfBlueZWhileIdle() {
        QtBluetoothCentral central(clock_);
        Recorder recorder(central);
        QTRY_COMPARE(central.state(), CentralState::poweredOn);
        central.scanForPeripherals();
        QTRY_VERIFY(bluez_->isDiscovering());
        QVERIFY(bluez_->removeAdapter());
        QTRY_COMPARE(central.state(), CentralState::resetting);
        central.stopScan();

        OwnBusCalls own;
        QVERIFY2(own.mark(*bluez_), "dbus-monitor reports nothing");
        const auto before = own.calls().size();
        clock_.advanceSeconds(3600);  // far past any retry of a failed scan
        QVERIFY2(own.mark(*bluez_), "dbus-monitor reports nothing");
        const auto during = own.calls().mid(before);
        QVERIFY2(during.isEmpty(), qPrintable(during.join("\n")));

        QVERIFY(bluez_->addAdapter());
        QTRY_COMPARE(central.state(), CentralState::poweredOn);
    }

    void recoversWhenTheAdapterComesBack() {
        QVERIFY(bluez_->addDevice("AA:BB:CC:DD:EE:01", "Keys", -70));
        QtBluetoothCentral central(clock_);
        Recorder recorder(central);
        QTRY_COMPARE(central.state(), CentralState::poweredOn);
        central.scanForPeripherals();
        QTRY_COMPARE(recorder.advertisements.size(), 1);

        QVERIFY(bluez_->removeAdapter());
        QTRY_COMPARE(central.state(), CentralState::resetting);
        QVERIFY(bluez_->addAdapter());
        QTRY_COMPARE(central.state(), CentralState::poweredOn);
        central.scanForPeripherals();
        QTRY_VERIFY(bluez_->isDiscovering());
        QVERIFY(bluez_->addDevice("AA:BB:CC:DD:EE:02", "Bag", -60));
        QTRY_VERIFY(!recorder.from("AA:BB:CC:DD:EE:02").isEmpty());
    }

    void monitorFollowsDevicesAndPowerThroughBlueZ() {
        QVERIFY(bluez_->addDevice("AA:BB:CC:DD:EE:01", "Keys", -70));
        QTemporaryDir dir;
        QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
        ManualClock clock;
        RecordingNotifier notifier;
        auto central = std::make_unique<QtBluetoothCentral>(clock);
        auto& qtCentral = *central;
        BluetoothTrackerManager monitor({clock, notifier, settings, std::move(central),
                                         std::make_unique<FakeLocationProvider>(), std::make_unique<ManualWakeMonitor>(),
                                         std::make_unique<RecordingSoundPlayer>(clock),
                                         std::make_unique<RecordingScriptRunner>(),
                                         std::make_unique<TrackedDevicesFile>(dir.filePath("tracked.json").toStdString())});
        // Counts what the central passes on to the monitor.
        int passedOn = 0;
        qtCentral.onAdvertisement = [&passedOn, forward = qtCentral.onAdvertisement](const Advertisement& a) {
            ++passedOn;
            forward(a);
        };
        QTRY_COMPARE(monitor.state(), "Bluetooth is ready");
        monitor.startScanning();
        QCOMPARE(monitor.state(), "Looking for Bluetooth devices…");
        const auto keys = QtBluetoothCentral::identifierForAddress(QBluetoothAddress("AA:BB:CC:DD:EE:01"));
        const auto listed = [&]() -> std::optional<DiscoveredTracker> {
            for (const auto& device : monitor.devices())
                if (device.id == keys) return device;
            return std::nullopt;
        };
        QTRY_VERIFY(listed());
        QCOMPARE(listed()->name, "Keys");
        QCOMPARE(listed()->sampleCount, 1);

        clock.advanceSeconds(2);
        QVERIFY(bluez_->setRssi("AA:BB:CC:DD:EE:01", -55));
        QTRY_COMPARE(listed()->sampleCount, 2);
        QCOMPARE(listed()->rssi, -55);
        QCOMPARE(listed()->smoothedRSSI, -62.5);

        QVERIFY(bluez_->setPowered(false));
        QTRY_VERIFY(!monitor.isScanning());
        QCOMPARE(monitor.state(), "Turn on Bluetooth to configure a tracker");
        const int passedBefore = passedOn;
        QVERIFY(bluez_->setPowered(true));
        QTRY_VERIFY(monitor.isScanning());
        QTRY_VERIFY(bluez_->isDiscovering());
        // Qt reports the known device again at once; that report falls within
        // two seconds of the last one processed and is dropped.
        QTRY_VERIFY(passedOn > passedBefore);
        QVERIFY(monitor.devices().isEmpty());
        clock.advanceSeconds(2);
        QVERIFY(bluez_->setRssi("AA:BB:CC:DD:EE:01", -50));
        QTRY_VERIFY(listed());
        QCOMPARE(listed()->rssi, -50);
        QCOMPARE(listed()->sampleCount, 1);  // the list and estimates started afresh
    }
};

QTEST_GUILESS_MAIN(QtBluetoothCentralTests)
#include "QtBluetoothCentralTests.moc"
