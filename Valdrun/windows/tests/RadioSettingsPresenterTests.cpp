// The settings window's Base tab: the USB ports and their refresh while the
// tab is shown, and the editor's working copy against a radio on a
// pseudo-terminal, reached through the real bridge of this build tree.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include "Tarnwick/tests/ScriptedRadio.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/tests/doubles/ChildProcesses.h"
#include "Valdrun/tests/doubles/ManualClock.h"
#include "Valdrun/windows/MainToolbarPresenter.h"
#include "Valdrun/windows/RadioSettingsPresenter.h"
#include "Valdrun/windows/tests/AppRig.h"
#include "Valdrun/windows/tests/QmlWarnings.h"

using namespace std::chrono_literals;
using namespace valdrun;
using namespace valdrun::testing;

namespace {

const QString eu868Label = QStringLiteral("European Union 868 MHz");

// The model connected to a scripted radio, with the Base tab over it.
struct ConnectedTab {
    SystemClock clock;
    ScriptedRadio radio;
    AppRig rig{clock};
    std::unique_ptr<RadioSettingsPresenter> tab;

    explicit ConnectedTab(ScriptedRadio::Configuration configuration = {}) : radio(std::move(configuration)) {
        rig.addPort(QStringLiteral("ttyUSB0"), QString::fromStdString(radio.path()));
        ValdrunModel& model = rig.start();
        model.connect(rig.portFolder() + QStringLiteral("/ttyUSB0"));
        tab = std::make_unique<RadioSettingsPresenter>(model, clock);
    }
    // A request still waiting when the model goes never completes (and its
    // coroutine is never freed): let the radio answer the tab's reads first.
    ~ConnectedTab() { waitForRead(); }
    ValdrunModel& model() { return rig.model(); }
    // Connected, with the radio's settings known. The bridge's events and its
    // reply to the connection come in no fixed order: wait for all three.
    bool waitForSettings() {
        return QTest::qWaitFor(
            [&] {
                return model().connectedPort() && model().localNodeID() && model().loraConfig();
            },
            15000);
    }
    // Until the radio has answered the last read of its settings.
    bool waitForRead() {
        return QTest::qWaitFor(
            [&] {
                const QString& state = model().radioSettingsState();
                return state != QStringLiteral("Reading from radio…") && state != QStringLiteral("Applying to radio…");
            },
            10000);
    }
};

}  // namespace

class RadioSettingsPresenterTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("CORVANE_TARNWICK_PATH", TARNWICK_EXECUTABLE); }

    void thePortsAreCountedWhileNoneIsConnected_data() {
        QTest::addColumn<int>("ports");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("none") << 0 << "No USB devices found" << "cable.connector.slash";
        QTest::newRow("one") << 1 << "1 USB device available" << "cable.connector";
        QTest::newRow("three") << 3 << "3 USB devices available" << "cable.connector";
    }
    void thePortsAreCountedWhileNoneIsConnected() {
        QFETCH(int, ports);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        ManualClock clock;
        AppRig rig(clock);
        for (int i = 0; i < ports; ++i) rig.addPort(QStringLiteral("ttyUSB%1").arg(i));
        ValdrunModel& model = rig.start();
        RadioSettingsPresenter tab(model, clock);
        tab.setShown(true);
        QCOMPARE(model.availablePorts().size(), ports);
        QVERIFY(!tab.isConnected());
        QCOMPARE(tab.connectionText(), QStringLiteral("Not connected"));
        QCOMPARE(tab.portCountText(), text);
        QCOMPARE(tab.portCountSymbol(), symbol);
        QVERIFY(tab.caption().startsWith(QStringLiteral("Available USB devices are shown under Meshtastic")));
        QCOMPARE(tab.bridgeStatus(), QStringLiteral("Installed"));
    }

    void thePortsAreListedEveryTwoSecondsOnlyWhileTheTabIsShown() {
        ManualClock clock;
        AppRig rig(clock);
        ValdrunModel& model = rig.start();
        RadioSettingsPresenter tab(model, clock);
        QSignalSpy listed(&model, &ValdrunModel::availablePortsChanged);
        clock.advance(10s);
        QCOMPARE(listed.count(), 0);

        tab.setShown(true);
        QCOMPARE(listed.count(), 1);  // when shown
        rig.addPort(QStringLiteral("ttyACM0"));
        clock.advance(1900ms);
        QCOMPARE(listed.count(), 1);
        QCOMPARE(tab.portCountText(), QStringLiteral("No USB devices found"));
        clock.advance(100ms);
        QCOMPARE(listed.count(), 2);
        QCOMPARE(tab.portCountText(), QStringLiteral("1 USB device available"));
        clock.advance(4s);
        QCOMPARE(listed.count(), 4);

        tab.setShown(false);
        clock.advance(10s);
        QCOMPARE(listed.count(), 4);
    }

    void withoutSettingsThereIsNothingToEdit() {
        ManualClock clock;
        AppRig rig(clock);
        RadioSettingsPresenter tab(rig.start(), clock);
        tab.setShown(true);
        QVERIFY(!tab.hasWorkingCopy());
        QVERIFY(!tab.hasChanges());
        QCOMPARE(tab.regionIndex(), -1);
        QCOMPARE(tab.presetIndex(), -1);
        QCOMPARE(tab.changeSummary(), QStringLiteral("The connected radio configuration will be updated."));
        // Edits without a working copy change nothing.
        tab.setHopLimit(5);
        tab.applyRecommended();
        tab.requestApply();
        QVERIFY(!tab.hasWorkingCopy());
        QVERIFY(!tab.showingConfirmation());
    }

    void theEditorStartsFromTheRadiosSettingsAndSummarisesEdits() {
        ConnectedTab connected;
        QVERIFY(connected.waitForSettings());
        RadioSettingsPresenter& tab = *connected.tab;
        QVERIFY(!tab.hasWorkingCopy());  // not shown yet
        tab.setShown(true);
        QVERIFY(tab.hasWorkingCopy());
        QCOMPARE(*tab.workingCopy(), *connected.model().loraConfig());
        QVERIFY(!tab.hasChanges());
        QVERIFY(tab.isConnected());
        QCOMPARE(tab.connectionText(), connected.rig.portFolder() + QStringLiteral("/ttyUSB0"));
        QVERIFY(tab.caption().startsWith(QStringLiteral("Radio settings below belong to the active base station.")));

        // The scripted radio: EU868, LongFast, three hops, transmitting.
        QCOMPARE(tab.regionLabels(), QStringList{eu868Label});
        QCOMPARE(tab.regionIndex(), 0);
        QCOMPARE(tab.presetLabels().value(tab.presetIndex()), QStringLiteral("Long Range \u2013 Fast"));
        QCOMPARE(tab.hopLimitLabel(), QStringLiteral("Maximum hops: 3"));

        // Changing a field and changing it back is no change.
        tab.setHopLimit(5);
        QVERIFY(tab.hasChanges());
        QCOMPARE(tab.changeSummary(), QStringLiteral("Hops: 3 → 5"));
        tab.setHopLimit(3);
        QVERIFY(!tab.hasChanges());
        QCOMPARE(tab.changeSummary(), QStringLiteral("No settings will change."));

        // The steppers keep to their ranges.
        tab.setHopLimit(8);
        tab.setTxPower(31);
        tab.setChannelNum(256);
        QVERIFY(!tab.hasChanges());
        tab.setChannelNum(0);
        QCOMPARE(tab.frequencySlotLabel(), QStringLiteral("Frequency slot: Automatic"));
        tab.setTxPower(0);
        QCOMPARE(tab.transmitPowerLabel(), QStringLiteral("Regional default"));
        tab.setTxPower(30);
        QCOMPARE(tab.transmitPowerLabel(), QStringLiteral("30 dBm"));
        tab.setPresetIndex(3);
        QCOMPARE(tab.changeSummary().split(u'\n').first(),
                 QStringLiteral("Preset: Long Range \u2013 Fast → Medium Range \u2013 Fast"));

        // The recommended setup returns to what this radio already has.
        tab.applyRecommended();
        QCOMPARE(tab.transmitPowerLabel(), QStringLiteral("Regional default"));
        QCOMPARE(tab.presetIndex(), 0);
    }

    void applyingSendsTheWorkingCopyAfterConfirmationAndReadsItBack() {
        ConnectedTab connected;
        QVERIFY(connected.waitForSettings());
        RadioSettingsPresenter& tab = *connected.tab;
        tab.setShown(true);

        tab.setHopLimit(6);
        tab.setTxEnabled(false);
        tab.requestApply();
        QVERIFY(tab.showingConfirmation());
        QCOMPARE(tab.changeSummary(), QStringLiteral("Hops: 3 → 6\nTransmit: disabled"));
        tab.cancelApply();
        QVERIFY(!tab.showingConfirmation());
        QVERIFY(connected.radio.settingsWrites().empty());

        tab.requestApply();
        tab.confirmApply();
        QVERIFY(!tab.showingConfirmation());
        QVERIFY(QTest::qWaitFor([&] { return !connected.radio.settingsWrites().empty(); }, 10000));
        QCOMPARE(connected.radio.settingsWrites().back().hop_limit(), 6u);
        // Read back from the radio, the applied settings are the working copy
        // and nothing is left to apply.
        QVERIFY(QTest::qWaitFor([&] { return connected.model().loraConfig()->hopLimit == 6; }, 15000));
        QCOMPARE(*tab.workingCopy(), *connected.model().loraConfig());
        QVERIFY(!tab.hasChanges());
    }

    void settingsFromTheRadioReplaceEditsWhileShown() {
        ConnectedTab connected;
        QVERIFY(connected.waitForSettings());
        RadioSettingsPresenter& tab = *connected.tab;
        tab.setShown(true);  // reads the settings again
        QVERIFY(connected.waitForRead());
        tab.setChannelNum(9);
        QVERIFY(tab.hasChanges());

        QSignalSpy arrived(&connected.model(), &ValdrunModel::loraConfigChanged);
        tab.readFromRadio();
        QTRY_VERIFY_WITH_TIMEOUT(arrived.count() == 1, 10000);
        QCOMPARE(tab.channelNum(), 0);
        QVERIFY(!tab.hasChanges());

        // Hidden, the tab keeps its working copy.
        tab.setShown(false);
        tab.setChannelNum(9);
        tab.readFromRadio();
        QTRY_VERIFY_WITH_TIMEOUT(arrived.count() == 2, 10000);
        QCOMPARE(tab.channelNum(), 9);
    }

    void afterADisconnectTheWorkingCopyStaysAndApplyingIsGeneral() {
        ConnectedTab connected;
        QVERIFY(connected.waitForSettings());
        RadioSettingsPresenter& tab = *connected.tab;
        tab.setShown(true);
        QVERIFY(connected.waitForRead());
        tab.disconnect();
        QVERIFY(!connected.model().loraConfig().has_value());
        QVERIFY(tab.hasWorkingCopy());
        QVERIFY(tab.hasChanges());
        QCOMPARE(tab.changeSummary(), QStringLiteral("The connected radio configuration will be updated."));
        QCOMPARE(tab.connectionText(), QStringLiteral("Not connected"));
        QCOMPARE(tab.statusText(), QStringLiteral("Activate a base station in the Meshtastic sidebar."));
        // The radio client stops its bridge after the model has let go.
        QVERIFY(QTest::qWaitFor([] { return runningChildren().isEmpty(); }, 10000));
    }

    void withAPortTheReconnectButtonReconnectsIt() {
        ConnectedTab connected;
        QVERIFY(connected.waitForSettings());
        ValdrunModel& model = connected.model();
        ContentViewState state(model, model.bluetoothTrackers(), model.localNetwork(), connected.rig.defaults());
        MainToolbarPresenter toolbar(state);
        QSignalSpy opened(&toolbar, &MainToolbarPresenter::openSettingsRequested);
        QCOMPARE(toolbar.reconnectAccessibleName(), QStringLiteral("Reconnect Meshtastic USB base"));
        QCOMPARE(toolbar.reconnectToolTip(), model.connectionState() + QStringLiteral(". Reconnect the USB base."));

        // The attempt ends by setting the connected port (none on failure).
        QSignalSpy ended(&model, &ValdrunModel::connectedPortChanged);
        toolbar.reconnect();
        QCOMPARE(model.connectionState(), QStringLiteral("Connecting…"));
        QCOMPARE(opened.count(), 0);
        QCOMPARE(model.selectedSettingsTab(), ValdrunModel::SettingsTab::general);
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() > 0, 15000);
        QVERIFY(model.connectedPort().has_value());
    }
};

VALDRUN_VIEW_TEST_MAIN(RadioSettingsPresenterTests)
#include "RadioSettingsPresenterTests.moc"
