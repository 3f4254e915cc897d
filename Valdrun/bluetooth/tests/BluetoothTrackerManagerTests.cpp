// The Bluetooth monitor's logic against test doubles and a driven clock.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include "Valdrun/tests/doubles/FakeBluetoothCentral.h"
#include "Valdrun/tests/doubles/FakeLocationProvider.h"
#include "Valdrun/tests/doubles/ManualClock.h"
#include "Valdrun/tests/doubles/ManualWakeMonitor.h"
#include "Valdrun/tests/doubles/RecordingNotifier.h"
#include "Valdrun/tests/doubles/RecordingScriptRunner.h"
#include "Valdrun/tests/doubles/RecordingSoundPlayer.h"
#include "Valdrun/tests/doubles/StoreFileBeyondItsBound.h"
#include "Valdrun/tests/doubles/UnreadableStoreFile.h"
#include "Valdrun/bluetooth/BluetoothMonitorTexts.h"
#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/bluetooth/TrackedDevicesFile.h"
#include "Valdrun/platform/OsascriptRunner.h"

#include "Valdrun/platform/QtUuid.h"

#include "core/AtomicFile.h"
#include "core/StoreBounds.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QRegularExpression>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace valdrun;
using namespace valdrun::testing;
namespace fs = std::filesystem;

namespace {

Uuid uuid(const char* text) { return *Uuid::parse(text); }

const Uuid keys = uuid("0A1B2C3D-0000-4000-8000-000000000001");
const Uuid bike = uuid("B1CE0000-0000-4000-8000-000000000002");
const Uuid other = uuid("07E40000-0000-4000-8000-000000000003");

// The monitor with its doubles; the clock starts at 1,700,000,000 s after 1970.
struct Monitor {
    QTemporaryDir dir;
    ManualClock clock;
    RecordingNotifier notifier;
    QSettings settings{dir.filePath("settings.ini"), QSettings::IniFormat};
    LocationAuthorization authorization = LocationAuthorization::notDetermined;
    FakeBluetoothCentral* central = nullptr;
    FakeLocationProvider* location = nullptr;
    ManualWakeMonitor* wake = nullptr;
    RecordingSoundPlayer* sound = nullptr;
    RecordingScriptRunner* messages = nullptr;
    std::unique_ptr<BluetoothTrackerManager> manager;

    fs::path folder() const { return fs::path(dir.path().toStdString()) / "Valdrun"; }
    fs::path file() const { return folder() / "tracked-bluetooth-devices.json"; }

    // Creates (or re-creates, as after a restart) the monitor; the central
    // then reports `state` unless it is unknown. Messages are handed to a
    // recording runner unless another is given; the tracked devices go to
    // their file unless another store is given.
    BluetoothTrackerManager& create(CentralState state = CentralState::poweredOn,
                                    std::unique_ptr<MessagesScriptRunner> runner = nullptr,
                                    std::unique_ptr<TrackedDevicesStore> store = nullptr) {
        manager.reset();
        auto c = std::make_unique<FakeBluetoothCentral>();
        auto l = std::make_unique<FakeLocationProvider>();
        auto w = std::make_unique<ManualWakeMonitor>();
        auto s = std::make_unique<RecordingSoundPlayer>(clock);
        auto r = std::make_unique<RecordingScriptRunner>();
        central = c.get();
        location = l.get();
        wake = w.get();
        sound = s.get();
        messages = runner ? nullptr : r.get();
        l->setAuthorization(authorization);
        manager = std::make_unique<BluetoothTrackerManager>(
            BluetoothTrackerServices{clock, notifier, settings, std::move(c), std::move(l), std::move(w), std::move(s),
                                     runner ? std::move(runner) : std::move(r),
                                     store ? std::move(store) : std::make_unique<TrackedDevicesFile>(file())});
        if (state != CentralState::unknown) central->setState(state);
        return *manager;
    }

    void hear(const Uuid& id, std::int64_t rssi, std::optional<QString> name = QString("Keys"),
              std::vector<Uuid> services = {}) {
        central->advertise({id, std::move(name), std::nullopt, std::move(services), rssi});
    }

    const DiscoveredTracker* listed(const Uuid& id) const {
        for (const auto& device : manager->devices())
            if (device.id == id) return &device;
        return nullptr;
    }

    // Starts a scan, hears the device and tracks it with its loss alert on.
    void trackWithAlert(const Uuid& id, const QString& name) {
        manager->startScanning();
        hear(id, -60, name);
        manager->track(*listed(id));
        manager->setLossAlert(true, id);
    }

    QStringList names() const {
        QStringList result;
        for (const auto& record : manager->trackedDevices()) result << QString::fromStdString(record.name);
        return result;
    }

    // The record of `id` as the file holds it now, read as a start reads it;
    // throws (failing the test) when the file holds none.
    core::TrackedBluetoothDevice stored(const Uuid& id) const {
        for (const auto& record : TrackedDevicesFile(file()).load())
            if (record.id == id) return record;
        throw std::runtime_error("The file holds no record of " + id.toString());
    }
};

// What happens to a file, seen through its folder: each write makes a new
// temporary file beside it that then replaces it, and each try to save it
// opens it first to read what it holds (also when a folder is in its place).
class FileActivity {
public:
    explicit FileActivity(const fs::path& file)
        : name_(file.filename().string()), temporaryPrefix_("." + name_ + ".") {
        fs::create_directories(file.parent_path());
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Closes are watched too: the kernel merges an event into an equal
        // one just before it, so opens without closes between them would
        // count as one.
        const auto events = IN_CREATE | IN_OPEN | IN_CLOSE_NOWRITE;
        if (fd_ < 0 || ::inotify_add_watch(fd_, file.parent_path().c_str(), events) < 0)
            QTest::qFail("The folder cannot be watched.", __FILE__, __LINE__);
    }
    ~FileActivity() { ::close(fd_); }
    FileActivity(const FileActivity&) = delete;
    FileActivity& operator=(const FileActivity&) = delete;

    int writes() {
        drain();
        return writes_;
    }
    int tries() {
        drain();
        return tries_;
    }

private:
    void drain() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) {
                    const std::string_view name(event->name);
                    if ((event->mask & IN_CREATE) && name.starts_with(temporaryPrefix_)) ++writes_;
                    if ((event->mask & IN_OPEN) && name == name_) ++tries_;
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

    std::string name_;
    std::string temporaryPrefix_;
    int fd_ = -1;
    int writes_ = 0;
    int tries_ = 0;
};

// The tracked devices' file on a disk that fails: while it has failures left,
// each save takes `duration` on the clock (the thread blocked, as on a soft
// network mount or a dying USB stick that answers only after a time-out) and
// fails; then saves go to the real file. Records when each try began.
class FailingDisk final : public TrackedDevicesStore {
public:
    FailingDisk(const fs::path& file, ManualClock& clock) : file_(file), clock_(clock) {}

    int failuresLeft = 0;
    std::chrono::milliseconds duration{0};
    std::vector<Uptime> triesBegan;

    std::vector<core::TrackedBluetoothDevice> load() override { return file_.load(); }
    std::optional<QString> save(const std::vector<core::TrackedBluetoothDevice>& devices) override {
        triesBegan.push_back(clock_.uptime());
        if (failuresLeft == 0) return file_.save(devices);
        --failuresLeft;
        clock_.passWhileBlocked(duration);
        return QString("Input/output error");
    }
    std::optional<QString> unreadableAtLoad() const override { return file_.unreadableAtLoad(); }
    std::optional<QString> keptAsideAtLoad() const override { return file_.keptAsideAtLoad(); }

private:
    TrackedDevicesFile file_;
    ManualClock& clock_;
};

}  // namespace

class BluetoothTrackerManagerTests : public QObject {
    Q_OBJECT

private slots:
    void stateTexts_data() {
        QTest::addColumn<CentralState>("centralState");
        QTest::addColumn<QString>("text");
        QTest::newRow("unsupported") << CentralState::unsupported << "Bluetooth Low Energy is not supported on this computer";
        QTest::newRow("unauthorized") << CentralState::unauthorized << "Allow Bluetooth access in System Settings";
        QTest::newRow("poweredOff") << CentralState::poweredOff << "Turn on Bluetooth to configure a tracker";
        QTest::newRow("poweredOn") << CentralState::poweredOn << "Bluetooth is ready";
        QTest::newRow("unknown") << CentralState::unknown << "Bluetooth is unavailable";
        QTest::newRow("resetting") << CentralState::resetting << "Bluetooth is unavailable";
    }
    void stateTexts() {
        QFETCH(CentralState, centralState);
        QFETCH(QString, text);
        Monitor m;
        auto& monitor = m.create(CentralState::unknown);
        QCOMPARE(monitor.state(), "Bluetooth is starting…");
        m.central->setState(centralState);
        QCOMPARE(monitor.state(), text);
    }

    void naming_data() {
        QTest::addColumn<bool>("hasPeripheralName");
        QTest::addColumn<QString>("peripheralName");
        QTest::addColumn<bool>("hasLocalName");
        QTest::addColumn<QString>("localName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("peripheral name first") << true << "Keys" << true << "KEYS-ADV" << "Keys";
        QTest::newRow("advertised local name") << false << "" << true << "KEYS-ADV" << "KEYS-ADV";
        QTest::newRow("an empty name counts") << true << "" << true << "KEYS-ADV" << "";
        QTest::newRow("no name") << false << "" << false << "" << "Bluetooth device 0A1B";
    }
    void naming() {
        QFETCH(bool, hasPeripheralName);
        QFETCH(QString, peripheralName);
        QFETCH(bool, hasLocalName);
        QFETCH(QString, localName);
        QFETCH(QString, expected);
        Monitor m;
        m.create().startScanning();
        Advertisement advertisement{keys, std::nullopt, std::nullopt, {}, -60};
        if (hasPeripheralName) advertisement.peripheralName = peripheralName;
        if (hasLocalName) advertisement.localName = localName;
        m.central->advertise(advertisement);
        QCOMPARE(m.listed(keys)->name, expected);
    }

    void delayTexts_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("15") << 15.0 << "15 seconds";
        QTest::newRow("59.4") << 59.4 << "59 seconds";
        QTest::newRow("59.5 rounds up") << 59.5 << "1 minute";
        QTest::newRow("120") << 120.0 << "2 minutes";
        QTest::newRow("900") << 900.0 << "15 minutes";
        QTest::newRow("3600") << 3600.0 << "1 hour";
        QTest::newRow("7200") << 7200.0 << "2 hours";
        QTest::newRow("86400") << 86400.0 << "1 day";
        QTest::newRow("two days") << 172800.0 << "2 days";
        QTest::newRow("beyond a year") << 1e300 << "365 days";
    }
    void delayTexts() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(lossDelayDescription(seconds), text);
    }

    void alertIdentifiersCarryTheTimeAsAShortestDouble() {
        const Instant whole{std::chrono::seconds{1'700'000'000}};
        QCOMPARE(alertIdentifier("bluetooth-lost-", bike, whole),
                 "bluetooth-lost-B1CE0000-0000-4000-8000-000000000002-1700000000.0");
        QCOMPARE(alertIdentifier("bluetooth-returned-", bike, whole + 250ms),
                 "bluetooth-returned-B1CE0000-0000-4000-8000-000000000002-1700000000.25");
    }

    void scanStartsWhenBluetoothComesOnAndStopsKeepingTheList() {
        Monitor m;
        auto& monitor = m.create(CentralState::poweredOff);
        monitor.startScanning();
        QCOMPARE(monitor.state(), "Turn on Bluetooth to configure a tracker");
        QVERIFY(!monitor.isScanning());
        QCOMPARE(m.central->scanCalls, 0);

        QStringList texts;
        connect(&monitor, &BluetoothTrackerManager::stateChanged, [&] { texts << monitor.state(); });
        m.central->setState(CentralState::poweredOn);
        QCOMPARE(texts, (QStringList{"Bluetooth is ready", "Looking for Bluetooth devices…"}));
        QVERIFY(monitor.isScanning());
        QVERIFY(m.central->scanning);

        m.hear(keys, -60);
        QCOMPARE(monitor.state(), "Found 1 Bluetooth device");
        m.hear(other, -70, "Other");
        QCOMPARE(monitor.state(), "Found 2 Bluetooth devices");
        m.clock.advanceSeconds(2);
        m.hear(keys, -58);
        QCOMPARE(monitor.devices().size(), 2);
        QCOMPARE(monitor.devices()[0].id, keys);  // replaced in place
        QCOMPARE(monitor.devices()[0].rssi, -58);

        monitor.stopScanning();
        QCOMPARE(monitor.state(), "Choose a Bluetooth device");
        QVERIFY(!monitor.isScanning());
        QVERIFY(!m.central->scanning);
        QCOMPARE(monitor.devices().size(), 2);
        QCOMPARE(m.clock.activeTimerCount(), 0);

        monitor.startScanning();
        QVERIFY(monitor.devices().isEmpty());
        m.hear(keys, -60);
        monitor.startScanning();  // a second start empties the list again
        QVERIFY(monitor.devices().isEmpty());
        monitor.stopScanning();
        QCOMPARE(monitor.state(), "No Bluetooth devices found");
    }

    void advertisementsOfOneDeviceAreProcessedAtMostEveryTwoSeconds() {
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        m.hear(keys, -60);
        m.clock.advanceSeconds(1.5);
        m.hear(keys, -61);
        QCOMPARE(m.listed(keys)->sampleCount, 1);
        m.clock.advanceSeconds(0.5);
        m.hear(keys, -62);
        QCOMPARE(m.listed(keys)->sampleCount, 2);

        // A reading that is no signal strength lists nothing but still counts
        // for the throttle.
        m.hear(other, 127, "Other");
        QVERIFY(!m.listed(other));
        m.clock.advanceSeconds(1);
        m.hear(other, -70, "Other");
        QVERIFY(!m.listed(other));
        m.clock.advanceSeconds(1);
        m.hear(other, -70, "Other");
        QVERIFY(m.listed(other));
    }

    void meshtasticFlagSticksUntilTheListIsEmptied() {
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        const auto meshtastic = *Uuid::parse("6ba1b218-15a8-461f-9fa8-5dcae273eafd");
        m.hear(keys, -60, "Node", {meshtastic});
        QVERIFY(m.listed(keys)->isMeshtastic);
        m.clock.advanceSeconds(2);
        m.hear(keys, -60, "Node");
        QVERIFY(m.listed(keys)->isMeshtastic);
        monitor.startScanning();
        m.clock.advanceSeconds(2);
        m.hear(keys, -60, "Node");
        QVERIFY(!m.listed(keys)->isMeshtastic);
    }

    void bluetoothOffDuringAScanStopsItAndOnResumesIt() {
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        m.hear(keys, -60);
        m.central->setState(CentralState::poweredOff);
        QVERIFY(!monitor.isScanning());
        QVERIFY(!m.central->scanning);
        QCOMPARE(monitor.state(), "Turn on Bluetooth to configure a tracker");
        QCOMPARE(m.clock.activeTimerCount(), 0);
        QCOMPARE(monitor.devices().size(), 1);

        m.central->setState(CentralState::poweredOn);
        QVERIFY(monitor.isScanning());
        QVERIFY(m.central->scanning);
        QCOMPARE(monitor.state(), "Looking for Bluetooth devices…");
        QVERIFY(monitor.devices().isEmpty());

        // During the finder the list survives the power cycle.
        m.clock.advanceSeconds(2);
        m.hear(keys, -60);
        QCOMPARE(monitor.devices().size(), 1);
        monitor.startFinding(keys);
        m.central->setState(CentralState::poweredOff);
        QVERIFY(monitor.isFinding());
        QVERIFY(!monitor.isScanning());
        m.central->setState(CentralState::poweredOn);
        QVERIFY(monitor.isScanning());
        QCOMPARE(monitor.devices().size(), 1);
    }

    void publishedPropertiesNotifyOnEveryAssignment() {
        Monitor m;
        auto& monitor = m.create();
        QSignalSpy scanning(&monitor, &BluetoothTrackerManager::isScanningChanged);
        QSignalSpy sound(&monitor, &BluetoothTrackerManager::finderSoundEnabledChanged);
        monitor.stopScanning();
        monitor.stopScanning();
        monitor.setFinderSoundEnabled(false);
        monitor.setFinderSoundEnabled(false);
        QCOMPARE(scanning.count(), 2);
        QCOMPARE(sound.count(), 2);
        QCOMPARE(monitor.property("state").toString(), "No Bluetooth devices found");
    }

    void lossThenReturnRaiseOneAlertEach() {
        Monitor m;
        auto& monitor = m.create();
        m.trackWithAlert(bike, "Bike");
        QCOMPARE(m.notifier.authorizationRequests, 1);

        m.clock.advanceSeconds(25);
        QVERIFY(m.notifier.posted.isEmpty());
        m.clock.advanceSeconds(5);  // the check 30 s after the last advertisement
        QCOMPARE(m.notifier.posted.size(), 1);
        QCOMPARE(m.notifier.posted[0],
                 (Notification{"bluetooth-lost-B1CE0000-0000-4000-8000-000000000002-1700000030.0",
                               "Bike is no longer nearby",
                               "No Bluetooth signal has been received for 30 seconds. Check whether the device is "
                               "still nearby."}));
        m.clock.advanceSeconds(60);
        QCOMPARE(m.notifier.posted.size(), 1);

        m.hear(bike, -60, "Bike");
        QCOMPARE(m.notifier.posted.size(), 2);
        QCOMPARE(m.notifier.posted[1],
                 (Notification{"bluetooth-returned-B1CE0000-0000-4000-8000-000000000002-1700000090.0",
                               "Bike is nearby again", "Valdrun is receiving its Bluetooth signal again."}));

        // A new scan window: no alert until the device is heard in it.
        monitor.stopScanning();
        monitor.startScanning();
        m.clock.advanceSeconds(60);
        QCOMPARE(m.notifier.posted.size(), 2);
        m.hear(bike, -60, "Bike");
        m.clock.advanceSeconds(30);
        QCOMPARE(m.notifier.posted.size(), 3);

        // Reported before a stop and heard in the next scan: the return still comes.
        monitor.stopScanning();
        monitor.startScanning();
        m.hear(bike, -60, "Bike");
        QCOMPARE(m.notifier.posted.size(), 4);
        QCOMPARE(m.notifier.posted[3].title, "Bike is nearby again");
    }

    void switchingTheAlertOnArmsItOnlyForADeviceHeardWithinFiveSeconds_data() {
        QTest::addColumn<double>("secondsAfterAdvertisement");
        QTest::addColumn<int>("alerts");
        QTest::newRow("4 s") << 4.0 << 1;
        QTest::newRow("6 s") << 6.0 << 0;
    }
    void switchingTheAlertOnArmsItOnlyForADeviceHeardWithinFiveSeconds() {
        QFETCH(double, secondsAfterAdvertisement);
        QFETCH(int, alerts);
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        m.hear(bike, -60, "Bike");  // heard before it is tracked: not yet watched
        m.clock.advanceSeconds(secondsAfterAdvertisement);
        monitor.track(*m.listed(bike));
        monitor.setLossAlert(true, bike);
        m.clock.advanceSeconds(60);
        QCOMPARE(m.notifier.posted.size(), alerts);
    }

    void wakeDuringAScanOpensANewWindowAndRestartsTheRadio() {
        Monitor m;
        auto& monitor = m.create();
        m.trackWithAlert(bike, "Bike");
        m.clock.advanceSeconds(10);
        const int scans = m.central->scanCalls;
        m.wake->wake();
        QCOMPARE(m.central->scanCalls, scans + 1);
        m.clock.advanceSeconds(60);
        QVERIFY(m.notifier.posted.isEmpty());  // not heard since the wake
        m.hear(bike, -60, "Bike");
        m.clock.advanceSeconds(30);
        QCOMPARE(m.notifier.posted.size(), 1);

        monitor.startFinding(bike);  // the finder: a wake leaves the radio alone
        m.wake->wake();
        QCOMPARE(m.central->scanCalls, scans + 2);
        monitor.stopFinding();
        m.wake->wake();  // idle: nothing scans
        QCOMPARE(m.central->scanCalls, scans + 2);
    }

    void trackingSortsByNameAndSurvivesARestart() {
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        const QStringList names{"b", "A", "a10", "a9"};
        for (int i = 0; i < names.size(); ++i) {
            auto id = Uuid::random();
            m.hear(id, -60 - i, names[i]);
            monitor.track(*m.listed(id));
            QCOMPARE(monitor.state(), "Tracking " + names[i]);
        }
        QCOMPARE(m.names(), (QStringList{"A", "a9", "a10", "b"}));

        const auto first = monitor.trackedDevices()[0];
        QCOMPARE(first.discoveredName, "A");
        QCOMPARE(first.addedAt, m.clock.now());
        QCOMPARE(first.lastRSSI, -61);
        QVERIFY(!first.lossAlertEnabled);
        QCOMPARE(first.lossAlertDelay, 30.0);
        QVERIFY(!first.latitude && !first.longitude);

        monitor.track(*m.listed(first.id));
        QCOMPARE(monitor.state(), "Already tracking A");
        QCOMPARE(monitor.trackedDevices().size(), 4);

        monitor.renameTrackedDevice(first.id, "Zebra");
        QCOMPARE(m.names(), (QStringList{"Zebra", "a9", "a10", "b"}));  // not sorted again

        const auto before = monitor.trackedDevices();
        auto& restarted = m.create();
        QCOMPARE(restarted.trackedDevices(), before);

        for (const auto& record : before) restarted.stopTracking(record.id);
        QVERIFY(restarted.trackedDevices().isEmpty());
        QCOMPARE(m.location->stopCalls, 1);
        m.create();
        QVERIFY(m.manager->trackedDevices().isEmpty());
    }

    void lossAlertDelayIsHeldBetweenFifteenSecondsAndAYear_data() {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("stored");
        QTest::newRow("5") << 5.0 << 15.0;
        QTest::newRow("900") << 900.0 << 900.0;
        QTest::newRow("1e6") << 1e6 << 1e6;
        QTest::newRow("not a number") << std::nan("") << 15.0;
        QTest::newRow("1e12") << 1e12 << 31'536'000.0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 31'536'000.0;
    }
    void lossAlertDelayIsHeldBetweenFifteenSecondsAndAYear() {
        QFETCH(double, requested);
        QFETCH(double, stored);
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        m.hear(keys, -60);
        monitor.track(*m.listed(keys));
        monitor.setLossAlertDelay(requested, keys);
        QCOMPARE(monitor.trackedDevices()[0].lossAlertDelay, stored);
        QCOMPARE(m.create().trackedDevices()[0].lossAlertDelay, stored);
    }

    void changingTheDelayAllowsAnotherAlert() {
        Monitor m;
        auto& monitor = m.create();
        m.trackWithAlert(bike, "Bike");
        m.clock.advanceSeconds(30);
        QCOMPARE(m.notifier.posted.size(), 1);
        monitor.setLossAlertDelay(15, bike);
        m.clock.advanceSeconds(5);
        QCOMPARE(m.notifier.posted.size(), 2);
        QCOMPARE(m.notifier.posted[1].body,
                 "No Bluetooth signal has been received for 15 seconds. Check whether the device is still nearby.");
        monitor.setLossAlert(false, bike);
        monitor.setLossAlert(true, bike);  // heard long ago: in the window still, so it fires again
        m.clock.advanceSeconds(5);
        QCOMPARE(m.notifier.posted.size(), 3);
    }

    // Setting the wall clock must neither freeze the monitor (a step back) nor
    // raise a loss and a return for a device that never left (a step forward).
    void clockStepsNeitherFreezeNorFireTheAlerts_data() {
        QTest::addColumn<int>("stepSeconds");
        QTest::newRow("an hour back") << -3600;
        QTest::newRow("a day forward") << 86400;
    }
    void clockStepsNeitherFreezeNorFireTheAlerts() {
        QFETCH(int, stepSeconds);
        Monitor m;
        m.create();
        m.trackWithAlert(bike, "Bike");  // heard now; checks every 5 s from now
        m.clock.stepWallClock(std::chrono::seconds(stepSeconds));

        m.clock.advanceSeconds(5);
        QVERIFY(m.notifier.posted.isEmpty());  // heard 5 s ago
        m.hear(bike, -61, "Bike");
        QCOMPARE(m.listed(bike)->sampleCount, 2);  // five seconds on, the advertisement counts
        QCOMPARE(m.manager->trackedDevices()[0].lastSeen, m.clock.now());  // dated by the wall clock

        m.clock.advanceSeconds(25);
        QVERIFY(m.notifier.posted.isEmpty());
        m.clock.advanceSeconds(5);  // silent for the 30 s delay
        QCOMPARE(m.notifier.posted.size(), 1);
        // Identifiers carry the time of day as the wall clock tells it.
        const auto lossTime = QString::number(1'700'000'035LL + stepSeconds) + ".0";
        QCOMPARE(m.notifier.posted[0].identifier, "bluetooth-lost-B1CE0000-0000-4000-8000-000000000002-" + lossTime);
        m.hear(bike, -60, "Bike");
        QCOMPARE(m.notifier.posted.size(), 2);
        QCOMPARE(m.notifier.posted[1].title, "Bike is nearby again");
    }

    void listsAnnounceTheirRows() {
        Monitor m;
        auto& monitor = m.create();
        QStringList events;
        const auto record = [&](const char* what) { return [&events, what](int row) { events << what + QString::number(row); }; };
        connect(&monitor, &BluetoothTrackerManager::deviceInserted, record("device+"));
        connect(&monitor, &BluetoothTrackerManager::deviceChanged, record("device~"));
        connect(&monitor, &BluetoothTrackerManager::deviceRemoved, record("device-"));
        connect(&monitor, &BluetoothTrackerManager::devicesReset, [&] { events << "devices reset"; });
        connect(&monitor, &BluetoothTrackerManager::devicesChanged, [&] { events << "devices"; });
        connect(&monitor, &BluetoothTrackerManager::trackedDeviceInserted, record("tracked+"));
        connect(&monitor, &BluetoothTrackerManager::trackedDeviceChanged, record("tracked~"));
        connect(&monitor, &BluetoothTrackerManager::trackedDeviceRemoved, record("tracked-"));
        connect(&monitor, &BluetoothTrackerManager::trackedDevicesReset, [&] { events << "tracked reset"; });
        connect(&monitor, &BluetoothTrackerManager::trackedDevicesChanged, [&] { events << "tracked"; });
        // Each row signal sees the list with that row already in place.
        connect(&monitor, &BluetoothTrackerManager::deviceInserted,
                [&](int row) { QVERIFY(row < monitor.devices().size()); });

        monitor.startScanning();
        m.hear(keys, -60, "Keys");
        m.hear(bike, -60, "Bike");
        m.clock.advanceSeconds(2);
        m.hear(keys, -58, "Keys");
        QCOMPARE(events, (QStringList{"devices reset", "devices", "device+0", "devices", "device+1", "devices",
                                      "device~0", "devices"}));

        events.clear();
        monitor.track(*m.listed(keys));
        monitor.track(*m.listed(bike));  // sorted in before Keys
        monitor.renameTrackedDevice(keys, "Bag");
        monitor.setLossAlert(true, keys);
        m.clock.advanceSeconds(2);
        m.hear(keys, -57, "Keys");  // a heard tracked device changes its row twice: live and tracked
        monitor.stopTracking(bike);
        QCOMPARE(events, (QStringList{"tracked+0", "tracked", "tracked+0", "tracked", "tracked~1", "tracked",
                                      "tracked~1", "tracked", "device~0", "devices", "tracked~1", "tracked",
                                      "tracked-0", "tracked"}));

        events.clear();
        monitor.startFinding(bike);
        QCOMPARE(events, (QStringList{"device~1", "devices"}));
        // Renamed out of order, then a new one tracked: the list sorts itself
        // anew, which only a reset can tell.
        monitor.stopFinding();
        monitor.track(*m.listed(bike));
        monitor.renameTrackedDevice(keys, "Zoo");
        events.clear();
        m.clock.advanceSeconds(2);
        monitor.startScanning();
        m.hear(other, -70, "Car");
        monitor.track(*m.listed(other));
        QCOMPARE(events.mid(events.size() - 2), (QStringList{"tracked reset", "tracked"}));
    }

    // The operations the windows call, by name and with Qt's UUIDs, as QML does.
    void operationsAreCallableFromScripts() {
        Monitor m;
        auto& monitor = m.create();
        monitor.setIMessageRecipient("bob@example.com");
        QJSEngine engine;
        engine.globalObject().setProperty("monitor", engine.newQObject(&monitor));
        QQmlEngine::setObjectOwnership(&monitor, QQmlEngine::CppOwnership);
        const auto run = [&](const QString& script) {
            const auto result = engine.evaluate(script);
            QVERIFY2(!result.isError(), qPrintable(script + ": " + result.toString()));
        };
        run("monitor.startScanning()");
        m.hear(keys, -60, "Keys");
        const QString id = toQUuid(keys).toString(QUuid::WithoutBraces);
        run("monitor.track('" + id + "')");
        QCOMPARE(m.names(), QStringList{"Keys"});
        run("monitor.renameTrackedDevice('" + id + "', 'Bag')");
        run("monitor.setLossAlert(true, '" + id + "')");
        run("monitor.setLossAlertDelay(900, '" + id + "')");
        QCOMPARE(m.names(), QStringList{"Bag"});
        QVERIFY(monitor.trackedDevices()[0].lossAlertEnabled);
        QCOMPARE(monitor.trackedDevices()[0].lossAlertDelay, 900.0);
        run("monitor.startFinding(monitor.devices.length ? '" + id + "' : '')");
        QVERIFY(monitor.isFinding());
        QCOMPARE(monitor.trackedID(), keys);
        // The finder's identifier goes back as it came.
        run("monitor.stopTracking(monitor.trackedID)");
        QVERIFY(monitor.trackedDevices().isEmpty());
        run("monitor.stopFinding()");
        run("monitor.stopScanning()");
        QVERIFY(!monitor.isScanning());
        run("monitor.sendTestIMessage()");
        QCOMPARE(monitor.iMessageStatus(), "Test message sent");
        run("monitor.updateIMessageStatus()");
        QCOMPARE(monitor.iMessageStatus(), "Ready, but off");
        run("monitor.track('" + toQUuid(bike).toString() + "')");  // not in the live list: nothing
        QVERIFY(monitor.trackedDevices().isEmpty());
    }

    void anUnreadableFileIsMovedAsideNotOverwritten() {
        Monitor m;
        const std::string damaged = R"([{"id":"not a uuid","name":"Keys"}])";
        core::AtomicFile::write(m.file(), damaged);
        auto& monitor = m.create();
        QVERIFY(monitor.trackedDevices().isEmpty());
        QVERIFY(!monitor.errorMessage());

        monitor.startScanning();
        m.hear(keys, -60);
        monitor.track(*m.listed(keys));
        QVERIFY(fs::exists(m.file()));
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(m.folder())) {
            if (entry.path().filename().string().starts_with("tracked-bluetooth-devices.json.unreadable-")) {
                QCOMPARE(core::AtomicFile::read(entry.path()).value(), damaged);
                ++kept;
            }
        }
        QCOMPARE(kept, 1);
        QCOMPARE(m.create().trackedDevices().size(), 1);
    }

    // What lies in the file's place and cannot be read (a folder, a FIFO) is
    // told once, at creation, on standard error and in the alert, where it
    // stays until dismissed; discovery's saves, which fail on it, stay
    // quiet, as after any failure told, and it is left as it is.
    void anUnreadableFileIsToldAtCreationAndLeftAsItIs_data() {
        UnreadableStoreFile::addRows({UnreadableStoreFile::Kind::folder, UnreadableStoreFile::Kind::fifo});
    }
    void anUnreadableFileIsToldAtCreationAndLeftAsItIs() {
        QFETCH(int, kind);
        Monitor m;
        const UnreadableStoreFile unreadable(m.file(), UnreadableStoreFile::Kind(kind));
        const QString told = unreadable.toldAtStart(UnreadableStoreFile::bluetoothArrivals());
        QTest::ignoreMessage(QtWarningMsg, qPrintable(told));
        auto& monitor = m.create();
        QCOMPARE(monitor.errorMessage(), std::optional(told));
        QVERIFY(monitor.trackedDevices().isEmpty());

        QSignalSpy errors(&monitor, &BluetoothTrackerManager::errorMessageChanged);
        monitor.startScanning();
        m.hear(keys, -60);
        monitor.track(*m.listed(keys));  // the user's change is told, after the notice
        QCOMPARE(errors.count(), 1);
        QVERIFY2(monitor.errorMessage()->startsWith(told + "\n\nCould not save the tracked Bluetooth devices: "),
                 qPrintable(*monitor.errorMessage()));
        monitor.dismissErrorMessage();
        QVERIFY(!monitor.errorMessage());
        for (int i = 0; i < 4; ++i) {
            m.clock.advanceSeconds(6);
            m.hear(keys, -60);  // discovery's retries, failing quietly
        }
        QCOMPARE(errors.count(), 2);  // only the dismissal
        QVERIFY(unreadable.leftAsItIs());
    }

    // A file beyond the store's bound, whoever left it, is kept aside whole
    // and told once, naming the limit it broke and where it went, in the
    // alert until the user dismisses it; the list begins anew, and what the
    // user then tracks is saved and read back. It counts as no failure: a
    // save that fails after it is told, beside it.
    void aFileBeyondItsBoundIsKeptAsideAndTheListSavesAgain_data() {
        StoreFileBeyondItsBound::addRows(
            {core::BoundBreach::records, core::BoundBreach::recordValues, core::BoundBreach::bytes},
            core::BoundBreach::recordValues);
    }
    void aFileBeyondItsBoundIsKeptAsideAndTheListSavesAgain() {
        QFETCH(int, breach);
        QFETCH(bool, blockedAtFirstSave);
        Monitor m;
        core::TrackedBluetoothDevice stored;
        stored.id = other;
        stored.name = stored.discoveredName = "Stored";
        const StoreFileBeyondItsBound beyond(m.file(), core::BoundBreach(breach),
                                             core::StoreBounds::trackedBluetoothDevices,
                                             jsonwire::encodeLine(stored.toJson()).value());
        QTest::ignoreMessage(QtWarningMsg, beyond.toldPattern());
        QTest::failOnWarning(QRegularExpression(QRegularExpression::escape(QString::fromStdString(m.file().string()))));
        auto& monitor = m.create();
        QVERIFY(beyond.keptAside());
        const QString told = beyond.told();
        QCOMPARE(monitor.errorMessage(), std::optional(told));
        QVERIFY(monitor.trackedDevices().isEmpty());

        monitor.startScanning();
        m.hear(keys, -60);
        if (blockedAtFirstSave) {
            // A folder in place of the empty list that the start put there.
            fs::remove(m.file());
            fs::create_directories(m.file() / "inside");
        }
        monitor.track(*m.listed(keys));
        if (blockedAtFirstSave) {
            const QString shown = monitor.errorMessage().value_or(QString());
            QVERIFY2(shown.startsWith(told + "\n\nCould not save the tracked Bluetooth devices: "), qPrintable(shown));
            fs::remove_all(m.file());
            monitor.renameTrackedDevice(keys, "Keys");  // saved this time
            QCOMPARE(monitor.errorMessage(), std::optional(shown));
        } else {
            QCOMPARE(monitor.errorMessage(), std::optional(told));
        }
        monitor.dismissErrorMessage();
        QVERIFY(!monitor.errorMessage());
        QCOMPARE(m.create().trackedDevices().size(), 1);
        QVERIFY(!m.manager->errorMessage());
        QVERIFY(beyond.keptAside());
    }

    // Creation's notice stays on show beside the alerts that come after it,
    // whatever clears or replaces them, until the user dismisses the alert,
    // which takes both.
    void creationsNoticeStaysBesideLaterAlertsUntilDismissed_data() {
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("unreadable: a folder") << false;
        QTest::newRow("kept aside: a record too large") << true;
    }
    void creationsNoticeStaysBesideLaterAlertsUntilDismissed() {
        QFETCH(bool, keptAside);
        Monitor m;
        std::optional<UnreadableStoreFile> unreadable;
        std::optional<StoreFileBeyondItsBound> beyond;
        if (keptAside) {
            beyond.emplace(m.file(), core::BoundBreach::recordValues, core::StoreBounds::trackedBluetoothDevices, "{}");
            QTest::ignoreMessage(QtWarningMsg, beyond->toldPattern());
        } else {
            unreadable.emplace(m.file(), UnreadableStoreFile::Kind::folder);
        }
        QString told =
            keptAside ? QString() : unreadable->toldAtStart(UnreadableStoreFile::bluetoothArrivals());
        if (!keptAside) QTest::ignoreMessage(QtWarningMsg, qPrintable(told));
        auto& monitor = m.create();
        if (keptAside) told = beyond->told();
        QCOMPARE(monitor.errorMessage(), std::optional(told));

        m.location->fail({2, "the location service failed"});
        QCOMPARE(monitor.errorMessage(),
                 told + "\n\nThe computer's location is unavailable: the location service failed");
        m.location->fail({1, "access was denied"});  // the latest alert only
        QCOMPARE(monitor.errorMessage(), told + "\n\nThe computer's location is unavailable: access was denied");
        monitor.setErrorMessage(std::nullopt);  // cleared by code, not by the user
        QCOMPARE(monitor.errorMessage(), std::optional(told));

        m.location->fail({2, "the location service failed"});
        QSignalSpy errors(&monitor, &BluetoothTrackerManager::errorMessageChanged);
        monitor.dismissErrorMessage();
        QCOMPARE(errors.count(), 1);
        QVERIFY(!monitor.errorMessage());
        m.location->fail({2, "the location service failed"});
        QCOMPARE(monitor.errorMessage(), "The computer's location is unavailable: the location service failed");
    }

    // The file holds as many devices as it can read back: tracking one more
    // is refused, and the window says why; the file stays readable.
    void trackingOneDeviceMoreThanTheFileKeepsIsRefusedAndSaid() {
        Monitor m;
        std::vector<core::TrackedBluetoothDevice> full;
        for (std::size_t i = 0; i < core::StoreBounds::trackedBluetoothDevicesCap; ++i) {
            core::TrackedBluetoothDevice record;
            record.id = Uuid::random();
            record.name = record.discoveredName = "Tag " + std::to_string(i);
            full.push_back(record);
        }
        QCOMPARE(TrackedDevicesFile(m.file()).save(full), std::nullopt);
        auto& monitor = m.create();
        QCOMPARE(std::size_t(monitor.trackedDevices().size()), full.size());
        monitor.startScanning();
        m.hear(keys, -60, "Keys");
        monitor.track(*m.listed(keys));
        QCOMPARE(monitor.errorMessage(),
                 "Keys is not tracked: 1,000 Bluetooth devices are tracked already, as many as Valdrun "
                 "keeps. Stop tracking one of them to track another.");
        QCOMPARE(std::size_t(monitor.trackedDevices().size()), full.size());

        // One fewer, and it is tracked.
        monitor.dismissErrorMessage();
        monitor.stopTracking(full.front().id);
        monitor.track(*m.listed(keys));
        QVERIFY(!monitor.errorMessage());
        auto& restarted = m.create();
        QVERIFY(!restarted.errorMessage());
        QCOMPARE(std::size_t(restarted.trackedDevices().size()), full.size());
        QVERIFY(std::any_of(restarted.trackedDevices().begin(), restarted.trackedDevices().end(),
                            [](const auto& record) { return record.id == keys; }));
    }

    // A name, typed or discovered, is kept within the 248 bytes a Bluetooth
    // name can have, cut between two characters: forty-two devices renamed
    // to names as long as a text field takes still save, and read back.
    void namesAreKeptWithinABluetoothNamesLength() {
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        // "xx€€€…", each "€" three bytes of UTF-8: forty-two such names
        // took more than the file's 4 MB.
        const QString longName = QString(2, u'x') + QString(32'765, QChar(0x20ac));
        std::vector<Uuid> ids;
        for (int i = 0; i < 42; ++i) {
            ids.push_back(Uuid::random());
            m.hear(ids.back(), -60, i == 0 ? longName : QString("Tag %1").arg(i));
            monitor.track(*m.listed(ids.back()));
        }
        for (const auto& id : ids) monitor.renameTrackedDevice(id, longName);
        QVERIFY2(!monitor.errorMessage(), qPrintable(monitor.errorMessage().value_or(QString())));
        const auto& restarted = m.create().trackedDevices();
        QCOMPARE(restarted.size(), 42);
        for (const auto& record : restarted) {
            QCOMPARE(record.name.size(), std::size_t(248));  // "xx" and 82 whole "€"
            QVERIFY(QString::fromStdString(record.name).endsWith(QChar(0x20ac)));
        }
        const auto first =
            std::find_if(restarted.begin(), restarted.end(), [&](const auto& r) { return r.id == ids[0]; });
        QCOMPARE(first->discoveredName.size(), std::size_t(248));
    }

    void aFailingSaveIsReportedOnceAndRetriedEveryFiveSeconds() {
        Monitor m;
        // A plain file where the folder should be: the folder cannot be made.
        core::AtomicFile::write(m.folder(), "in the way");
        auto& monitor = m.create();
        QSignalSpy errors(&monitor, &BluetoothTrackerManager::errorMessageChanged);
        monitor.startScanning();
        m.hear(keys, -60);
        monitor.track(*m.listed(keys));
        QCOMPARE(errors.count(), 1);
        QVERIFY(monitor.errorMessage()->startsWith("Could not save the tracked Bluetooth devices: "));
        monitor.dismissErrorMessage();  // the user dismissed it

        for (int i = 0; i < 10; ++i) {
            m.clock.advanceSeconds(2);
            m.hear(keys, -60);
        }
        QCOMPARE(errors.count(), 2);  // only the dismissal
        QVERIFY(!monitor.errorMessage());

        // Tries came at +5, +10, +15 and +20 s. The obstacle goes; the next
        // try waits until 5 s after the last failed one.
        fs::remove(m.folder());
        m.clock.advanceSeconds(2);
        m.hear(keys, -60);
        QVERIFY(!fs::exists(m.file()));
        m.clock.advanceSeconds(2);
        m.hear(keys, -60);
        QVERIFY(!fs::exists(m.file()));
        m.clock.advanceSeconds(1);
        QVERIFY(fs::exists(m.file()));
        QCOMPARE(errors.count(), 2);

        // After a success, a new failure is shown again.
        fs::remove(m.file());
        fs::create_directory(m.file());
        monitor.renameTrackedDevice(keys, "Bag");
        QCOMPARE(errors.count(), 3);
        QVERIFY(monitor.errorMessage());
    }

    void everyFailedSaveTheUserAsksForIsReported() {
        Monitor m;
        core::AtomicFile::write(m.folder(), "in the way");
        auto& monitor = m.create();
        monitor.startScanning();
        m.hear(keys, -60, "Keys");
        m.hear(bike, -60, "Bike");
        monitor.track(*m.listed(keys));
        m.clock.advanceSeconds(6);
        m.hear(keys, -60, "Keys");  // a quiet retry from discovery, failing too

        const std::vector<std::pair<const char*, std::function<void()>>> actions{
            {"track", [&] { monitor.track(*m.listed(bike)); }},
            {"rename", [&] { monitor.renameTrackedDevice(keys, "Bag"); }},
            {"alert on", [&] { monitor.setLossAlert(true, keys); }},
            {"alert off", [&] { monitor.setLossAlert(false, keys); }},
            {"delay", [&] { monitor.setLossAlertDelay(60, keys); }},
            {"stop tracking", [&] { monitor.stopTracking(bike); }},
        };
        for (const auto& [name, action] : actions) {
            monitor.dismissErrorMessage();  // the user dismissed the last one
            action();
            QVERIFY2(monitor.errorMessage() &&
                         monitor.errorMessage()->startsWith("Could not save the tracked Bluetooth devices: "),
                     name);
        }

        // Discovery's retries, due every 5 s, still stay quiet.
        monitor.dismissErrorMessage();
        m.clock.advanceSeconds(6);
        m.hear(keys, -60, "Keys");
        QVERIFY(!monitor.errorMessage());
    }

    // Tracked at t, heard again at t + 2.5 s with another strength and
    // somewhere else, then carried away: discovery may not write before
    // t + 5 s, and the sighting held back until then is written once the wait
    // is over, or when the program quits before that. A restart reads it back.
    void aHeldBackSightingIsWritten_data() {
        QTest::addColumn<bool>("quits");
        QTest::newRow("once 5 s have passed") << false;
        QTest::newRow("when the program quits 1 s later") << true;
    }
    void aHeldBackSightingIsWritten() {
        QFETCH(bool, quits);
        Monitor m;
        auto& monitor = m.create();
        m.location->deliver({{52.52, 13.40, 50.0, m.clock.now()}});
        monitor.startScanning();
        m.hear(keys, -60);
        monitor.track(*m.listed(keys));
        QCOMPARE(m.stored(keys).lastRSSI, -60);

        m.clock.advanceSeconds(2.5);
        m.location->deliver({{48.85, 2.35, 50.0, m.clock.now()}});
        const int timers = m.clock.activeTimerCount();
        m.hear(keys, -75);
        QCOMPARE(m.clock.activeTimerCount(), timers + 1);  // one wait, armed once
        const Instant heardAt = m.clock.now();
        const auto shown = monitor.trackedDevices()[0];
        QCOMPARE(shown.lastSeen, heardAt);
        QCOMPARE(shown.lastRSSI, -75);
        QCOMPARE(m.stored(keys).lastRSSI, -60);  // not yet: 5 s have not passed

        if (quits) {
            m.clock.advanceSeconds(1);
            QCOMPARE(m.stored(keys).lastRSSI, -60);
            m.manager.reset();
        } else {
            m.clock.advanceSeconds(2.4);
            QCOMPARE(m.stored(keys).lastRSSI, -60);
            m.clock.advanceSeconds(0.1);  // t + 5 s, and nothing heard since
            QCOMPARE(m.clock.activeTimerCount(), timers);  // nothing more to wait for
        }
        const auto written = m.stored(keys);
        QCOMPARE(written.lastSeen, heardAt);
        QCOMPARE(written.lastRSSI, -75);
        QCOMPARE(written.latitude, std::optional(48.85));
        QCOMPARE(written.longitude, std::optional(2.35));
        QCOMPARE(m.create().trackedDevices(), QList{shown});
    }

    // A burst of advertisements of two tracked devices: discovery writes the
    // file 5 s after the last write and no sooner. A save the user asks for
    // writes at once and takes the held-back sightings with it, so the next
    // write from discovery comes 5 s after that one.
    void discoveryWritesAtMostEveryFiveSecondsAndAUserSaveTakesWhatIsHeldBack() {
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        m.hear(keys, -60, "Keys");
        m.hear(bike, -60, "Bike");
        monitor.track(*m.listed(keys));
        monitor.track(*m.listed(bike));
        FileActivity file(m.file());

        std::vector<double> writtenAt;  // seconds after tracking
        for (int step = 1; step <= 60; ++step) {
            m.clock.advanceSeconds(0.5);
            const double at = step * 0.5;
            m.hear(keys, -60 - step, "Keys");  // each device is processed every 2 s
            m.hear(bike, -60 - step, "Bike");
            if (at == 12.5) {
                monitor.renameTrackedDevice(keys, "House keys");
                const auto written = m.stored(keys);
                QCOMPARE(written.name, "House keys");
                QCOMPARE(written.lastRSSI, -60 - 24);  // heard at 12 s, held back
            }
            for (int n = int(writtenAt.size()); n < file.writes(); ++n) writtenAt.push_back(at);
        }
        QCOMPARE(writtenAt, (std::vector<double>{5, 10, 12.5, 17.5, 22.5, 27.5}));

        // Heard last at 30 s, held back; the user's save takes it, and
        // nothing is left for discovery to write.
        monitor.renameTrackedDevice(bike, "Red bike");
        QCOMPARE(file.writes(), 7);
        QCOMPARE(m.stored(bike).lastRSSI, -60 - 60);
        m.clock.advanceSeconds(10);
        QCOMPARE(file.writes(), 7);
    }

    // The disk fails while discovery holds a sighting back: the tries come
    // 5 s apart, however many advertisements arrive, and the failure is told
    // once. When the disk works again, the next try writes the sighting, with
    // no advertisement needed to bring it about.
    void aFailingDiskCostsOneTryPerFiveSecondsAndOneAlert() {
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        m.hear(keys, -60, "Keys");
        m.hear(bike, -60, "Bike");
        monitor.track(*m.listed(keys));
        monitor.track(*m.listed(bike));
        FileActivity file(m.file());
        QSignalSpy errors(&monitor, &BluetoothTrackerManager::errorMessageChanged);
        // A folder in the file's place: every save fails.
        fs::remove(m.file());
        fs::create_directory(m.file());

        std::vector<double> triedAt;  // seconds after tracking
        for (int step = 1; step <= 60; ++step) {
            m.clock.advanceSeconds(0.5);
            m.hear(keys, -60 - step, "Keys");
            m.hear(bike, -60 - step, "Bike");
            for (int n = int(triedAt.size()); n < file.tries(); ++n) triedAt.push_back(step * 0.5);
        }
        QCOMPARE(triedAt, (std::vector<double>{5, 10, 15, 20, 25, 30}));
        QCOMPARE(errors.count(), 1);
        QVERIFY(monitor.errorMessage()->startsWith("Could not save the tracked Bluetooth devices: "));

        // Heard last at 30 s; the disk works again; nothing more is heard.
        fs::remove(m.file());
        m.clock.advanceSeconds(4.9);
        QVERIFY(!fs::exists(m.file()));
        m.clock.advanceSeconds(0.1);
        QCOMPARE(m.stored(keys).lastRSSI, -60 - 60);
        QCOMPARE(m.stored(bike).lastRSSI, -60 - 60);
        QCOMPARE(errors.count(), 1);
    }

    // Heard while the disk fails, then carried away: nothing is heard again,
    // so only the timer brings the next try about, 5 s after the end of the
    // failed one, however long that took. The event loop runs between two
    // tries (here: each step of the clock makes one at most). Once the disk
    // works, the sighting is written and nothing is left to wait for.
    void aSightingHeldBackOnAFailingDiskIsRetriedByTheTimerAlone_data() {
        QTest::addColumn<double>("tryTakes");  // seconds
        QTest::addColumn<std::vector<double>>("triedAt");  // seconds after tracking
        QTest::newRow("failing at once") << 0.0 << std::vector<double>{5, 10, 15, 20};
        QTest::newRow("failing after a 6 s time-out") << 6.0 << std::vector<double>{5, 16, 27, 38};
    }
    void aSightingHeldBackOnAFailingDiskIsRetriedByTheTimerAlone() {
        QFETCH(double, tryTakes);
        QFETCH(std::vector<double>, triedAt);
        Monitor m;
        auto store = std::make_unique<FailingDisk>(m.file(), m.clock);
        auto& disk = *store;
        auto& monitor = m.create(CentralState::poweredOn, nullptr, std::move(store));
        monitor.startScanning();
        m.hear(keys, -60);
        monitor.track(*m.listed(keys));
        const Uptime trackedAt = m.clock.uptime();
        disk.triesBegan.clear();
        QSignalSpy errors(&monitor, &BluetoothTrackerManager::errorMessageChanged);
        const int timers = m.clock.activeTimerCount();

        disk.failuresLeft = 3;
        disk.duration = std::chrono::milliseconds(std::lround(tryTakes * 1000));
        m.clock.advanceSeconds(2.5);
        m.hear(keys, -75);  // held back; then carried away
        for (int step = 0; step < 100 && disk.triesBegan.size() < triedAt.size(); ++step) {
            const auto before = disk.triesBegan.size();
            m.clock.advanceSeconds(0.5);
            QVERIFY2(disk.triesBegan.size() - before <= 1, "Two tries without the event loop between them.");
        }
        std::vector<double> seen;
        for (const auto began : disk.triesBegan)
            seen.push_back(std::chrono::duration<double>(began - trackedAt).count());
        QCOMPARE(seen, triedAt);
        QCOMPARE(m.stored(keys).lastRSSI, -75);
        QCOMPARE(errors.count(), 1);  // the first failure, told once
        QCOMPARE(m.clock.activeTimerCount(), timers);
        m.clock.advanceSeconds(10);
        QCOMPARE(disk.triesBegan.size(), triedAt.size());
    }

    // A held-back sighting that cannot be written at quit: only standard
    // error is left to tell, and a failure the window told already is not
    // told again.
    void aSightingThatCannotBeWrittenAtQuitIsToldOnStandardError_data() {
        QTest::addColumn<bool>("toldBefore");
        QTest::newRow("the first failure") << false;
        QTest::newRow("told in the window before") << true;
    }
    void aSightingThatCannotBeWrittenAtQuitIsToldOnStandardError() {
        QFETCH(bool, toldBefore);
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        m.hear(keys, -60);
        monitor.track(*m.listed(keys));
        fs::remove(m.file());
        fs::create_directory(m.file());
        if (toldBefore) {
            m.clock.advanceSeconds(6);
            m.hear(keys, -65);  // discovery's try fails, and says so
            QVERIFY(monitor.errorMessage());
        }
        m.clock.advanceSeconds(2.5);
        m.hear(keys, -70);  // held back
        m.clock.advanceSeconds(1);
        const QRegularExpression told("^Could not save the tracked Bluetooth devices: ");
        if (toldBefore) {
            QTest::failOnWarning(told);
        } else {
            QTest::ignoreMessage(QtWarningMsg, told);
        }
        m.manager.reset();
    }

    void locationIsAskedForWhenDevicesAreTrackedAndAtMostEveryFiveMinutes() {
        Monitor m;
        auto& monitor = m.create();
        QCOMPARE(m.location->authorizationRequests, 0);  // nothing tracked yet
        monitor.startScanning();
        m.hear(keys, -60);
        monitor.track(*m.listed(keys));
        QCOMPARE(m.location->authorizationRequests, 1);

        m.authorization = LocationAuthorization::authorizedAlways;
        m.create().startScanning();
        QCOMPARE(m.location->locationRequests, 1);  // at start, with tracked devices
        for (int i = 0; i < 10; ++i) {
            m.clock.advanceSeconds(29);
            m.hear(keys, -60);
        }
        QCOMPARE(m.location->locationRequests, 1);
        m.clock.advanceSeconds(10);  // 300 s since the request
        m.hear(keys, -60);
        QCOMPARE(m.location->locationRequests, 2);

        m.location->fail({0, "nothing yet"});
        QVERIFY(!m.manager->errorMessage());
        m.location->fail({2, "the location service failed"});
        QCOMPARE(m.manager->errorMessage(), "The computer's location is unavailable: the location service failed");
    }

    void aFixYoungerThanFiveMinutesIsStored_data() {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<bool>("stored");
        QTest::newRow("299 s") << 299 << 50.0 << true;
        QTest::newRow("300 s") << 300 << 50.0 << false;
        QTest::newRow("invalid fix") << 0 << -1.0 << false;
    }
    void aFixYoungerThanFiveMinutesIsStored() {
        QFETCH(int, ageSeconds);
        QFETCH(double, accuracy);
        QFETCH(bool, stored);
        Monitor m;
        m.authorization = LocationAuthorization::authorizedAlways;
        auto& monitor = m.create();
        m.location->deliver({{52.52, 13.40, accuracy, m.clock.now() - std::chrono::seconds(ageSeconds)}});
        monitor.startScanning();
        m.hear(keys, -60);
        monitor.track(*m.listed(keys));
        const auto& record = monitor.trackedDevices()[0];
        QCOMPARE(record.latitude.has_value(), stored);
        QCOMPARE(record.longitude.has_value(), stored);
        if (stored) QCOMPARE(*record.latitude, 52.52);
    }

    void iMessageStatusAtStart_data() {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("status");
        QTest::newRow("nothing set") << QString() << false << "Not configured";
        QTest::newRow("blank recipient") << " \n " << true << "Not configured";
        QTest::newRow("on") << "bob@example.com" << true << "Enabled";
        QTest::newRow("off") << "bob@example.com" << false << "Ready, but off";
    }
    void iMessageStatusAtStart() {
        QFETCH(QString, recipient);
        QFETCH(bool, enabled);
        QFETCH(QString, status);
        Monitor m;
        if (!recipient.isNull()) {
            m.settings.setValue("bluetoothLossIMessageRecipient", recipient);
            m.settings.setValue("bluetoothLossIMessageEnabled", enabled);
        }
        auto& monitor = m.create();
        QCOMPARE(monitor.iMessageStatus(), status);

        // Changing the settings leaves the status until it is asked for.
        monitor.setIMessageAlertsEnabled(!enabled);
        monitor.setIMessageRecipient("alice@example.com");
        QCOMPARE(monitor.iMessageStatus(), status);
        monitor.updateIMessageStatus();
        QCOMPARE(monitor.iMessageStatus(), enabled ? "Ready, but off" : "Enabled");
    }

    void iMessageSettingsAreKeptAsTyped_data() {
        QTest::addColumn<QString>("recipient");
        QTest::newRow("spaces around") << "  bob@example.com \n";
        QTest::newRow("comma and quotes") << "Bob, \"B\" <bob@example.com>";
        QTest::newRow("leading at sign") << "@bob";
        QTest::newRow("looks like a number") << "0049170123";
    }
    void iMessageSettingsAreKeptAsTyped() {
        QFETCH(QString, recipient);
        Monitor m;
        auto& monitor = m.create();
        monitor.setIMessageRecipient(recipient);
        monitor.setIMessageAlertsEnabled(true);
        m.settings.sync();

        // Read back by a fresh store from the file, as after a restart.
        QSettings reread(m.dir.filePath("settings.ini"), QSettings::IniFormat);
        QCOMPARE(reread.value("bluetoothLossIMessageRecipient").toString(), recipient);
        auto& restarted = m.create();
        QCOMPARE(restarted.iMessageRecipient(), recipient);
        QVERIFY(restarted.iMessageAlertsEnabled());
        QCOMPARE(restarted.iMessageStatus(), "Enabled");
    }

    void testMessageIsSentWhetherOrNotAlertsAreOn() {
        Monitor m;
        auto& monitor = m.create();
        monitor.setIMessageRecipient("bob@example.com");
        monitor.sendTestIMessage();
        QCOMPARE(monitor.iMessageStatus(), "Test message sent");
        QCOMPARE(m.messages->scripts.size(), 1);
        QVERIFY(m.messages->scripts[0].contains(
            "send \"Valdrun test alert. Messages delivery is working on this computer.\" to targetRecipient"));
        QVERIFY(!monitor.errorMessage());

        m.messages->outcome = ScriptRunOutcome::cannotCreate();
        monitor.sendTestIMessage();
        QCOMPARE(monitor.iMessageStatus(), "Could not send");
        QCOMPARE(monitor.errorMessage(), "Messages could not send the alert: The automation script could not be created.");
    }

    // "Send Test Alert" where osascript is missing, as on Linux.
    void testMessageWithoutMessagesSaysItNeedsMacOS() {
        QTemporaryDir emptyPath;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyPath.path().toUtf8());
        auto runner = std::make_unique<OsascriptRunner>();
        qputenv("PATH", path);
        Monitor m;
        auto& monitor = m.create(CentralState::poweredOn, std::move(runner));
        monitor.setIMessageRecipient("bob@example.com");
        monitor.sendTestIMessage();
        QCOMPARE(monitor.iMessageStatus(), "Could not send");
        QCOMPARE(monitor.errorMessage(), "Delivery through Messages needs macOS.");
    }

    void lossAndReturnAreSentOnceEach() {
        Monitor m;
        m.settings.setValue("bluetoothLossIMessageEnabled", true);
        m.settings.setValue("bluetoothLossIMessageRecipient", "bob@example.com");
        auto& monitor = m.create();
        m.trackWithAlert(bike, "Bike");
        m.clock.advanceSeconds(30);
        QCOMPARE(m.messages->scripts.size(), 1);
        QVERIFY(m.messages->scripts[0].contains(
            "send \"Valdrun alert: Bike is no longer nearby. No Bluetooth signal has been received for 30 seconds.\""));
        QVERIFY(monitor.iMessageStatus().startsWith("Last alert sent at "));
        // The time of day (22:13 UTC), without a date.
        const QString time = monitor.iMessageStatus().mid(QString("Last alert sent at ").size());
        QVERIFY2(time.contains("10:13") || time.contains("22:13"), qPrintable(time));
        QVERIFY(!time.contains("2023"));

        m.clock.advanceSeconds(60);
        QCOMPARE(m.messages->scripts.size(), 1);
        m.hear(bike, -60, "Bike");
        QCOMPARE(m.messages->scripts.size(), 2);
        QVERIFY(m.messages->scripts[1].contains(
            "send \"Valdrun update: Bike is nearby again. Its Bluetooth signal has returned.\""));
        QVERIFY(monitor.iMessageStatus().startsWith("Last update sent at "));
        QCOMPARE(m.notifier.posted.size(), 2);
    }

    void sentTimesShowHoursAndMinutesInEveryLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("time");
        QTest::newRow("C") << QLocale::c() << "22:13";  // its own short format carries seconds
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "22:13";
    }
    void sentTimesShowHoursAndMinutesInEveryLocale() {
        QFETCH(QLocale, locale);
        QFETCH(QString, time);
        const QLocale before;
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        Monitor m;
        m.settings.setValue("bluetoothLossIMessageEnabled", true);
        m.settings.setValue("bluetoothLossIMessageRecipient", "bob@example.com");
        auto& monitor = m.create();
        m.trackWithAlert(bike, "Bike");
        m.clock.advanceSeconds(30);
        QCOMPARE(monitor.iMessageStatus(), "Last alert sent at " + time);
    }

    void deliveryOffOrFailingLeavesTheNotificationsAlone_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("runnerFails");
        QTest::addColumn<int>("scripts");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("off") << false << "bob" << false << 0 << "Ready, but off" << QString();
        QTest::newRow("Messages fails") << true << "bob" << true << 2 << "Last delivery failed"
                                        << "Messages could not send the alert: Unknown automation error.";
        QTest::newRow("blank recipient") << true << "   " << false << 0 << "Last delivery failed"
                                         << "Enter an iPhone phone number or Apple Account email address first.";
    }
    void deliveryOffOrFailingLeavesTheNotificationsAlone() {
        QFETCH(bool, enabled);
        QFETCH(QString, recipient);
        QFETCH(bool, runnerFails);
        QFETCH(int, scripts);
        QFETCH(QString, status);
        QFETCH(QString, error);
        Monitor m;
        m.settings.setValue("bluetoothLossIMessageEnabled", enabled);
        m.settings.setValue("bluetoothLossIMessageRecipient", recipient);
        auto& monitor = m.create();
        if (runnerFails) m.messages->outcome = ScriptRunOutcome::failure(std::nullopt);
        QSignalSpy errors(&monitor, &BluetoothTrackerManager::errorMessageChanged);
        m.trackWithAlert(bike, "Bike");
        m.clock.advanceSeconds(90);  // one loss, and no second one
        m.hear(bike, -60, "Bike");   // one return
        QCOMPARE(m.notifier.posted.size(), 2);
        QCOMPARE(m.messages->scripts.size(), scripts);
        QCOMPARE(monitor.iMessageStatus(), status);
        QCOMPARE(monitor.errorMessage().value_or(QString()), error);
        QCOMPARE(errors.count(), error.isNull() ? 0 : 2);
    }

    // A name that reads right to left (U+202E turns what follows around)
    // is set apart in the status line, which keeps its own words in order.
    void theStatusLineIsolatesTheDevicesName() {
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        const QString name = QStringLiteral("\u202eRTL");
        const QString isolated = QStringLiteral("\u2068\u202eRTL\u2069");
        const auto id = Uuid::random();
        m.hear(id, -60, name);
        monitor.track(*m.listed(id));
        QCOMPARE(monitor.state(), "Tracking " + isolated);
        monitor.track(*m.listed(id));
        QCOMPARE(monitor.state(), "Already tracking " + isolated);
        monitor.startFinding(id);
        QCOMPARE(monitor.state(), "Finding " + isolated + "…");
    }

    void finderStartsOnlyWithBluetoothOnAndStopsTheScanToo() {
        Monitor m;
        auto& monitor = m.create(CentralState::poweredOff);
        monitor.startFinding(keys);
        QCOMPARE(monitor.state(), "Turn on Bluetooth to configure a tracker");
        QVERIFY(!monitor.isFinding());
        QVERIFY(!monitor.trackedID());

        m.central->setState(CentralState::poweredOn);
        monitor.startScanning();
        m.hear(keys, -60);
        m.clock.advanceSeconds(2);
        m.hear(keys, -61);
        QCOMPARE(m.listed(keys)->sampleCount, 2);
        monitor.startFinding(keys);
        QCOMPARE(monitor.state(), "Finding Keys…");
        QCOMPARE(m.listed(keys)->sampleCount, 0);
        QCOMPARE(m.listed(keys)->trend, core::BluetoothProximityTrend::acquiring);
        QCOMPARE(monitor.trackedDevice()->id, keys);

        m.hear(keys, -48);
        QCOMPARE(monitor.state(), "Live signal · -48 dBm");
        m.hear(other, -70, "Other");
        QCOMPARE(monitor.state(), "Live signal · -48 dBm");
        m.clock.advanceSeconds(0.5);
        m.hear(keys, -47);  // no throttle in the finder
        QCOMPARE(m.listed(keys)->sampleCount, 2);

        monitor.startFinding(bike);
        QCOMPARE(monitor.state(), "Finding device…");
        QVERIFY(!monitor.trackedDevice());

        monitor.stopFinding();
        QVERIFY(!monitor.isFinding());
        QVERIFY(!monitor.trackedID());
        QVERIFY(!monitor.isScanning());
        QCOMPARE(monitor.state(), "Choose a Bluetooth device");
        QCOMPARE(m.clock.activeTimerCount(), 0);
        m.central->setState(CentralState::poweredOff);
        m.central->setState(CentralState::poweredOn);
        QVERIFY(!monitor.isScanning());  // the scan request ended with the finder
    }

    void finderSoundPacing_data() {
        QTest::addColumn<int>("rssi");
        QTest::addColumn<int>("spacingMs");  // 0: no sound
        QTest::newRow("very close") << -45 << 500;
        QTest::newRow("nearby") << -60 << 750;
        QTest::newRow("farther away") << -70 << 1250;
        QTest::newRow("weak") << -85 << 0;
    }
    void finderSoundPacing() {
        QFETCH(int, rssi);
        QFETCH(int, spacingMs);
        Monitor m;
        auto& monitor = m.create();
        monitor.startScanning();
        monitor.startFinding(keys);
        m.hear(keys, rssi);
        const Instant heard = m.clock.now();
        m.clock.advanceSeconds(3);
        QVERIFY(m.sound->playedAt.empty());  // sound still off
        monitor.setFinderSoundEnabled(true);
        m.clock.advanceSeconds(6);
        const auto& played = m.sound->playedAt;
        if (spacingMs == 0) {
            QVERIFY(played.empty());
            return;
        }
        QVERIFY(played.size() >= 2);
        QCOMPARE(played.front(), heard + 3250ms);  // the first tick after switching on
        for (size_t i = 1; i < played.size(); ++i)
            QCOMPARE(played[i] - played[i - 1], std::chrono::milliseconds(spacingMs));
        QVERIFY(played.back() <= heard + 5s);  // silent once the signal is 5 s old
    }
};

QTEST_GUILESS_MAIN(BluetoothTrackerManagerTests)
#include "BluetoothTrackerManagerTests.moc"
