// Renders the real windows, offscreen, over the model connected to a radio on
// a pseudo-terminal through the real bridge, with a few Bluetooth and local
// network devices, into PNG files in the build tree's "screenshots" folder.
// A render that is empty or one flat colour fails. These pictures are how a
// reviewer looks at the windows.
//
// A pane adds its picture with one test function: bring the window to the
// state to show (section, selection, fixture data through `rig` and `radio`),
// then `shootMain("main-<section>-<what>")`.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QGuiApplication>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "Tarnwick/tests/RadioMessages.h"
#include "Tarnwick/tests/ScriptedRadio.h"
#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/ContentViewState.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/RadioSettingsPresenter.h"
#include "Valdrun/windows/SettingsScene.h"
#include "Valdrun/windows/tests/AppRig.h"
#include "Valdrun/windows/tests/Screenshot.h"

#include "core/TrackedBluetoothDevice.h"

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

namespace {

constexpr std::uint32_t baseNode = 0x1234ABCD;
constexpr std::uint32_t bicycleNode = 0xABCD0001;
constexpr std::uint32_t hikerNode = 0xABCD0002;

ScriptedRadio::Configuration meshOfThree() {
    ScriptedRadio::Configuration configuration;
    configuration.localNode = baseNode;
    configuration.nodes = {radiomessages::node(baseNode, "Base", "BS"),
                           radiomessages::node(bicycleNode, "Bicycle", "BK", meshtastic::TRACKER_T1000_E),
                           radiomessages::node(hikerNode, "Hiker <b>Anna</b>", "HA")};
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

    void shootMain(const QString& name) { screenshot(*main_->window(), name); }

    void shootSettings(ValdrunModel::SettingsTab tab, const QString& name) {
        model().setSelectedSettingsTab(tab);
        scenes_->openSettings();
        screenshot(*scenes_->settings()->window(), name);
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
        shootMain(QStringLiteral("main-meshtastic-map"));
    }

    void mainWindowMeshtasticMessages() {
        state().setNetwork(NetworkSection::meshtastic);
        state().setMeshtasticSection(MeshtasticSection::messages);
        shootMain(QStringLiteral("main-meshtastic-messages"));
        state().setMeshtasticSection(MeshtasticSection::map);
    }

    void mainWindowBluetooth() {
        state().setNetwork(NetworkSection::bluetooth);
        QVERIFY(model().bluetoothTrackers().isScanning());
        rig_->hearBluetooth("0A1B2C3D-0000-4000-8000-000000000001", QStringLiteral("Keys"), -58);
        rig_->hearBluetooth("07E40000-0000-4000-8000-000000000003", QStringLiteral("Headphones"), -67);
        rig_->hearBluetooth("07E40000-0000-4000-8000-000000000004", QStringLiteral("<img src=x>"), -80);
        shootMain(QStringLiteral("main-bluetooth"));
    }

    void mainWindowLocalNetwork() {
        state().setNetwork(NetworkSection::localNetwork);
        QVERIFY(model().localNetwork().isScanning());
        rig_->announce(QStringLiteral("Office Printer"));
        rig_->announce(QStringLiteral("Living Room"), QStringLiteral("_airplay._tcp"));
        rig_->announce(QStringLiteral("NAS"), QStringLiteral("_smb._tcp"));
        shootMain(QStringLiteral("main-localnetwork"));
    }

    void mainWindowErrorAlert() {
        state().setNetwork(NetworkSection::meshtastic);
        model().setErrorMessage(QStringLiteral("The message could not be sent: the radio did not answer."));
        shootMain(QStringLiteral("main-error-alert"));
        model().setErrorMessage(std::nullopt);
    }

    void mainWindowInTheDark() {
        const QPalette original = QGuiApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
        dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        QGuiApplication::setPalette(dark);
        state().setNetwork(NetworkSection::meshtastic);
        shootMain(QStringLiteral("main-meshtastic-dark"));
        QGuiApplication::setPalette(original);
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
};

QTEST_MAIN(WindowScreenshotTests)
#include "WindowScreenshotTests.moc"
