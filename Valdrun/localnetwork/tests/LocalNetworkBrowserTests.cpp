// The local-network monitor's logic against a driven Bonjour layer, a manual
// clock and a recording notifier, with a real devices file in a temporary folder.

#include "Valdrun/localnetwork/LocalNetworkAlerts.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"

#include "Valdrun/tests/doubles/FakeBonjourBrowsing.h"
#include "Valdrun/tests/doubles/ManualClock.h"
#include "Valdrun/tests/doubles/RecordingNotifier.h"
#include "Valdrun/tests/doubles/StoreFileBeyondItsBound.h"
#include "Valdrun/tests/doubles/UnreadableStoreFile.h"

#include "core/AtomicFile.h"
#include "core/StoreBounds.h"
#include "jsonwire/JsonWire.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <unicode/locid.h>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>

using namespace std::chrono_literals;
using valdrun::BonjourBrowserState;
using valdrun::BonjourError;
using valdrun::BonjourService;
using valdrun::LocalNetworkBrowser;
using valdrun::Notification;
using valdrun::core::LocalNetworkDevice;
using valdrun::testing::FakeBonjourBrowsing;
using valdrun::testing::ManualClock;
using valdrun::testing::RecordingNotifier;
using valdrun::testing::StoreFileBeyondItsBound;
using valdrun::testing::UnreadableStoreFile;
namespace fs = std::filesystem;

namespace {

const QString airplay = "_airplay._tcp";
const QString raop = "_raop._tcp";
const QString ssh = "_ssh._tcp";
const QString ipp = "_ipp._tcp";

BonjourService service(const QString& name, const QString& type, const QString& interfaceName = "en0",
                       const QString& domain = "local.") {
    return {name, type, domain, interfaceName};
}

std::string readFile(const fs::path& path) { return valdrun::core::AtomicFile::read(path).value_or("<absent>"); }

void writeFile(const fs::path& path, const std::string& text) { valdrun::core::AtomicFile::write(path, text); }

// One monitor with everything it talks to.
struct Rig {
    explicit Rig(fs::path file) : file(std::move(file)) { make(); }

    void make() {
        browser.reset();
        browser = std::make_unique<LocalNetworkBrowser>(bonjour, clock, notifier, file);
    }
    void report(const QString& type, const QList<BonjourService>& results) {
        auto* fake = bonjour.browser(type);
        QVERIFY2(fake, qPrintable("no browser for " + type));
        fake->report(results);
    }
    void reportState(const QString& type, const BonjourBrowserState& state) { bonjour.browser(type)->reportState(state); }

    const LocalNetworkDevice& device(const std::string& name) const {
        for (const auto& d : browser->devices()) {
            if (d.name == name) return d;
        }
        qFatal("no device named %s", name.c_str());
    }
    QString id(const std::string& name) const { return QString::fromStdString(device(name).id); }
    QString status(const std::string& name) const { return browser->monitoringStatus(device(name)); }
    // "name" for an online device, "(name)" for one that is not.
    QStringList list() const {
        QStringList names;
        for (const auto& d : browser->devices()) {
            const auto name = QString::fromStdString(d.name);
            names << (d.isOnline ? name : "(" + name + ")");
        }
        return names;
    }
    QStringList postedIdentifiers() const {
        QStringList ids;
        for (const auto& n : notifier.posted) ids << n.identifier;
        return ids;
    }
    // Tracks the device with its departure alert on and the given delay.
    void arm(const std::string& name, double delay = 600) {
        browser->setLossAlert(true, id(name));
        browser->setLossAlertDelay(delay, id(name));
    }

    fs::path file;
    ManualClock clock;
    RecordingNotifier notifier;
    FakeBonjourBrowsing bonjour;
    std::unique_ptr<LocalNetworkBrowser> browser;
};

// An interface whose name is control characters, each written in the file
// as a six-byte escape: long records from few devices.
QString interfaceName(int i) { return QString(20, QChar(1)) + QString::number(10 + i); }

// Device `i`, seen `i` hours after a year before `now`, of every type
// browsed and `interfaces` interfaces named as above.
LocalNetworkDevice longRecordDevice(std::size_t i, int interfaces, std::chrono::system_clock::time_point now) {
    LocalNetworkDevice device;
    device.name = "Device " + std::to_string(i);
    device.domain = "local.";
    device.id = LocalNetworkDevice::identifier(device.name, device.domain);
    for (const auto& type : LocalNetworkBrowser::serviceTypes()) device.serviceTypes.push_back(type.toStdString());
    for (int k = 0; k < interfaces; ++k) device.interfaceNames.push_back(interfaceName(k).toStdString());
    device.lastSeen = now - std::chrono::hours(24 * 365) + std::chrono::hours(i);
    return device;
}

// Devices made by `make(0)`, `make(1)`, … as long as the list's file holds
// them all.
template <class Make>
std::vector<LocalNetworkDevice> asManyAsTheFileHolds(Make make) {
    const std::size_t room = valdrun::core::StoreBounds::localNetworkDevices.maximumBytes();
    std::vector<LocalNetworkDevice> devices;
    for (std::size_t i = 0, bytes = 1;; ++i) {  // the brackets, less the first comma
        auto device = make(i);
        const std::size_t size = jsonwire::encodeLine(device.toJson())->size() + 1;
        if (bytes + size > room) return devices;
        bytes += size;
        devices.push_back(std::move(device));
    }
}

}  // namespace

class LocalNetworkBrowserTests : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Rig> rig_;

    fs::path devicesFile() const { return fs::path(dir_.path().toStdString()) / "Valdrun" / "local-network-devices.json"; }

private slots:
    // Names sort in the locale's order; fix it.
    void initTestCase() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale::getUS(), status);
        QVERIFY(U_SUCCESS(status));
    }

    void init() {
        QVERIFY(dir_.isValid());
        fs::remove_all(fs::path(dir_.path().toStdString()) / "Valdrun");
        rig_ = std::make_unique<Rig>(devicesFile());
    }
    void cleanup() { rig_.reset(); }

    void startRunsOneBrowserPerTypeOnlyOnceAndStopEndsTheScan() {
        auto& r = *rig_;
        QCOMPARE(r.browser->state(), "Local Network is ready");
        r.browser->setErrorMessage("old problem");
        r.browser->start();
        QCOMPARE(r.bonjour.madeTypes, LocalNetworkBrowser::serviceTypes());
        QCOMPARE(r.bonjour.madeTypes.size(), 15);
        QCOMPARE(r.bonjour.madeTypes.first(), "_workstation._tcp");
        QCOMPARE(r.bonjour.madeTypes.last(), "_spotify-connect._tcp");
        QVERIFY(r.bonjour.browser(ipp)->started);
        QVERIFY(r.browser->isScanning());
        QCOMPARE(r.browser->state(), "Looking for devices…");
        QCOMPARE(r.browser->errorMessage(), QString());
        QCOMPARE(r.clock.activeTimerCount(), 1);

        QSignalSpy stateSpy(r.browser.get(), &LocalNetworkBrowser::stateChanged);
        r.browser->start();
        QCOMPARE(r.bonjour.madeTypes.size(), 15);
        QCOMPARE(r.clock.activeTimerCount(), 1);
        QCOMPARE(stateSpy.count(), 0);

        r.report(ssh, {service("Desk", ssh)});
        QCOMPARE(r.list(), QStringList{"Desk"});
        fs::remove(r.file);
        stateSpy.clear();
        // Reports already under way when the scan stops change nothing.
        const auto lateResults = r.bonjour.browser(ssh)->onResultsChanged;
        const auto lateState = r.bonjour.browser(ssh)->onStateChanged;
        r.browser->stop();
        lateResults({service("Desk", ssh), service("Attic", ssh)});
        lateState({BonjourBrowserState::Phase::failed, BonjourError{BonjourError::Kind::other, -1, "Failure"}});
        QCOMPARE(r.bonjour.liveBrowserCount(), 0);
        QCOMPARE(r.clock.activeTimerCount(), 0);
        QVERIFY(!r.browser->isScanning());
        QCOMPARE(r.list(), QStringList{"(Desk)"});
        QCOMPARE(r.browser->state(), "Scan stopped");
        QVERIFY(!fs::exists(r.file));  // stopping does not save
        QCOMPARE(r.browser->errorMessage(), QString());
        // Every assignment notifies, also of an unchanged text.
        r.browser->stop();
        QCOMPARE(stateSpy.count(), 2);

        r.browser->forget(r.id("Desk"));
        r.browser->stop();
        QCOMPARE(r.browser->state(), "Local Network is ready");
    }

    void servicesOfOneDeviceMergeIntoOneRecordThatStaysOnlineWhileAnyIsLive() {
        auto& r = *rig_;
        r.browser->start();
        r.report(airplay, {service("Living Room", airplay), service("Living Room", airplay, "en1"),
                           service("Café", airplay)});
        r.report(raop, {service("LIVING ROOM", raop), service("CAFE", raop),
                        service("Living Room", raop, "en0", "other.local.")});

        QCOMPARE(r.list(), (QStringList{"Café", "Living Room", "Living Room"}));
        const auto& room = r.browser->devices()[1];
        QCOMPARE(room.id, "living room|local.");
        QCOMPARE(room.domain, "local.");  // the name and domain first seen
        QCOMPARE(room.serviceTypes, (std::vector<std::string>{"_airplay._tcp", "_raop._tcp"}));
        QCOMPARE(room.interfaceNames, (std::vector<std::string>{"en0", "en1"}));
        QCOMPARE(r.browser->devices()[2].domain, "other.local.");
        QCOMPARE(r.browser->state(), "3 devices available");

        // One type's empty report leaves the devices the other type still sees.
        r.report(airplay, {});
        QCOMPARE(r.list(), (QStringList{"Café", "Living Room", "Living Room"}));
        r.report(raop, {service("Living Room", raop, "en0", "other.local.")});
        QCOMPARE(r.list(), (QStringList{"Living Room", "(Café)", "(Living Room)"}));
        QCOMPARE(r.browser->state(), "1 devices available");
        r.report(raop, {});
        QCOMPARE(r.browser->state(), "Listening for Bonjour services…");
        QCOMPARE(r.browser->devices().size(), 3u);  // never removed by a report
    }

    void listShowsOnlineDevicesFirstThenNamesInLocalizedOrder() {
        auto& r = *rig_;
        r.browser->start();
        r.report(ssh, {service("printer 10", ssh), service("Zeta", ssh), service("alpha", ssh)});
        r.report(ipp, {service("Printer 2", ipp)});
        QCOMPARE(r.list(), (QStringList{"alpha", "Printer 2", "printer 10", "Zeta"}));

        r.report(ssh, {service("Zeta", ssh)});
        QCOMPARE(r.list(), (QStringList{"Printer 2", "Zeta", "(alpha)", "(printer 10)"}));

        // A restart shows the file's order, everything offline, until a report sorts.
        r.make();
        QCOMPARE(r.list(), (QStringList{"(Printer 2)", "(Zeta)", "(alpha)", "(printer 10)"}));
    }

    void devicesFileKeepsEveryDeviceNotOnlineInListOrder() {
        auto& r = *rig_;
        r.browser->start();
        r.clock.advance(2500ms);
        r.report(ssh, {service("Desk", ssh), service("Attic/Lab", ssh, "")});
        r.browser->track(r.id("Desk"));

        const auto json = jsonwire::parse(readFile(r.file));
        QVERIFY(json.is_array());
        QCOMPARE(json.size(), 2u);
        QCOMPARE(json[0]["name"].get<std::string>(), "Attic/Lab");
        QCOMPARE(json[0]["interfaceNames"].size(), 0u);  // the result named no interface
        QCOMPARE(json[1]["isTracked"].get<bool>(), true);
        for (const auto& record : json) QCOMPARE(record["isOnline"].get<bool>(), false);
        const double expectedLastSeen = jsonwire::secondsSinceReferenceDate(r.clock.now());
        QCOMPARE(json[1]["lastSeen"].get<double>(), expectedLastSeen);

        r.make();
        QCOMPARE(r.list(), (QStringList{"(Attic/Lab)", "(Desk)"}));
        QVERIFY(r.device("Desk").isTracked);
        QCOMPARE(r.device("Desk").lastSeen, r.clock.now());
    }

    void unusableDevicesFileIsMovedAsideAndNeverOverwritten_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("not JSON") << QByteArray("[{\"id\": \"desk|local.\", ");
        QTest::newRow("not an array") << QByteArray(R"({"id": "desk|local.", "name": "Desk", "domain": "local."})");
        QTest::newRow("a record without its id") << QByteArray(R"([{"name": "Desk", "domain": "local."}])");
        QTest::newRow("a field of the wrong type") << QByteArray(
            R"([{"id": "desk|local.", "name": "Desk", "domain": "local.", "isTracked": "yes"}])");
    }
    void unusableDevicesFileIsMovedAsideAndNeverOverwritten() {
        QFETCH(QByteArray, contents);
        rig_.reset();
        writeFile(devicesFile(), contents.toStdString());
        Rig r(devicesFile());
        QVERIFY(r.browser->devices().empty());
        QCOMPARE(r.browser->errorMessage(), QString());

        r.browser->start();
        r.report(ssh, {service("Desk", ssh)});
        QCOMPARE(jsonwire::parse(readFile(r.file)).size(), 1u);
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(r.file.parent_path())) {
            if (entry.path().filename().string().starts_with("local-network-devices.json.unreadable-")) {
                aside.push_back(entry.path());
            }
        }
        QCOMPARE(aside.size(), 1u);
        QCOMPARE(readFile(aside.front()), contents.toStdString());
    }

    // A folder or a FIFO in the file's place is told once, at creation, on
    // standard error and in the alert. A scan that starts clears its own
    // errors but keeps that one until it is dismissed; the reports' saves,
    // which fail on it, stay quiet, and it is left as it is.
    void anUnreadableFileIsToldAtCreationAndLeftAsItIs_data() {
        UnreadableStoreFile::addRows({UnreadableStoreFile::Kind::folder, UnreadableStoreFile::Kind::fifo});
    }
    void anUnreadableFileIsToldAtCreationAndLeftAsItIs() {
        QFETCH(int, kind);
        rig_.reset();
        const UnreadableStoreFile unreadable(devicesFile(), UnreadableStoreFile::Kind(kind));
        const QString told = unreadable.toldAtStart(UnreadableStoreFile::localNetworkArrivals());
        QTest::ignoreMessage(QtWarningMsg, qPrintable(told));
        Rig r(devicesFile());
        QCOMPARE(r.browser->errorMessage(), told);
        r.browser->start();
        r.report(ssh, {service("Desk", ssh)});
        r.report(ssh, {service("Desk", ssh), service("Attic", ssh)});
        QCOMPARE(r.browser->errorMessage(), told);

        r.browser->dismissErrorMessage();  // a later scan starts without it
        r.browser->stop();
        r.browser->start();
        QCOMPARE(r.browser->errorMessage(), QString());
        QVERIFY(unreadable.leftAsItIs());
    }

    // A file beyond the store's bound, whoever left it (a small one of a
    // record too large among them), is kept aside whole and told once,
    // naming the limit it broke and where it went; a scan that starts keeps
    // it on show until it is dismissed. The list begins anew and saves: no
    // alert for the scan's saves nor for the user's changes, and the next
    // start reads it back. It counts as no failure: a report's save that
    // fails after it is told, beside it.
    void aFileBeyondItsBoundIsKeptAsideAndTheListSavesAgain_data() {
        StoreFileBeyondItsBound::addRows(
            {valdrun::core::BoundBreach::records, valdrun::core::BoundBreach::recordValues,
             valdrun::core::BoundBreach::bytes},
            valdrun::core::BoundBreach::recordValues);
    }
    void aFileBeyondItsBoundIsKeptAsideAndTheListSavesAgain() {
        QFETCH(int, breach);
        QFETCH(bool, blockedAtFirstSave);
        rig_.reset();
        LocalNetworkDevice stored;
        stored.id = "stored|local.";
        stored.name = "Stored";
        stored.domain = "local.";
        const StoreFileBeyondItsBound beyond(devicesFile(), valdrun::core::BoundBreach(breach),
                                             valdrun::core::StoreBounds::localNetworkDevices,
                                             jsonwire::encodeLine(stored.toJson()).value());
        QTest::ignoreMessage(QtWarningMsg, beyond.toldPattern());
        QTest::failOnWarning(
            QRegularExpression(QRegularExpression::escape(QString::fromStdString(devicesFile().string()))));
        Rig r(devicesFile());
        QVERIFY(beyond.keptAside());
        const QString told = beyond.told();
        QCOMPARE(r.browser->errorMessage(), told);
        QVERIFY(r.browser->devices().empty());

        r.browser->start();
        QCOMPARE(r.browser->errorMessage(), told);  // kept on show, as the start's notice
        if (blockedAtFirstSave) {
            // A folder in place of the empty list that the start put there.
            fs::remove(devicesFile());
            fs::create_directories(devicesFile() / "inside");
        }
        r.report(ssh, {service("Desk", ssh)});
        const QString shown = r.browser->errorMessage();
        if (blockedAtFirstSave) {
            QVERIFY2(shown.startsWith(told + "\n\nKnown Local Network devices could not be saved: "), qPrintable(shown));
            fs::remove_all(devicesFile());
        } else {
            QCOMPARE(shown, told);
        }
        r.browser->track(r.id("Desk"));  // saved
        QCOMPARE(r.browser->errorMessage(), shown);
        r.browser->dismissErrorMessage();
        QCOMPARE(r.browser->errorMessage(), QString());
        r.make();
        QCOMPARE(r.list(), QStringList{"(Desk)"});
        QVERIFY(r.device("Desk").isTracked);
        QCOMPARE(r.browser->errorMessage(), QString());
    }

    // Creation's notice stays on show beside the alerts that come after it,
    // whatever clears or replaces them (a scan that starts, a later alert),
    // until the user dismisses the alert, which takes both.
    void creationsNoticeStaysBesideLaterAlertsUntilDismissed_data() {
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("unreadable: a FIFO") << false;
        QTest::newRow("kept aside: a record too large") << true;
    }
    void creationsNoticeStaysBesideLaterAlertsUntilDismissed() {
        QFETCH(bool, keptAside);
        rig_.reset();
        std::optional<UnreadableStoreFile> unreadable;
        std::optional<StoreFileBeyondItsBound> beyond;
        if (keptAside) {
            beyond.emplace(devicesFile(), valdrun::core::BoundBreach::recordValues,
                           valdrun::core::StoreBounds::localNetworkDevices, "{}");
            QTest::ignoreMessage(QtWarningMsg, beyond->toldPattern());
        } else {
            unreadable.emplace(devicesFile(), UnreadableStoreFile::Kind::fifo);
        }
        QString told = keptAside ? QString() : unreadable->toldAtStart(UnreadableStoreFile::localNetworkArrivals());
        if (!keptAside) QTest::ignoreMessage(QtWarningMsg, qPrintable(told));
        Rig r(devicesFile());
        if (keptAside) told = beyond->told();
        QCOMPARE(r.browser->errorMessage(), told);

        r.browser->start();
        const BonjourError timeout{BonjourError::Kind::other, -12, "Timeout reached"};
        r.reportState(ipp, {BonjourBrowserState::Phase::failed, timeout});
        QCOMPARE(r.browser->errorMessage(), told + "\n\nBrowsing the Local Network failed: Timeout reached.");
        const BonjourError noDaemon{BonjourError::Kind::daemonNotRunning, -26, "Daemon not running"};
        r.reportState(ssh, {BonjourBrowserState::Phase::waiting, noDaemon});  // the latest alert only
        QCOMPARE(r.browser->errorMessage(), told + "\n\nThe Avahi daemon (avahi-daemon) must be running for Valdrun "
                                                   "to browse the Local Network.");
        r.browser->stop();
        r.browser->start();  // clears the scan's own alerts
        QCOMPARE(r.browser->errorMessage(), told);

        r.reportState(ipp, {BonjourBrowserState::Phase::failed, timeout});
        QSignalSpy errors(r.browser.get(), &LocalNetworkBrowser::errorMessageChanged);
        r.browser->dismissErrorMessage();
        QCOMPARE(errors.count(), 1);
        QCOMPARE(r.browser->errorMessage(), QString());
        r.reportState(ssh, {BonjourBrowserState::Phase::failed, timeout});
        QCOMPARE(r.browser->errorMessage(), "Browsing the Local Network failed: Timeout reached.");
    }

    // A laptop that has joined many networks has seen more devices than the
    // file keeps: the list keeps those seen most recently, and never one the
    // user tracks or set an alert for. The next start reads it back.
    void theListKeepsTheDevicesSeenMostRecentlyAndTheTrackedOnes() {
        rig_.reset();
        constexpr std::size_t cap = valdrun::core::StoreBounds::localNetworkDevicesCap;
        Rig r(devicesFile());
        // The file as a year of networks leaves it: full, oldest first.
        std::vector<LocalNetworkDevice> seen;
        for (std::size_t i = 0; i < cap; ++i) {
            LocalNetworkDevice device;
            device.name = "Device " + std::to_string(i);
            device.domain = "local.";
            device.id = LocalNetworkDevice::identifier(device.name, device.domain);
            device.serviceTypes = {ssh.toStdString()};
            device.lastSeen = r.clock.now() - std::chrono::hours(24 * 365) + std::chrono::hours(i);
            device.isTracked = i == 0 || i == 2;
            device.lossAlertEnabled = i == 2;
            seen.push_back(device);
        }
        QCOMPARE(valdrun::LocalNetworkDevicesFile(r.file).save(seen).failure, std::nullopt);
        r.make();
        QCOMPARE(r.browser->devices().size(), cap);

        r.browser->start();
        r.report(ssh, {service("New Printer", ssh)});
        QCOMPARE(r.browser->errorMessage(), QString());
        const auto has = [&](const std::string& name) {
            const auto& devices = r.browser->devices();
            return std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.name == name; });
        };
        QCOMPARE(r.browser->devices().size(), cap);
        QVERIFY(has("New Printer"));
        QVERIFY(has("Device 0"));  // tracked
        QVERIFY(!has("Device 1"));  // the one seen longest ago
        QVERIFY(has("Device 2"));  // its alert set

        r.browser->stop();
        r.make();
        QCOMPARE(r.browser->errorMessage(), QString());
        QCOMPARE(r.browser->devices().size(), cap);
        QVERIFY(has("New Printer") && has("Device 0") && has("Device 2") && !has("Device 1"));
        QVERIFY(r.device("Device 2").lossAlertEnabled);
    }

    // Devices of long records (every type browsed, 16 interfaces whose names
    // are control characters, each written as a six-byte escape) fill the
    // file's bytes before its count. One more seen: of the devices the user
    // does not track, the one seen longest ago goes, the tracked ones stay,
    // every save works, and the next start shows what the window showed.
    void theListKeepsWhatFitsItsFile() {
        rig_.reset();
        Rig r(devicesFile());
        const auto longDevice = [&](std::size_t i) {
            LocalNetworkDevice device = longRecordDevice(i, 16, r.clock.now());
            device.isTracked = i == 0 || i == 2;
            device.lossAlertEnabled = i == 2;
            return device;
        };
        // As many as the file's bytes hold, as an earlier run left it.
        const std::size_t room = valdrun::core::StoreBounds::localNetworkDevices.maximumBytes();
        const std::vector<LocalNetworkDevice> stored = asManyAsTheFileHolds(longDevice);
        QVERIFY(stored.size() < valdrun::core::StoreBounds::localNetworkDevicesCap);
        QCOMPARE(valdrun::LocalNetworkDevicesFile(r.file).save(stored).failure, std::nullopt);
        r.make();
        QCOMPARE(r.browser->devices().size(), stored.size());

        r.browser->start();
        QList<BonjourService> services;
        for (int k = 0; k < 16; ++k) services << service("New Printer", ssh, interfaceName(k));
        r.report(ssh, services);
        QCOMPARE(r.browser->errorMessage(), QString());
        QVERIFY(fs::file_size(r.file) <= room);
        const auto names = [&] {
            std::set<std::string> shown;
            for (const auto& device : r.browser->devices()) shown.insert(device.name);
            return shown;
        };
        const auto shown = names();
        QCOMPARE(shown.size(), stored.size());
        QVERIFY(shown.contains("New Printer"));
        QVERIFY(shown.contains("Device 0"));   // tracked
        QVERIFY(!shown.contains("Device 1"));  // the one seen longest ago
        QVERIFY(shown.contains("Device 2"));   // its alert set

        r.browser->stop();
        r.make();
        QCOMPARE(r.browser->errorMessage(), QString());
        QCOMPARE(names(), shown);
        QVERIFY(r.device("Device 2").lossAlertEnabled);
    }

    // Devices the user tracks that alone outgrow the file's bytes: each
    // report that lengthens them leaves out the tracked ones seen longest
    // ago, and the alert says how many and why; the others stay, saved.
    void trackedDevicesLeftOutForTheFilesBytesAreTold() {
        rig_.reset();
        Rig r(devicesFile());
        const auto longDevice = [&](std::size_t i) {
            LocalNetworkDevice device = longRecordDevice(i, 15, r.clock.now());
            device.isTracked = true;
            return device;
        };
        // As many tracked devices as the file's bytes hold, one interface
        // short of their cap.
        const std::size_t room = valdrun::core::StoreBounds::localNetworkDevices.maximumBytes();
        const std::vector<LocalNetworkDevice> stored = asManyAsTheFileHolds(longDevice);
        QCOMPARE(valdrun::LocalNetworkDevicesFile(r.file).save(stored).failure, std::nullopt);
        r.make();
        QCOMPARE(r.browser->errorMessage(), QString());

        // Twenty of them seen on one more interface each: more than a
        // record's worth of bytes.
        r.browser->start();
        QList<BonjourService> services;
        for (std::size_t i = stored.size() - 20; i < stored.size(); ++i) {
            services << service(QString::fromStdString(stored[i].name), ssh, interfaceName(15));
        }
        r.report(ssh, services);
        QVERIFY(fs::file_size(r.file) <= room);
        const auto shown = r.browser->devices().size();
        QVERIFY(shown < stored.size());
        const auto leftOut = stored.size() - shown;
        const QString count = leftOut == 1 ? "1 device you track was" : QString::number(leftOut) + " devices you track were";
        QCOMPARE(r.browser->errorMessage(),
                 count + " left out of the Local Network list and are no longer tracked: the list's file holds at "
                         "most 10,240,000 bytes, and the devices you track alone would take more.");
        const auto has = [&](const std::string& name) {
            return std::any_of(r.browser->devices().begin(), r.browser->devices().end(),
                               [&](const auto& device) { return device.name == name; });
        };
        QVERIFY(!has("Device 0"));  // seen longest ago
        QVERIFY(has(stored.back().name));

        r.browser->stop();
        r.make();
        QCOMPARE(r.browser->devices().size(), shown);
    }

    // A host announced on every container or virtual machine bridge it gets
    // keeps the interfaces it was seen on most recently; its record, and
    // the file, stay readable.
    void aDeviceKeepsTheInterfacesItWasSeenOnMostRecently() {
        auto& r = *rig_;
        r.browser->start();
        for (int i = 0; i < 93; ++i) {
            for (const auto& type : LocalNetworkBrowser::serviceTypes()) {
                r.report(type, {service("Build Server", type, QString("veth%1").arg(100 + i))});
            }
        }
        QCOMPARE(r.browser->errorMessage(), QString());
        const auto& device = r.device("Build Server");
        QCOMPARE(device.serviceTypes.size(), std::size_t(15));
        QCOMPARE(device.interfaceNames.size(), LocalNetworkDevice::maximumInterfaceNames);
        QCOMPARE(device.interfaceNames.back(), std::string("veth192"));
        QCOMPARE(device.interfaceNames.front(), std::string("veth177"));
        r.make();
        QCOMPARE(r.device("Build Server").interfaceNames.size(), LocalNetworkDevice::maximumInterfaceNames);
        QCOMPARE(r.browser->errorMessage(), QString());
    }

    void failedSaveIsShownOnceUntilASaveSucceeds() {
        // A regular file where the folder should be: refused even to root.
        const auto blocker = fs::path(dir_.path().toStdString()) / "blocked";
        writeFile(blocker, "not a folder");
        Rig r(blocker / "local-network-devices.json");
        r.browser->start();
        r.report(ssh, {service("Desk", ssh)});
        QVERIFY2(r.browser->errorMessage().startsWith("Known Local Network devices could not be saved: "),
                 qPrintable(r.browser->errorMessage()));
        QCOMPARE(r.list(), QStringList{"Desk"});  // the list still updates

        r.browser->dismissErrorMessage();
        r.report(ssh, {service("Desk", ssh), service("Attic", ssh)});
        QCOMPARE(r.browser->errorMessage(), QString());
        QCOMPARE(r.list(), (QStringList{"Attic", "Desk"}));

        // A change the user makes reports its failed save every time.
        r.browser->track(QString::fromStdString(r.browser->devices().front().id));
        QVERIFY(r.browser->errorMessage().startsWith("Known Local Network devices could not be saved: "));
        r.browser->dismissErrorMessage();

        fs::remove(blocker);
        r.report(ssh, {service("Desk", ssh)});
        QCOMPARE(jsonwire::parse(readFile(r.file)).size(), 2u);
        QCOMPARE(r.browser->errorMessage(), QString());

        fs::remove_all(blocker);
        writeFile(blocker, "not a folder");
        r.report(ssh, {});
        QVERIFY(r.browser->errorMessage().startsWith("Known Local Network devices could not be saved: "));
    }

    void browserStatesSetTheTexts() {
        auto& r = *rig_;
        r.browser->start();
        const BonjourError noDaemon{BonjourError::Kind::daemonNotRunning, -26, "Daemon not running"};
        r.reportState(ipp, {BonjourBrowserState::Phase::waiting, noDaemon});
        QCOMPARE(r.browser->state(), "Waiting for Local Network access");
        QCOMPARE(r.browser->errorMessage(),
                 "The Avahi daemon (avahi-daemon) must be running for Valdrun to browse the Local Network.");

        r.browser->dismissErrorMessage();
        const BonjourError other{BonjourError::Kind::other, -12, "Timeout reached"};
        r.reportState(ipp, {BonjourBrowserState::Phase::waiting, other});
        QCOMPARE(r.browser->errorMessage(), QString());
        r.reportState(ipp, {BonjourBrowserState::Phase::ready, {}});
        QCOMPARE(r.browser->state(), "Waiting for Local Network access");

        r.reportState(ipp, {BonjourBrowserState::Phase::failed, other});
        QCOMPARE(r.browser->state(), "Local Network scan failed");
        // Avahi's phrase, in a sentence for the user.
        QCOMPARE(r.browser->errorMessage(), "Browsing the Local Network failed: Timeout reached.");
        QVERIFY(r.browser->isScanning());
        r.report(ssh, {service("Desk", ssh)});  // the other browsers go on
        QCOMPARE(r.browser->state(), "1 devices available");
    }

    void devicesSeenOnlyThroughAFailedBrowserGoOfflineAndCanDepart() {
        auto& r = *rig_;
        r.browser->start();
        r.report(ipp, {service("Printer", ipp), service("Desk", ipp), service("Attic", ipp)});
        r.report(ssh, {service("Desk", ssh)});
        r.arm("Printer");
        r.arm("Desk");

        r.reportState(ipp, {BonjourBrowserState::Phase::failed, BonjourError{BonjourError::Kind::other, -1, "Failure"}});
        QCOMPARE(r.list(), (QStringList{"(Attic)", "Desk", "(Printer)"}));  // only reports sort
        QCOMPARE(r.status("Printer"), "Offline · waiting for grace period");
        QCOMPARE(r.browser->state(), "Local Network scan failed");
        r.clock.advanceSeconds(605);
        QCOMPARE(r.postedIdentifiers(), QStringList{"local-network-left-printer|local."});
    }

    void scanStoppedWhileAFailureIsReportedStaysStopped() {
        auto& r = *rig_;
        r.browser->start();
        r.report(ipp, {service("Printer", ipp)});
        fs::remove(r.file);
        QObject::connect(r.browser.get(), &LocalNetworkBrowser::stateChanged, r.browser.get(), [&r] {
            if (r.browser->state() == "Local Network scan failed") r.browser->stop();
        });
        r.reportState(ipp, {BonjourBrowserState::Phase::failed, BonjourError{BonjourError::Kind::other, -1, "Failure"}});
        QVERIFY(!r.browser->isScanning());
        QCOMPARE(r.list(), QStringList{"(Printer)"});
        QVERIFY(!fs::exists(r.file));  // nothing more done for the stopped scan
    }

    void armedDeviceDepartsAfterItsDelayOnceAndReturns() {
        auto& r = *rig_;
        r.browser->start();
        r.report(ssh, {service("Desk", ssh)});
        r.arm("Desk");
        QCOMPARE(r.notifier.authorizationRequests, 1);
        QCOMPARE(r.status("Desk"), "Online · alarm armed");
        QSignalSpy monitoring(r.browser.get(), &LocalNetworkBrowser::monitoringChanged);

        r.clock.advanceSeconds(10);  // on a timer tick, so one falls exactly at the delay
        r.report(ssh, {});
        QCOMPARE(r.status("Desk"), "Offline · waiting for grace period");
        r.clock.advance(599'999ms);
        QVERIFY(r.notifier.posted.isEmpty());
        r.clock.advance(1ms);  // absent for exactly the delay
        const Notification departure{"local-network-left-desk|local.", "Device left the network",
                                     "Desk has not been available on the Local Network for 10 minutes."};
        QCOMPARE(r.notifier.posted, QList<Notification>{departure});
        QCOMPARE(r.status("Desk"), "Offline · alert sent");
        QCOMPARE(monitoring.count(), 1);
        r.clock.advanceSeconds(3600);
        r.report(ssh, {});
        QCOMPARE(r.notifier.posted.size(), 1);

        r.report(ssh, {service("Desk", ssh)});
        const Notification back{"local-network-returned-desk|local.", "Device returned to the network",
                                "Desk is available on the Local Network again."};
        QCOMPARE(r.notifier.posted, (QList<Notification>{departure, back}));
        QCOMPARE(r.status("Desk"), "Online · alarm armed");

        // Back before the delay: nothing; the next absence counts from zero.
        r.report(ssh, {});
        r.clock.advanceSeconds(590);
        r.report(ssh, {service("Desk", ssh)});
        r.report(ssh, {});
        r.clock.advanceSeconds(590);
        QCOMPARE(r.notifier.posted.size(), 2);
        r.clock.advanceSeconds(15);
        QCOMPARE(r.postedIdentifiers().last(), "local-network-left-desk|local.");
    }

    void onlyDevicesWithTheirAlertOnAreMonitored() {
        auto& r = *rig_;
        r.browser->start();
        r.report(ssh, {service("Desk", ssh), service("Phone", ssh)});
        r.browser->track(r.id("Desk"));
        r.report(ssh, {service("Phone", ssh)});
        r.clock.advanceSeconds(1000);
        QVERIFY(r.notifier.posted.isEmpty());
        QCOMPARE(r.status("Desk"), "Waiting to see this device online");

        // Tracking saw it online, so switching the alert on while it is away
        // starts counting at the next report.
        r.browser->setLossAlert(true, r.id("Desk"));
        r.report(ssh, {service("Phone", ssh)});
        QCOMPARE(r.status("Desk"), "Offline · waiting for grace period");
        r.clock.advanceSeconds(600);
        QCOMPARE(r.postedIdentifiers(), QStringList{"local-network-left-desk|local."});

        // Switching the alert on also tracks, and asks for permission every time.
        QVERIFY(!r.device("Phone").isTracked);
        r.browser->setLossAlert(true, r.id("Phone"));
        r.browser->setLossAlert(false, r.id("Phone"));
        r.browser->setLossAlert(true, r.id("Phone"));
        QVERIFY(r.device("Phone").isTracked);
        QCOMPARE(r.notifier.authorizationRequests, 3);

        r.browser->stopTracking(r.id("Desk"));
        QVERIFY(!r.device("Desk").isTracked && !r.device("Desk").lossAlertEnabled);
        QCOMPARE(r.device("Desk").lossAlertDelay, 600.0);
        QCOMPARE(r.status("Desk"), "Waiting to see this device online");
    }

    void stoppingEndsCountingButAnAlertSurvivesUntilTheDeviceReturns() {
        auto& r = *rig_;
        r.browser->start();
        r.report(ssh, {service("Desk", ssh), service("Phone", ssh)});
        r.arm("Desk");
        r.arm("Phone");
        r.report(ssh, {});
        r.clock.advanceSeconds(300);
        r.browser->stop();
        r.clock.advanceSeconds(1000);
        QVERIFY(r.notifier.posted.isEmpty());

        // A new scan must see the device again before it can depart.
        r.browser->start();
        r.report(ssh, {});
        r.clock.advanceSeconds(1000);
        QVERIFY(r.notifier.posted.isEmpty());
        QCOMPARE(r.status("Desk"), "Waiting to see this device online");

        r.report(ssh, {service("Desk", ssh)});
        r.report(ssh, {});
        r.clock.advanceSeconds(600);
        QCOMPARE(r.postedIdentifiers(), QStringList{"local-network-left-desk|local."});
        r.browser->stop();
        r.browser->start();
        QCOMPARE(r.status("Desk"), "Offline · alert sent");
        r.report(ssh, {service("Desk", ssh)});
        QCOMPARE(r.postedIdentifiers().last(), "local-network-returned-desk|local.");
    }

    void changingTheDelayCountsTheAbsenceAnewFromTheChange() {
        auto& r = *rig_;
        r.browser->start();
        r.report(ssh, {service("Desk", ssh), service("Phone", ssh)});
        r.arm("Desk");
        r.report(ssh, {service("Phone", ssh)});
        r.clock.advanceSeconds(605);
        QCOMPARE(r.notifier.posted.size(), 1);

        r.clock.advanceSeconds(2.5);
        r.browser->setLossAlertDelay(300, r.id("Desk"));
        QCOMPARE(r.status("Desk"), "Offline · waiting for grace period");
        r.clock.advanceSeconds(300);  // the last check came 297.5 s after the change
        QCOMPARE(r.notifier.posted.size(), 1);
        r.clock.advanceSeconds(5);
        QCOMPARE(r.notifier.posted.size(), 2);
        QCOMPARE(r.notifier.posted.last().body, "Desk has not been available on the Local Network for 5 minutes.");

        // Not seen in this scan: the text changes, but no alert can come.
        r.browser->stop();
        r.browser->start();
        r.browser->setLossAlertDelay(60, r.id("Desk"));
        QCOMPARE(r.status("Desk"), "Offline · waiting for grace period");
        r.clock.advanceSeconds(600);
        QCOMPARE(r.notifier.posted.size(), 2);
    }

    // The delay kept in memory is the one a restart reads back from the file.
    void delayIsHeldBetweenAMinuteAndAYearAndSurvivesARestart_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("stored");
        constexpr double year = 31'536'000;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 60.0;
        QTest::newRow("half a minute") << 30.0 << 60.0;
        QTest::newRow("negative") << -5.0 << 60.0;
        QTest::newRow("a minute") << 60.0 << 60.0;
        QTest::newRow("half an hour") << 1800.0 << 1800.0;
        QTest::newRow("a year") << year << year;
        QTest::newRow("just over a year") << year + 1 << year;
        QTest::newRow("huge") << 1e300 << year;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << year;
    }
    void delayIsHeldBetweenAMinuteAndAYearAndSurvivesARestart() {
        QFETCH(double, seconds);
        QFETCH(double, stored);
        auto& r = *rig_;
        r.browser->start();
        r.report(ssh, {service("Desk", ssh)});
        r.browser->setLossAlertDelay(seconds, r.id("Desk"));
        QCOMPARE(r.device("Desk").lossAlertDelay, stored);
        QCOMPARE(r.browser->errorMessage(), QString());
        r.make();
        QCOMPARE(r.device("Desk").lossAlertDelay, stored);
    }

    void startAndStopAnnounceTheMonitoringTexts() {
        auto& r = *rig_;
        r.browser->start();
        r.report(ssh, {service("Desk", ssh)});
        r.arm("Desk");
        r.browser->stop();
        // While idle, a new delay starts counting for the away device.
        r.browser->setLossAlertDelay(900, r.id("Desk"));
        QCOMPARE(r.status("Desk"), "Offline · waiting for grace period");
        QSignalSpy monitoring(r.browser.get(), &LocalNetworkBrowser::monitoringChanged);
        r.browser->start();
        QCOMPARE(r.status("Desk"), "Waiting to see this device online");
        QCOMPARE(monitoring.count(), 1);
        r.browser->setLossAlertDelay(900, r.id("Desk"));  // the record stays as it was; its text does not
        QCOMPARE(r.status("Desk"), "Offline · waiting for grace period");
        QCOMPARE(monitoring.count(), 2);
        r.browser->stop();
        QCOMPARE(r.status("Desk"), "Waiting to see this device online");
        QCOMPARE(monitoring.count(), 3);
    }

    // A slot that changes the list when told of a departure must not pull the
    // list from under the check that announced it.
    void aDepartureMayChangeTheListFromItsAnnouncement() {
        auto& r = *rig_;
        r.browser->start();
        // Names long enough to live on the heap, where a use after free shows.
        const std::string first = "The desk computer in the upstairs study";
        const std::string second = "The living room speaker by the window";
        r.report(ssh, {service(QString::fromStdString(first), ssh), service(QString::fromStdString(second), ssh)});
        r.arm(first, 60);
        r.arm(second, 60);
        r.report(ssh, {});
        QObject::connect(r.browser.get(), &LocalNetworkBrowser::monitoringChanged, r.browser.get(), [&r] {
            const auto devices = r.browser->devices();
            for (const auto& device : devices) r.browser->forget(QString::fromStdString(device.id));
        });
        r.clock.advanceSeconds(65);
        QCOMPARE(r.notifier.posted.size(), 2);  // both were due at the same check
        QVERIFY(r.browser->devices().empty());
        r.clock.advanceSeconds(65);
        QCOMPARE(r.notifier.posted.size(), 2);
    }

    // Setting the wall clock neither starts nor stops the count of an absence.
    void clockStepsDoNotChangeAbsences_data() {
        QTest::addColumn<int>("stepSeconds");
        QTest::newRow("an hour back") << -3600;
        QTest::newRow("a day forward") << 86400;
    }
    void clockStepsDoNotChangeAbsences() {
        QFETCH(int, stepSeconds);
        auto& r = *rig_;
        r.browser->start();
        r.report(ssh, {service("Desk", ssh)});
        r.arm("Desk", 600);
        r.report(ssh, {});
        r.clock.stepWallClock(std::chrono::seconds(stepSeconds));
        r.clock.advanceSeconds(595);
        QVERIFY(r.notifier.posted.isEmpty());
        QCOMPARE(r.status("Desk"), "Offline · waiting for grace period");
        r.clock.advanceSeconds(5);
        QCOMPARE(r.postedIdentifiers(), QStringList{"local-network-left-desk|local."});
        r.report(ssh, {service("Desk", ssh)});
        QCOMPARE(r.postedIdentifiers().last(), "local-network-returned-desk|local.");
        // The record is dated by the wall clock.
        QCOMPARE(r.device("Desk").lastSeen, r.clock.now());
    }

    void listAnnouncesItsRows() {
        auto& r = *rig_;
        QStringList events;
        const auto record = [&](const char* what) { return [&events, what](int row) { events << what + QString::number(row); }; };
        connect(r.browser.get(), &LocalNetworkBrowser::deviceInserted, record("+"));
        connect(r.browser.get(), &LocalNetworkBrowser::deviceChanged, record("~"));
        connect(r.browser.get(), &LocalNetworkBrowser::deviceRemoved, record("-"));
        connect(r.browser.get(), &LocalNetworkBrowser::devicesReset, [&] { events << "reset"; });
        connect(r.browser.get(), &LocalNetworkBrowser::devicesChanged, [&] { events << "devices"; });

        r.browser->start();
        r.report(ssh, {service("Desk", ssh)});
        r.clock.advanceSeconds(1);
        r.report(ssh, {service("Desk", ssh), service("Attic", ssh)});  // sorted in before Desk, seen anew
        r.report(ipp, {service("Printer", ipp)});
        QCOMPARE(events, (QStringList{"+0", "devices", "+0", "~1", "devices", "+2", "devices"}));
        QCOMPARE(r.list(), (QStringList{"Attic", "Desk", "Printer"}));

        events.clear();
        r.browser->track(r.id("Desk"));
        r.report(ssh, {service("Desk", ssh)});  // Attic goes offline and to the end
        QCOMPARE(events, (QStringList{"~1", "devices", "reset", "devices"}));
        QCOMPARE(r.list(), (QStringList{"Desk", "Printer", "(Attic)"}));

        events.clear();
        r.browser->forget(r.id("Printer"));
        r.browser->stop();
        QCOMPARE(events, (QStringList{"-1", "devices", "~0", "devices"}));
    }

    // The operations the window calls, by name, as QML does.
    void operationsAreCallableFromScripts() {
        auto& r = *rig_;
        QJSEngine engine;
        engine.globalObject().setProperty("browser", engine.newQObject(r.browser.get()));
        QQmlEngine::setObjectOwnership(r.browser.get(), QQmlEngine::CppOwnership);
        const auto run = [&](const QString& script) {
            const auto result = engine.evaluate(script);
            if (result.isError()) qWarning() << script << result.toString();
            return result;
        };
        run("browser.start()");
        QVERIFY(r.browser->isScanning());
        r.report(ssh, {service("Desk", ssh)});
        const QString id = "'desk|local.'";
        run("browser.track(" + id + ")");
        run("browser.setLossAlert(true, " + id + ")");
        run("browser.setLossAlertDelay(900, " + id + ")");
        QVERIFY(r.device("Desk").lossAlertEnabled);
        QCOMPARE(r.device("Desk").lossAlertDelay, 900.0);
        QCOMPARE(run("browser.monitoringStatus(" + id + ")").toString(), "Online · alarm armed");
        QCOMPARE(run("browser.monitoringStatus('nobody|local.')").toString(), QString());
        run("browser.stopTracking(" + id + ")");
        QVERIFY(!r.device("Desk").isTracked);
        run("browser.forget(" + id + ")");
        QVERIFY(r.browser->devices().empty());
        run("browser.stop()");
        QVERIFY(!r.browser->isScanning());
    }

    void forgottenDeviceComesBackAsANewRecordAndUnknownIdsChangeNothing() {
        auto& r = *rig_;
        r.browser->start();
        r.report(ssh, {service("Desk", ssh)});
        r.arm("Desk", 3600);
        r.browser->forget(r.id("Desk"));
        QVERIFY(r.browser->devices().empty());
        QCOMPARE(jsonwire::parse(readFile(r.file)).size(), 0u);

        r.report(ssh, {service("Desk", ssh)});
        QVERIFY(!r.device("Desk").isTracked && !r.device("Desk").lossAlertEnabled);
        QCOMPARE(r.device("Desk").lossAlertDelay, 600.0);

        fs::remove(r.file);
        QSignalSpy devicesSpy(r.browser.get(), &LocalNetworkBrowser::devicesChanged);
        r.browser->track("nobody|local.");
        r.browser->stopTracking("nobody|local.");
        r.browser->setLossAlert(true, "nobody|local.");
        r.browser->setLossAlertDelay(60, "nobody|local.");
        QCOMPARE(devicesSpy.count(), 0);
        QCOMPARE(r.notifier.authorizationRequests, 1);  // only the arm above
        QVERIFY(!fs::exists(r.file));
        r.browser->forget("nobody|local.");
        QVERIFY(fs::exists(r.file));  // forget saves all the same
    }

    void lossDelayTexts_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        for (const auto& [seconds, text] : std::initializer_list<std::pair<double, const char*>>{
                 {300, "5 minutes"}, {600, "10 minutes"}, {900, "15 minutes"}, {1800, "30 minutes"},
                 {3600, "1 hour"}, {5400, "1 hour"}, {7200, "2 hours"}, {86400, "1 day"}, {172800, "1 day"},
                 {3599, "59 minutes"}, {119, "1 minute"}, {30, "0 minute"}, {-1e300, "0 minute"}}) {
            QTest::addRow("%g s", seconds) << seconds << QString(text);
        }
    }
    void lossDelayTexts() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(valdrun::lossDelayText(seconds), text);
    }
};

QTEST_GUILESS_MAIN(LocalNetworkBrowserTests)
#include "LocalNetworkBrowserTests.moc"
