// Renders the main window's Bluetooth and Local Network sections, offscreen,
// into PNG files in the build tree's "screenshots" folder: each pane in the
// states a user meets (nothing known yet, a heard device, a tracked device
// with and without a place, the finder with and without a signal, a local
// network device online and one gone with its alert sent). The model runs on
// test doubles and a manual clock, so every time shown is fixed; the map's
// tiles are a made-up town in local files.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/bluetooth/BluetoothFinderPresenter.h"
#include "Valdrun/panes/localnetwork/LocalNetworkInspectorPresenter.h"
#include "Valdrun/panes/maps/tests/FixtureTiles.h"
#include "Valdrun/panes/tests/PaneRig.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/tests/QmlWarnings.h"
#include "Valdrun/windows/tests/Screenshot.h"
#include "Valdrun/windows/tests/ViewGeometry.h"

#include "core/LocalNetworkDevice.h"
#include "core/TrackedBluetoothDevice.h"

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace std::chrono_literals;
using namespace valdrun;
using namespace valdrun::testing;

namespace {

const std::string bike = "B1CE0000-0000-4000-8000-000000000002";
const std::string keys = "0A1B2C3D-0000-4000-8000-000000000001";
const std::string phones = "07E40000-0000-4000-8000-000000000003";
const std::string tag = "07E40000-0000-4000-8000-000000000004";
const std::string odd = "07E40000-0000-4000-8000-000000000005";

// This application runs on Linux: no text it shows speaks of a Mac.
const QRegularExpression namesTheMac(QStringLiteral(R"(\bMac\b)"));

jsonwire::Uuid uuid(const std::string& text) { return *jsonwire::Uuid::parse(text); }

// Alerts after 15 minutes, one of the inspector's choices.
core::TrackedBluetoothDevice tracked(const std::string& id, const std::string& name, std::optional<double> latitude,
                                     std::optional<double> longitude, bool alert, jsonwire::Instant seen) {
    return {uuid(id), name, name, seen, seen, -71, latitude, longitude, alert, 900.0};
}

core::LocalNetworkDevice stored(const std::string& name, bool tracked, bool alert, jsonwire::Instant seen) {
    core::LocalNetworkDevice device;
    device.id = core::LocalNetworkDevice::identifier(name, "local.");
    device.name = name;
    device.domain = "local.";
    device.serviceTypes = {"_smb._tcp"};
    device.interfaceNames = {"eth0"};
    device.lastSeen = seen;
    device.isTracked = tracked;
    device.lossAlertEnabled = alert;
    device.lossAlertDelay = 300;
    return device;
}

}  // namespace

class DevicePanesScreenshotTests : public QObject {
    Q_OBJECT

    std::unique_ptr<PaneWindow> window_;
    MainWindowScene* main_ = nullptr;

    ContentViewState& state() const { return main_->state(); }
    BluetoothTrackerManager& bluetooth() const { return window_->rig.model().bluetoothTrackers(); }
    LocalNetworkBrowser& localNetwork() const { return window_->rig.model().localNetwork(); }
    // The picture at the default size, and each pane within its column at
    // every size; `minimum`: a picture at the minimum size too.
    void shoot(const QString& name, bool minimum = false) {
        const QStringList past = shootAtEverySize(*main_->window(), name, minimum);
        QVERIFY2(past.isEmpty(), qPrintable(u'\n' + past.join(u'\n')));
        QCOMPARE(shownTexts(*main_->window()).filter(namesTheMac), QStringList());
    }

    // Each hearing comes after the monitor's 2 s pause per device.
    void hear(const std::string& id, const QString& name, int rssi) {
        window_->clock.advance(2s);
        window_->rig.hearBluetooth(id, name, rssi);
    }

    // The colour most of the named item in `column` is drawn in, now.
    QColor fillOf(const QString& column, const QString& name) const {
        const auto* in = main_->window()->findChild<QQuickItem*>(column);
        const auto* item = in ? in->findChild<QQuickItem*>(name) : nullptr;
        return item && item->isVisible() ? fillColour(settle(*main_->window()), *item) : QColor();
    }
    static QRgb accent() { return QGuiApplication::palette().color(QPalette::Highlight).rgb(); }

    // The monitor finds the wallet tag while it comes closer: the early
    // readings weak, the recent ones strong.
    void findTheWalletTagComingCloser() {
        state().setNetwork(NetworkSection::bluetooth);
        hear(tag, QStringLiteral("Wallet tag"), -82);
        state().setSelectedBluetoothID(uuid(tag));
        bluetooth().startFinding(uuid(tag));
        bluetooth().setFinderSoundEnabled(true);
        for (const int rssi : {-82, -80, -79, -70, -64, -60}) {
            window_->clock.advance(250ms);
            window_->rig.hearBluetooth(tag, QStringLiteral("Wallet tag"), rssi);
        }
    }

    std::optional<std::string> localNetworkID(const std::string& name) const {
        for (const auto& device : localNetwork().devices()) {
            if (device.name == name) return device.id;
        }
        return std::nullopt;
    }

private slots:
    void initTestCase() {
        // Before the first window: on an OpenGL display Qt's threaded render
        // loop would take the animations otherwise.
        takeAnimationsInSteps();
        window_ = std::make_unique<PaneWindow>();
        // The last-seen map over a made-up town around the bike's place.
        FixtureTown().write(window_->rig.tileFolder());
        const jsonwire::Instant now = window_->clock.now();
        window_->rig.storeTrackedBluetoothDevices({tracked(bike, "Bike lock", 52.52007, 13.40495, true, now - 3h),
                                            tracked(keys, "House keys", std::nullopt, std::nullopt, false, now - 26h)});
        window_->rig.storeLocalNetworkDevices({stored("Garage NAS", true, true, now - 2h), stored("Old Printer", false, false, now - 72h)});
        window_->open();
        main_ = window_->main;
        QVERIFY(main_->window());
    }

    void cleanupTestCase() { window_.reset(); }

    void bluetoothBeforeAnyDevice() {
        // The tracked devices an earlier run left, none heard yet.
        state().setNetwork(NetworkSection::bluetooth);
        QVERIFY(bluetooth().isScanning());
        state().setSelectedBluetoothID(std::nullopt);
        shoot(QStringLiteral("bluetooth-nothing-selected"));
    }

    void bluetoothTrackedWithAPlace() {
        hear(bike, QStringLiteral("Bike lock"), -63);
        hear(phones, QStringLiteral("Headphones"), -67);
        hear(odd, QStringLiteral("<img src=x> Speaker"), -84);
        hear(bike, QStringLiteral("Bike lock"), -64);
        state().setSelectedBluetoothID(uuid(bike));
        shoot(QStringLiteral("bluetooth-tracked-with-place"), true);
        // The content pane shows the last-seen map at the record's place.
        const auto* map = main_->window()->findChild<QObject*>(QStringLiteral("lastSeenMap"));
        QVERIFY(map);
        QCOMPARE(map->property("name").toString(), QStringLiteral("Bike lock"));
        QCOMPARE(map->property("latitude").toDouble(), 52.52007);
        QCOMPARE(map->property("longitude").toDouble(), 13.40495);
    }

    void bluetoothTrackedWithoutAPlace() {
        state().setSelectedBluetoothID(uuid(keys));
        shoot(QStringLiteral("bluetooth-tracked-without-place"));
    }

    void bluetoothHeardDevice() {
        state().setSelectedBluetoothID(uuid(phones));
        shoot(QStringLiteral("bluetooth-heard-device"), true);
        // The primary actions stand out: filled with the accent colour.
        QCOMPARE(fillOf(QStringLiteral("contentColumn"), QStringLiteral("trackButton")).rgb(), accent());
        QCOMPARE(fillOf(QStringLiteral("inspectorColumn"), QStringLiteral("findButton")).rgb(), accent());
        QVERIFY(fillOf(QStringLiteral("contentColumn"), QStringLiteral("findNearbyButton")).rgb() != accent());
    }

    void bluetoothFinder() {
        findTheWalletTagComingCloser();
        QVERIFY(main_->bluetoothFinder()->trendText().startsWith(QStringLiteral("Warmer")));
        shoot(QStringLiteral("bluetooth-finder"), true);
        bluetooth().stopFinding();
    }

    void bluetoothFinderWithoutSignal() {
        findTheWalletTagComingCloser();
        window_->clock.advance(6s);
        QVERIFY(main_->bluetoothFinder()->signalLost());
        shoot(QStringLiteral("bluetooth-finder-signal-lost"), true);
        bluetooth().stopFinding();
    }

    void localNetworkBeforeAnyAnnouncement() {
        state().setNetwork(NetworkSection::localNetwork);
        QVERIFY(localNetwork().isScanning());
        state().setSelectedLocalNetworkID(std::nullopt);
        shoot(QStringLiteral("localnetwork-nothing-selected"));
    }

    void localNetworkDeviceOnline() {
        window_->rig.announce(QStringLiteral("Living Room"), QStringLiteral("_airplay._tcp"));
        window_->rig.announce(QStringLiteral("Living Room"), QStringLiteral("_raop._tcp"));
        window_->rig.announce(QStringLiteral("Office <b>Laser</b>"), QStringLiteral("_ipp._tcp"));
        window_->rig.announce(QStringLiteral("Garage NAS"), QStringLiteral("_smb._tcp"));
        state().setSelectedLocalNetworkID(localNetworkID("Living Room"));
        shoot(QStringLiteral("localnetwork-device-online"), true);
    }

    void localNetworkDeviceGoneWithItsAlertSent() {
        window_->rig.withdraw(QStringLiteral("Garage NAS"), QStringLiteral("_smb._tcp"));
        window_->clock.advance(305s);
        state().setSelectedLocalNetworkID(localNetworkID("Garage NAS"));
        QCOMPARE(main_->localNetworkInspector()->monitorText(), QStringLiteral("Offline · alert sent"));
        shoot(QStringLiteral("localnetwork-offline-alert-sent"));
    }

    // A first run: nothing tracked, nothing heard or announced yet.
    void emptySidebars() {
        PaneWindow first;
        first.open();
        QQuickWindow& window = *first.main->window();
        const auto shootEmpty = [&](NetworkSection section, const QString& name) {
            first.main->state().setNetwork(section);
            const QStringList past = shootAtEverySize(window, name, true);
            QVERIFY2(past.isEmpty(), qPrintable(u'\n' + past.join(u'\n')));
        };
        shootEmpty(NetworkSection::bluetooth, QStringLiteral("bluetooth-empty"));
        shootEmpty(NetworkSection::localNetwork, QStringLiteral("localnetwork-empty"));
    }

    void localNetworkDeviceSeenBefore() {
        state().setSelectedLocalNetworkID(localNetworkID("Old Printer"));
        shoot(QStringLiteral("localnetwork-seen-before"));
        QCOMPARE(fillOf(QStringLiteral("contentColumn"), QStringLiteral("trackButton")).rgb(), accent());
        QCOMPARE(fillOf(QStringLiteral("inspectorColumn"), QStringLiteral("trackButton")).rgb(), accent());
    }
};

VALDRUN_VIEW_TEST_MAIN(DevicePanesScreenshotTests)
#include "DevicePanesScreenshotTests.moc"
