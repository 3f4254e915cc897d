// Renders the real windows, offscreen, over the model connected to a radio on
// a pseudo-terminal through the real bridge, with a few Bluetooth and local
// network devices, into PNG files in the build tree's "screenshots" folder.
// A render that is empty or one flat colour fails, and so does a text that
// does not stand out from what is behind it. These pictures are how a
// reviewer looks at the windows. Run on a dark Plasma desktop
// (tests/run-on-dark-plasma.sh), its pictures end in "-dark".
//
// A pane adds its picture with one test function: bring the window to the
// state to show (section, selection, fixture data through `rig` and `radio`),
// then `shootMain("main-<section>-<what>")`.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include "Tarnwick/tests/RadioMessages.h"
#include "Tarnwick/tests/ScriptedRadio.h"
#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/meshtastic/GuardPanelPresenter.h"
#include "Valdrun/panes/meshtastic/MeshtasticSidebarPresenter.h"
#include "Valdrun/panes/meshtastic/MessagesPresenter.h"
#include "Valdrun/panes/meshtastic/NodeInspectorPresenter.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/RadioSettingsPresenter.h"
#include "Valdrun/windows/SettingsScene.h"
#include "Valdrun/windows/tests/AppRig.h"
#include "Valdrun/windows/tests/QmlWarnings.h"
#include "Valdrun/windows/tests/Screenshot.h"
#include "Valdrun/windows/tests/ViewGeometry.h"

#include "core/TrackedBluetoothDevice.h"

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

namespace {

constexpr std::uint32_t baseNode = 0x1234ABCD;
constexpr std::uint32_t bicycleNode = 0xABCD0001;
constexpr std::uint32_t hikerNode = 0xABCD0002;

// This application runs on Linux: no text it shows speaks of a Mac.
const QRegularExpression namesTheMac(QStringLiteral(R"(\bMac\b)"));

std::uint32_t secondsSince1970() { return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()); }

// A node of the radio's database as the mesh left it: last heard `minutesAgo`,
// with its battery level (101: external power), hop count and signal.
meshtastic::NodeInfo heard(meshtastic::NodeInfo info, std::uint32_t minutesAgo, std::uint32_t battery,
                           std::uint32_t hops, float snr) {
    info.set_last_heard(secondsSince1970() - minutesAgo * 60);
    info.mutable_device_metrics()->set_battery_level(battery);
    info.set_hops_away(hops);
    info.set_snr(snr);
    return info;
}

ScriptedRadio::Configuration meshOfThree() {
    ScriptedRadio::Configuration configuration;
    configuration.localNode = baseNode;
    configuration.nodes = {
        heard(radiomessages::node(baseNode, "Base", "BS"), 0, 101, 0, 0),
        heard(radiomessages::node(bicycleNode, "Bicycle", "BK", meshtastic::TRACKER_T1000_E), 3, 87, 1, 6.25f),
        heard(radiomessages::node(hikerNode, "Hiker <b>Anna</b>", "HA"), 2, 54, 0, -3.5f)};
    return configuration;
}

core::TrackedBluetoothDevice tracked(const char* id, const char* name, std::int64_t rssi) {
    const jsonwire::Instant seen{std::chrono::seconds(1'765'700'000)};
    return {*jsonwire::Uuid::parse(id), name, name, seen, seen, rssi, 52.52, 13.405, true, 30.0};
}

}  // namespace

class WindowScreenshotTests : public QObject {
    Q_OBJECT

    SystemClock clock_;
    std::unique_ptr<ScriptedRadio> radio_;
    std::unique_ptr<AppRig> rig_;
    std::unique_ptr<AppScenes> scenes_;
    MainWindowScene* main_ = nullptr;

    ContentViewState& state() const { return main_->state(); }
    ValdrunModel& model() const { return rig_->model(); }

    // The colour most of the named item in `column` is drawn in, now.
    QColor fillOf(const QString& column, const QString& name) const {
        const auto* in = main_->window()->findChild<QQuickItem*>(column);
        const auto* item = in ? in->findChild<QQuickItem*>(name) : nullptr;
        return item && item->isVisible() ? fillColour(settle(*main_->window()), *item) : QColor();
    }
    static QRgb accent() { return QGuiApplication::palette().color(QPalette::Highlight).rgb(); }

    // The picture at the default size, and each pane within its column at
    // every size; `minimum`: a picture at the minimum size too.
    void shootMain(const QString& name, bool minimum = false) {
        const QStringList past = shootAtEverySize(*main_->window(), name, minimum);
        QVERIFY2(past.isEmpty(), qPrintable(u'\n' + past.join(u'\n')));
        const QStringList unreadable = unreadableTexts(*main_->window(), settle(*main_->window()));
        QVERIFY2(unreadable.isEmpty(), qPrintable(u'\n' + unreadable.join(u'\n')));
        QCOMPARE(shownTexts(*main_->window()).filter(namesTheMac), QStringList());
    }

    void shootSettings(ValdrunModel::SettingsTab tab, const QString& name) {
        model().setSelectedSettingsTab(tab);
        scenes_->openSettings();
        const QImage picture = screenshot(*scenes_->settings()->window(), name);
        const QStringList unreadable = unreadableTexts(*scenes_->settings()->window(), picture);
        QVERIFY2(unreadable.isEmpty(), qPrintable(u'\n' + unreadable.join(u'\n')));
        QCOMPARE(shownTexts(*scenes_->settings()->window()).filter(namesTheMac), QStringList());
    }

private slots:
    void initTestCase() {
        qputenv("CORVANE_TARNWICK_PATH", TARNWICK_EXECUTABLE);
        radio_ = std::make_unique<ScriptedRadio>(meshOfThree());
        rig_ = std::make_unique<AppRig>(clock_);
        rig_->addPort(QStringLiteral("ttyUSB0"), QString::fromStdString(radio_->path()));
        rig_->addPort(QStringLiteral("ttyACM0"));
        // The last run connected to the radio: this one connects at start.
        rig_->defaults().setValue(QStringLiteral("serialPort"), rig_->portFolder() + QStringLiteral("/ttyUSB0"));
        rig_->storeTrackedBluetoothDevices({tracked("B1CE0000-0000-4000-8000-000000000002", "Bike lock", -71),
                                            tracked("0A1B2C3D-0000-4000-8000-000000000001", "Keys", -58)});
        rig_->start();
        QVERIFY(QTest::qWaitFor([&] { return model().loraConfig().has_value(); }, 20000));

        scenes_ = std::make_unique<AppScenes>(model(), rig_->defaults(), clock_);
        main_ = scenes_->openMainWindow();
        QVERIFY(main_->window());
    }

    void cleanupTestCase() {
        scenes_.reset();
        rig_.reset();
        radio_.reset();
    }

    void mainWindowMeshtasticMap() {
        state().setNetwork(NetworkSection::meshtastic);
        state().setMeshtasticSection(MeshtasticSection::map);
        shootMain(QStringLiteral("main-meshtastic-map"), true);
    }

    void mainWindowMeshtasticNode() {
        state().setNetwork(NetworkSection::meshtastic);
        state().setMeshtasticSection(MeshtasticSection::map);
        radio_->sendPosition(hikerNode, 525163000, 133777000, secondsSince1970() - 90);
        QVERIFY(QTest::qWaitFor([&] { return model().history().size() == 1; }, 10000));
        main_->meshtasticSidebar()->select(hikerNode);
        shootMain(QStringLiteral("main-meshtastic-node"), true);
        // The primary action stands out: filled with the accent colour.
        QCOMPARE(fillOf(QStringLiteral("inspectorColumn"), QStringLiteral("messageButton")).rgb(), accent());
        QVERIFY(fillOf(QStringLiteral("inspectorColumn"), QStringLiteral("guardButton")).rgb() != accent());
    }

    // The bicycle is guarded and its position marked; two reports from
    // farther away raise the alert.
    void mainWindowMeshtasticGuardedBicycle() {
        state().setNetwork(NetworkSection::meshtastic);
        const std::uint32_t now = secondsSince1970();
        radio_->sendPosition(bicycleNode, 525200000, 134050000, now - 600);
        QVERIFY(QTest::qWaitFor([&] { return model().history().size() == 2; }, 10000));
        main_->meshtasticSidebar()->guardDevice(bicycleNode);
        model().setGuardProfile(core::GuardProfile::bicycle);
        main_->guardPanel()->mark();
        radio_->sendPosition(bicycleNode, 525212000, 134066000, now - 60);
        radio_->sendPosition(bicycleNode, 525224000, 134081000, now);
        QVERIFY(QTest::qWaitFor([&] { return model().parkingStatus().startsWith(QStringLiteral("Movement detected")); },
                                10000));
        QCOMPARE(rig_->notifier().posted.last().title, QStringLiteral("Bicycle moved"));
        // The inspector's movement button draws the bicycle's path and frames it.
        main_->nodeInspector()->toggleMovement();
        QCOMPARE(state().map().movementNodeID(), std::optional(bicycleNode));
        shootMain(QStringLiteral("main-meshtastic-guarded-bicycle"), true);
        QCOMPARE(fillOf(QStringLiteral("inspectorColumn"), QStringLiteral("markButton")).rgb(), accent());

        // Taller than the window: the inspector shows its scroll bar and
        // scrolls to its last control.
        QQuickWindow& window = *main_->window();
        auto* column = window.findChild<QQuickItem*>(QStringLiteral("inspectorColumn"));
        QVERIFY(column);
        QQuickItem* bar = nullptr;
        for (auto* item : column->findChildren<QQuickItem*>()) {
            if (item->inherits("QQuickScrollBar") && item->property("orientation").toInt() == Qt::Vertical) bar = item;
        }
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QVERIFY(bar->property("size").toDouble() < 1);
        QVERIFY(bar->property("contentItem").value<QQuickItem*>()->opacity() > 0);
        bar->setProperty("position", 1 - bar->property("size").toDouble());
        settle(window);
        const QQuickItem* movement = column->findChild<QQuickItem*>(QStringLiteral("movementButton"));
        QVERIFY(movement);
        QVERIFY2(sceneRect(*movement).bottom() <= sceneRect(*column).bottom(),
                 qPrintable(QStringLiteral("Show Movement ends at %1 of %2")
                                .arg(sceneRect(*movement).bottom())
                                .arg(sceneRect(*column).bottom())));
        screenshot(window, QStringLiteral("main-meshtastic-guarded-bicycle-scrolled"));
        bar->setProperty("position", 0);
        main_->nodeInspector()->toggleMovement();
    }

    void mainWindowMeshtasticMessages() {
        state().setNetwork(NetworkSection::meshtastic);
        state().setMeshtasticSection(MeshtasticSection::messages);
        radio_->sendText(hikerNode, "Made it to the hut. The path along the ridge was icy in places, so we took the "
                                    "long way round through the forest; it added an hour, but nobody slipped. "
                                    "Leaving at 7 tomorrow if the weather holds.");
        radio_->sendText(bicycleNode, "Battery low <i>soon</i>", baseNode, 0, 0x5151);
        QVERIFY(QTest::qWaitFor([&] { return model().messages().size() == 2; }, 10000));
        state().setDraft(QStringLiteral("Great, see you at the bottom!"));
        main_->messages()->sendDraft();
        QVERIFY(QTest::qWaitFor([&] { return model().messages().size() == 3; }, 10000));
        state().setDraft(QStringLiteral("Bring the spare"));
        shootMain(QStringLiteral("main-meshtastic-messages"), true);
        state().setDraft(QString());
        state().setMeshtasticSection(MeshtasticSection::map);
    }

    void mainWindowBluetooth() {
        state().setNetwork(NetworkSection::bluetooth);
        QVERIFY(model().bluetoothTrackers().isScanning());
        rig_->hearBluetooth("0A1B2C3D-0000-4000-8000-000000000001", QStringLiteral("Keys"), -58);
        rig_->hearBluetooth("07E40000-0000-4000-8000-000000000003", QStringLiteral("Headphones"), -67);
        rig_->hearBluetooth("07E40000-0000-4000-8000-000000000004", QStringLiteral("<img src=x>"), -80);
        shootMain(QStringLiteral("main-bluetooth"), true);
    }

    void mainWindowLocalNetwork() {
        state().setNetwork(NetworkSection::localNetwork);
        QVERIFY(model().localNetwork().isScanning());
        rig_->announce(QStringLiteral("Office Printer"));
        rig_->announce(QStringLiteral("Living Room"), QStringLiteral("_airplay._tcp"));
        rig_->announce(QStringLiteral("NAS"), QStringLiteral("_smb._tcp"));
        shootMain(QStringLiteral("main-localnetwork"), true);
    }

    void mainWindowErrorAlert() {
        state().setNetwork(NetworkSection::meshtastic);
        model().setErrorMessage(QStringLiteral("The message could not be sent: the radio did not answer."));
        shootMain(QStringLiteral("main-error-alert"));
        model().setErrorMessage(std::nullopt);
    }

    void settingsGeneral() { shootSettings(ValdrunModel::SettingsTab::general, QStringLiteral("settings-general")); }

    void settingsBase() {
        // Shown, the tab reads the radio's settings again: wait for its answer.
        model().setSelectedSettingsTab(ValdrunModel::SettingsTab::base);
        scenes_->openSettings();
        QVERIFY(QTest::qWaitFor(
            [&] { return model().radioSettingsState() != QStringLiteral("Reading from radio…"); }, 10000));
        shootSettings(ValdrunModel::SettingsTab::base, QStringLiteral("settings-base"));
        // The editor's end, scrolled to.
        auto* scroll = scenes_->settings()->window()->findChild<QQuickItem*>(QStringLiteral("radioSettingsScroll"));
        QVERIFY(scroll);
        auto* flickable = scroll->property("contentItem").value<QQuickItem*>();
        QVERIFY(flickable);
        flickable->setProperty("contentY", flickable->property("contentHeight").toDouble() - flickable->height());
        shootSettings(ValdrunModel::SettingsTab::base, QStringLiteral("settings-base-apply"));
        flickable->setProperty("contentY", 0);
    }

    void settingsBaseConfirmation() {
        RadioSettingsPresenter* tab = scenes_->settings()->radioSettings();
        model().setSelectedSettingsTab(ValdrunModel::SettingsTab::base);
        QVERIFY(tab->hasWorkingCopy());
        tab->setHopLimit(5);
        tab->setTxPower(20);
        tab->requestApply();
        shootSettings(ValdrunModel::SettingsTab::base, QStringLiteral("settings-base-confirmation"));
        tab->cancelApply();
        tab->setHopLimit(3);
        tab->setTxPower(0);
    }

    void settingsAbout() { shootSettings(ValdrunModel::SettingsTab::about, QStringLiteral("settings-about")); }

    // Last, as it disconnects: the USB devices to verify, then no radio at all.
    void mainWindowMeshtasticWithoutAMesh() {
        state().setNetwork(NetworkSection::meshtastic);
        // The settings read that the Base tab asked for is answered first.
        QVERIFY(QTest::qWaitFor(
            [&] { return model().radioSettingsState() != QStringLiteral("Reading from radio…"); }, 10000));
        main_->meshtasticSidebar()->disconnectBase();
        QCOMPARE(main_->meshtasticSidebar()->content(), MeshtasticSidebarPresenter::Content::Ports);
        QCOMPARE(main_->meshtasticSidebar()->connectionState(), QStringLiteral("Disconnected"));
        shootMain(QStringLiteral("main-meshtastic-usb-devices"), true);
        QDir(rig_->portFolder()).removeRecursively();
        main_->meshtasticSidebar()->scan();
        QCOMPARE(main_->meshtasticSidebar()->content(), MeshtasticSidebarPresenter::Content::NoPorts);
        shootMain(QStringLiteral("main-meshtastic-no-radio"));
    }
};

VALDRUN_VIEW_TEST_MAIN(WindowScreenshotTests)
#include "WindowScreenshotTests.moc"
