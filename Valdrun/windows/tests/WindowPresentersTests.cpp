// The presenters of the main window's toolbar and error alerts and of the
// settings window's General and About tabs.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/tests/doubles/ManualClock.h"
#include "Valdrun/tests/doubles/UnreadableStoreFile.h"
#include "Valdrun/windows/AlertDeliveryPresenter.h"
#include "Valdrun/windows/ErrorAlertsPresenter.h"
#include "Valdrun/windows/MainToolbarPresenter.h"
#include "Valdrun/windows/SettingsPresenter.h"
#include "Valdrun/windows/tests/AppRig.h"
#include "Valdrun/windows/tests/QmlWarnings.h"

#include <functional>
#include <optional>

using namespace valdrun;
using namespace valdrun::testing;

namespace {

// The id of the Bluetooth device named Keys that scanAndStopFollowTheSectionsMonitor hears and
// then starts finding; it has to parse as a Uuid, because that test dereferences the parsed result
// without checking it.
const std::string keys = "0A1B2C3D-0000-4000-8000-000000000001";

// The fields are built in declaration order, and each one uses those above it. The rig takes the
// clock, model is the model the rig starts, state reads the model, its monitors and the rig's
// defaults, and toolbar reads state. Moving a field above one it uses would hand it an object that
// is not built yet.
struct Window {
    ManualClock clock;
    AppRig rig{clock};
    ValdrunModel& model;
    ContentViewState state{model, model.bluetoothTrackers(), model.localNetwork(), rig.defaults()};
    MainToolbarPresenter toolbar{state};

    // `leftBehind` puts what an earlier run left before the model starts.
    explicit Window(const std::function<void(AppRig&)>& leftBehind = {}) : model(start(rig, leftBehind)) {
        // This runs in the body, so every field exists by then, and it tells the state that the
        // window is on screen, as a real window would.
        state.windowShown();
    }
    // This is static because it runs in model's initializer, before the Window is complete.
    // leftBehind goes first, so an earlier run's files are in place when rig.start() reads them.
    static ValdrunModel& start(AppRig& rig, const std::function<void(AppRig&)>& leftBehind) {
        if (leftBehind) leftBehind(rig);
        return rig.start();
    }
    // Shorthands for the model's two monitors, which the tests drive and inspect directly.
    BluetoothTrackerManager& bluetooth() const { return model.bluetoothTrackers(); }
    LocalNetworkBrowser& localNetwork() const { return model.localNetwork(); }
};

using Source = ErrorAlertsPresenter::Source;

// A monitor whose file the start could not read: a folder lies in its place.
// The start says so on standard error (expected here) and in the monitor's
// alert, until the user dismisses it.
struct WindowAfterAStartNotice {
    // This is optional because it can only be built inside the start callback, where the rig's
    // file paths are known. It is declared before window, so it already exists, empty, when that
    // callback emplaces into it during window's construction.
    std::optional<UnreadableStoreFile> unreadable;
    QString whatArrives;
    Window window;

    // whatArrives is set before window is built, because the callback calls notice(), which needs
    // whatArrives during window's construction.
    explicit WindowAfterAStartNotice(Source monitor)
        : whatArrives(monitor == Source::bluetooth ? UnreadableStoreFile::bluetoothArrivals()
                                                   : UnreadableStoreFile::localNetworkArrivals()),
          window([&](AppRig& rig) {
              // A folder takes the place of the chosen monitor's store file, so the start finds
              // the path but cannot read it as a file.
              unreadable.emplace(monitor == Source::bluetooth ? rig.trackedBluetoothDevicesFile()
                                                              : rig.localNetworkDevicesFile(),
                                 UnreadableStoreFile::Kind::folder);
              // The expected warning has to be registered here, before rig.start(), because the
              // start prints it. If the warning never comes, QTest fails the test, so this also
              // checks that the start reports the unreadable file.
              QTest::ignoreMessage(QtWarningMsg, qPrintable(notice()));
          }) {}

    // This is only valid once unreadable has been emplaced, which happens while window is built,
    // so it works on any constructed WindowAfterAStartNotice.
    QString notice() const { return unreadable->toldAtStart(whatArrives); }
};

}  // namespace

// Each slot builds its own Window or WindowAfterAStartNotice, so no model, clock or settings carry
// over from one test to the next.
class WindowPresentersTests : public QObject {
    Q_OBJECT

private slots:
    // A section index selects the monitor, and the Meshtastic subsection index selects its page: 0
    // is the map and 1 is messages. The rows expect the fit button only on the Meshtastic map, and
    // the scan button only for Bluetooth and Local Network.
    void theToolbarShowsTheItemsOfTheSection_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("meshtasticSection");
        QTest::addColumn<bool>("scanButton");
        QTest::addColumn<bool>("meshtasticItems");
        QTest::addColumn<bool>("fitButton");
        QTest::newRow("Bluetooth") << int(NetworkSection::bluetooth) << 0 << true << false << false;
        QTest::newRow("Local Network") << int(NetworkSection::localNetwork) << 0 << true << false << false;
        QTest::newRow("Meshtastic map") << int(NetworkSection::meshtastic) << 0 << false << true << true;
        QTest::newRow("Meshtastic messages") << int(NetworkSection::meshtastic) << 1 << false << true << false;
    }
    void theToolbarShowsTheItemsOfTheSection() {
        QFETCH(int, section);
        QFETCH(int, meshtasticSection);
        QFETCH(bool, scanButton);
        QFETCH(bool, meshtasticItems);
        QFETCH(bool, fitButton);
        Window window;
        // Both indexes are set on every row. The Meshtastic index is 0 for the first two rows, so
        // it only tells the last two rows apart.
        window.state.setSectionIndex(section);
        window.state.setMeshtasticSectionIndex(meshtasticSection);
        QCOMPARE(window.toolbar.showsScanButton(), scanButton);
        QCOMPARE(window.toolbar.showsMeshtasticItems(), meshtasticItems);
        QCOMPARE(window.toolbar.showsFitButton(), fitButton);
        // No node has a position: the fit button is disabled.
        QVERIFY(!window.toolbar.canFit());
    }

    void scanAndStopFollowTheSectionsMonitor() {
        Window window;
        QSignalSpy changed(&window.toolbar, &MainToolbarPresenter::changed);
        window.state.setNetwork(NetworkSection::bluetooth);
        // Right after the window is shown, the Bluetooth scan already runs, so the button offers
        // to stop it.
        QCOMPARE(window.toolbar.scanButtonText(), QStringLiteral("Stop"));
        window.toolbar.toggleScanning();
        QVERIFY(!window.bluetooth().isScanning());
        QCOMPARE(window.toolbar.scanButtonText(), QStringLiteral("Scan"));
        window.toolbar.toggleScanning();
        QVERIFY(window.bluetooth().isScanning());

        // Stop while the finder runs ends the finder.
        window.rig.hearBluetooth(keys, QStringLiteral("Keys"), -60);
        window.bluetooth().startFinding(*jsonwire::Uuid::parse(keys));
        // One toggle while the finder runs ends both the finding and the scan, as the two checks
        // below require.
        window.toolbar.toggleScanning();
        QVERIFY(!window.bluetooth().isFinding());
        QVERIFY(!window.bluetooth().isScanning());

        window.state.setNetwork(NetworkSection::localNetwork);
        QCOMPARE(window.toolbar.scanButtonText(), QStringLiteral("Stop"));
        window.toolbar.toggleScanning();
        QVERIFY(!window.localNetwork().isScanning());
        QCOMPARE(window.toolbar.scanButtonText(), QStringLiteral("Scan"));
        // A scan the user stopped stays stopped: no observer restarts it.
        QVERIFY(!window.localNetwork().isScanning());
        window.toolbar.toggleScanning();
        QCOMPARE(window.toolbar.scanButtonText(), QStringLiteral("Stop"));
        // This is a lower bound, not one signal per step. The test makes two section changes and
        // five toggles, and it only asks that the presenter announced at least six changes across
        // them.
        QVERIFY(changed.count() >= 6);
    }

    void withoutAPortTheReconnectButtonOpensTheBaseTab() {
        Window window;
        QSignalSpy opened(&window.toolbar, &MainToolbarPresenter::openSettingsRequested);
        QCOMPARE(window.toolbar.reconnectAccessibleName(), QStringLiteral("Choose Meshtastic USB radio"));
        QCOMPARE(window.toolbar.reconnectToolTip(), QStringLiteral("Choose a Meshtastic USB radio in Settings"));
        // The accessible value follows whatever the model reports as its connection state,
        // whatever text that is.
        QCOMPARE(window.toolbar.reconnectAccessibleValue(), window.model.connectionState());
        QCOMPARE(window.model.selectedSettingsTab(), ValdrunModel::SettingsTab::general);

        // With no port chosen, reconnect selects the model's base settings tab and asks for the
        // settings window to open, emitting openSettingsRequested once.
        window.toolbar.reconnect();
        QCOMPARE(window.model.selectedSettingsTab(), ValdrunModel::SettingsTab::base);
        QCOMPARE(opened.count(), 1);
    }

    void theFitButtonAsksTheMapToFit() {
        Window window;
        QSignalSpy fit(&window.state.map(), &MeshMapWindowState::fitMeshtasticDevicesRequested);
        // No device has a position, so the request emits nothing. The names below are checked
        // anyway, because they do not depend on positions.
        window.toolbar.fitMeshtasticDevices();
        QCOMPARE(fit.count(), 0);  // nothing to fit
        QCOMPARE(window.toolbar.fitAccessibleName(), QStringLiteral("Fit Meshtastic devices on map"));
        QCOMPARE(window.toolbar.fitToolTip(), QStringLiteral("Show all positioned Meshtastic devices"));
    }

    void eachAlertClearsOnlyItsOwnSource() {
        Window window;
        ErrorAlertsPresenter alerts(window.model, window.bluetooth(), window.localNetwork());
        // With no error text on any source, no alert is shown, so shown() is empty.
        QVERIFY(!alerts.shown().has_value());

        window.bluetooth().setErrorMessage(QStringLiteral("The tracked devices could not be saved."));
        QVERIFY(alerts.showsBluetoothAlert());
        // These two errors arrive while the Bluetooth alert is up. They wait, and their texts stay
        // on their sources until their own alerts are dismissed.
        window.model.setErrorMessage(QStringLiteral("Message failed."));
        window.localNetwork().setErrorMessage(QStringLiteral("Allow Local Network access."));
        // The alert on screen stays until it is dismissed.
        QVERIFY(alerts.showsBluetoothAlert());
        QCOMPARE(alerts.bluetoothMessage(), QStringLiteral("The tracked devices could not be saved."));

        // Dismissing an alert clears only its own source's error text. The model and Local Network
        // texts survive, and the model's alert comes up next.
        alerts.dismissBluetoothAlert();
        QCOMPARE(window.bluetooth().errorMessage(), std::nullopt);
        QCOMPARE(window.model.errorMessage(), std::optional<QString>(QStringLiteral("Message failed.")));
        QCOMPARE(window.localNetwork().errorMessage(), QStringLiteral("Allow Local Network access."));
        QVERIFY(alerts.showsModelAlert());
        QCOMPARE(alerts.modelTitle(), QStringLiteral("Corvane Valdrun"));

        alerts.dismissModelAlert();
        QCOMPARE(window.model.errorMessage(), std::nullopt);
        QVERIFY(alerts.showsLocalNetworkAlert());
        QCOMPARE(alerts.localNetworkTitle(), QStringLiteral("Local Network"));

        // A text cleared elsewhere closes its alert.
        window.localNetwork().setErrorMessage(QString());
        QVERIFY(!alerts.shown().has_value());
        QCOMPARE(alerts.localNetworkMessage(), QString());
    }

    // A monitor's start notice shows in its alert, a later alert of the
    // monitor beneath it; the alert's OK takes both, and the alert closes.
    void aMonitorsStartNoticeGoesWithItsAlertsOK_data() {
        QTest::addColumn<int>("monitor");
        QTest::newRow("Bluetooth") << int(Source::bluetooth);
        QTest::newRow("Local Network") << int(Source::localNetwork);
    }
    void aMonitorsStartNoticeGoesWithItsAlertsOK() {
        QFETCH(int, monitor);
        // The data column holds an int, so it is cast back to the enum here.
        const auto source = Source(monitor);
        WindowAfterAStartNotice started(source);
        auto& window = started.window;
        ErrorAlertsPresenter alerts(window.model, window.bluetooth(), window.localNetwork());
        const auto message = [&] {
            return source == Source::bluetooth ? alerts.bluetoothMessage() : alerts.localNetworkMessage();
        };
        // The start notice is shown at once, before the user does anything.
        QCOMPARE(alerts.shown(), std::optional(source));
        QCOMPARE(message(), started.notice());

        const QString later = QStringLiteral("A later alert.");
        if (source == Source::bluetooth) {
            window.bluetooth().setErrorMessage(later);
        } else {
            window.localNetwork().setErrorMessage(later);
        }
        // A later error of the same monitor is appended beneath the notice, after one blank line.
        QCOMPARE(message(), started.notice() + "\n\n" + later);

        // Dismissing takes the notice and the later text together, so the message is empty and no
        // alert remains.
        alerts.dismiss(source);
        QCOMPARE(message(), QString());
        QCOMPARE(alerts.shown(), std::nullopt);
    }

    void settingsTabsAreTheModels() {
        Window window;
        SettingsPresenter settings(window.model, window.rig.defaults());
        QSignalSpy tab(&settings, &SettingsPresenter::tabIndexChanged);
        // Tab indexes follow the model's tabs: 0 is general, 1 is base and 2 is about.
        QCOMPARE(settings.tabIndex(), 0);
        window.model.setSelectedSettingsTab(ValdrunModel::SettingsTab::base);
        QCOMPARE(settings.tabIndex(), 1);
        settings.setTabIndex(2);
        QCOMPARE(window.model.selectedSettingsTab(), ValdrunModel::SettingsTab::about);
        // An index past the last tab changes nothing and emits no signal. That is why the spy
        // counts 2: one for the model's move to base and one for setTabIndex(2).
        settings.setTabIndex(3);  // no such tab
        QCOMPARE(window.model.selectedSettingsTab(), ValdrunModel::SettingsTab::about);
        QCOMPARE(tab.count(), 2);
    }

    void theRadiusShowsInWholeMetres_data() {
        QTest::addColumn<double>("radius");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << 75.0 << "75 m";
        // The fraction is dropped, not rounded: 137.9 shows as 137 m, while the model keeps 137.9
        // exactly.
        QTest::newRow("fraction dropped") << 137.9 << "137 m";
        QTest::newRow("largest") << 500.0 << "500 m";
    }
    void theRadiusShowsInWholeMetres() {
        QFETCH(double, radius);
        QFETCH(QString, text);
        Window window;
        SettingsPresenter settings(window.model, window.rig.defaults());
        settings.setParkingRadius(radius);
        QCOMPARE(window.model.parkingRadius(), radius);
        QCOMPARE(settings.radiusText(), text);
    }

    void aboutNamesTheBuildsVersionAndWhatItShowsFromOthers() {
        // VALDRUN_VERSION is a string macro supplied to the build. The title is the app's name
        // followed by that string, joined at compile time.
        QCOMPARE(SettingsPresenter::appVersion(), QStringLiteral(VALDRUN_VERSION));
        QCOMPARE(SettingsPresenter::aboutTitle(), QStringLiteral("Corvane Valdrun " VALDRUN_VERSION));
        Window window;
        SettingsPresenter settings(window.model, window.rig.defaults());
        QCOMPARE(settings.attributions(),
                 QStringList({QStringLiteral("Icons: Tabler Icons by Paweł Kuna, MIT License."),
                              QStringLiteral("Map tiles: © OpenStreetMap contributors")}));
        // Tiles from a source of the user's own name theirs.
        window.rig.defaults().setValue(QStringLiteral("tiles.attribution"), QStringLiteral("© Example Maps"));
        // The last attribution is read from the defaults each time it is asked for, so a changed
        // tiles.attribution shows on the next call.
        QCOMPARE(settings.attributions().last(), QStringLiteral("Map tiles: © Example Maps"));
    }

    void alertDeliveryNeedsARecipientAndFollowsItsStatus() {
        Window window;
        AlertDeliveryPresenter delivery(window.bluetooth());
        QVERIFY(delivery.recipientIsEmpty());
        QCOMPARE(delivery.status(), QStringLiteral("Not configured"));

        // A recipient of only spaces and newlines counts as empty, so the status stays Not
        // configured.
        delivery.setRecipient(QStringLiteral("  \n "));
        QVERIFY(delivery.recipientIsEmpty());
        QCOMPARE(delivery.status(), QStringLiteral("Not configured"));

        delivery.setRecipient(QStringLiteral("+49 170 0000000"));
        QVERIFY(!delivery.recipientIsEmpty());
        QCOMPARE(delivery.status(), QStringLiteral("Ready, but off"));
        // A recipient is stored in the defaults under bluetoothLossIMessageRecipient, exactly as
        // it was typed.
        QCOMPARE(window.rig.defaults().value(QStringLiteral("bluetoothLossIMessageRecipient")).toString(),
                 QStringLiteral("+49 170 0000000"));

        // Turning alerts on reaches the Bluetooth monitor, and the status becomes Enabled only
        // with a recipient set.
        delivery.setAlertsEnabled(true);
        QVERIFY(window.bluetooth().iMessageAlertsEnabled());
        QCOMPARE(delivery.status(), QStringLiteral("Enabled"));
    }

    void aTestAlertOnLinuxReportsThatMessagesIsNotAvailable() {
        Window window;
        AlertDeliveryPresenter delivery(window.bluetooth());
        // Without a recipient, the test alert is not tried, so no failure alert appears.
        delivery.sendTestAlert();  // no recipient: nothing is sent
        QVERIFY(!delivery.showsAlert());

        delivery.setRecipient(QStringLiteral("someone@example.com"));
        delivery.sendTestAlert();
        QCOMPARE(delivery.status(), QStringLiteral("Could not send"));
        QVERIFY(delivery.showsAlert());
        // A failed send puts its text on the Bluetooth monitor's error message, and the delivery
        // alert shows that same text.
        QCOMPARE(delivery.alertMessage(), *window.bluetooth().errorMessage());
        QVERIFY(!delivery.alertMessage().isEmpty());

        delivery.dismissAlert();
        QVERIFY(!delivery.showsAlert());
        // After dismissal, alertMessage falls back to Unknown error, not to an empty string.
        QCOMPARE(delivery.alertMessage(), QStringLiteral("Unknown error"));
    }

    // The Bluetooth monitor's start notice shows in the Messages alert too,
    // and its OK takes it, with a later alert beneath it.
    void theMessagesAlertsOKTakesTheBluetoothStartNotice() {
        WindowAfterAStartNotice started(Source::bluetooth);
        // This presenter reads the Bluetooth monitor's error text, so the start notice that the
        // Bluetooth alert shows appears here too.
        AlertDeliveryPresenter delivery(started.window.bluetooth());
        QVERIFY(delivery.showsAlert());
        QCOMPARE(delivery.alertMessage(), started.notice());
        delivery.setRecipient(QStringLiteral("someone@example.com"));
        delivery.sendTestAlert();
        // The failed send is appended beneath the notice, after one blank line, and does not
        // replace it.
        QVERIFY(delivery.alertMessage().startsWith(started.notice() + "\n\n"));

        delivery.dismissAlert();
        QVERIFY(!delivery.showsAlert());
        // Dismissing here clears the monitor's whole error text: the notice and the send failure
        // together.
        QCOMPARE(started.window.bluetooth().errorMessage(), std::nullopt);
    }
};

// This runs the slots above as one QtTest program. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
VALDRUN_VIEW_TEST_MAIN(WindowPresentersTests)
#include "WindowPresentersTests.moc"
