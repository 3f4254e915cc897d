// The main window's state: sections and the monitors they run, the two
// selection rules, the movement path's node and the window's settings.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/tests/doubles/FakeBluetoothCentral.h"
#include "Valdrun/tests/doubles/FakeBonjourBrowsing.h"
#include "Valdrun/tests/doubles/ManualClock.h"
#include "Valdrun/windows/tests/AppRig.h"
#include "Valdrun/windows/tests/QmlWarnings.h"

#include <memory>

using namespace valdrun;
using namespace valdrun::testing;

namespace {

const std::string keys = "0A1B2C3D-0000-4000-8000-000000000001";
const std::string bike = "B1CE0000-0000-4000-8000-000000000002";
const std::string phone = "07E40000-0000-4000-8000-000000000003";

jsonwire::Uuid uuid(const std::string& text) { return *jsonwire::Uuid::parse(text); }

core::TrackedBluetoothDevice trackedRecord(const std::string& id, const std::string& name) {
    const jsonwire::Instant seen{std::chrono::seconds(1'699'990'000)};
    return {uuid(id), name, name, seen, seen, -60, std::nullopt, std::nullopt, false, 30.0};
}

// A model over doubles and one main window's state over it.
struct Window {
    // The clock is declared before the rig because members are built in declaration order, and the
    // rig is built from the clock.
    ManualClock clock;
    AppRig rig{clock};
    // Held by pointer so that each open() can replace it. A second open() builds a fresh state
    // over the same started rig and settings, which is how these tests stand in for a newly opened
    // window.
    std::unique_ptr<ContentViewState> state;

    BluetoothTrackerManager& bluetooth() const { return rig.model().bluetoothTrackers(); }
    LocalNetworkBrowser& localNetwork() const { return rig.model().localNetwork(); }

    // What a previous run left: the section chosen then.
    void storeSection(const QString& raw) { rig.defaults().setValue(QStringLiteral("main.selectedNetwork"), raw); }

    // The rig is started on the first call only; later calls reuse the running model, so stored
    // settings and heard devices carry over. Pass show=false to check what happens before
    // windowShown().
    ContentViewState& open(bool show = true) {
        ValdrunModel& model = rig.started() ? rig.model() : rig.start();
        // make_unique runs before the assignment, so the new state is built while the previous one
        // still exists, and the old one is destroyed when the pointer is reassigned.
        state = std::make_unique<ContentViewState>(model, model.bluetoothTrackers(), model.localNetwork(),
                                                   rig.defaults());
        if (show) state->windowShown();
        return *state;
    }

    // Tracks a device the Bluetooth monitor hears (a scan must run).
    void trackBluetooth(const std::string& id, const QString& name) {
        // The device must be heard first, because track() takes an entry from devices(); an ID
        // that was never heard is silently not tracked.
        rig.hearBluetooth(id, name, -60);
        for (const auto& device : bluetooth().devices()) {
            if (device.id == uuid(id)) bluetooth().track(device);
        }
    }

    // Returns nullptr when no listed name matches. Tests dereference the result directly, so the
    // device must already have been announced.
    const core::LocalNetworkDevice* listed(const QString& name) const {
        for (const auto& device : localNetwork().devices()) {
            if (QString::fromStdString(device.name) == name) return &device;
        }
        return nullptr;
    }
};

}  // namespace

class ContentViewStateTests : public QObject {
    Q_OBJECT

private slots:
    // With no stored section the window opens on the meshtastic section's map. Monitors are
    // checked at both levels: the managers' flags and the fake transports (central scanning flag,
    // live Bonjour browsers).
    void firstLaunchShowsTheMeshtasticSectionAndStartsNoMonitor() {
        Window window;
        ContentViewState& state = window.open();
        QCOMPARE(state.network(), NetworkSection::meshtastic);
        QCOMPARE(state.meshtasticSection(), MeshtasticSection::map);
        QVERIFY(!window.bluetooth().isScanning());
        QVERIFY(!window.localNetwork().isScanning());
        QVERIFY(!window.rig.central().scanning);
        QCOMPARE(window.rig.bonjour().liveBrowserCount(), 0);
        QCOMPARE(state.sidebarTitle(), QStringLiteral("Corvane Valdrun"));
    }

    // The section is carried as an int because the data columns use plain types. The last row
    // stores a lowercase name; it reads as the default meshtastic section, so the stored text must
    // match exactly.
    void theStoredSectionIsShownAndItsMonitorStarted_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("bluetoothScans");
        QTest::addColumn<bool>("browses");
        QTest::addColumn<QString>("sidebarTitle");
        QTest::newRow("Bluetooth") << "Bluetooth" << int(NetworkSection::bluetooth) << true << false << "Bluetooth";
        QTest::newRow("Local Network") << "Local Network" << int(NetworkSection::localNetwork) << false << true
                                       << "Local Network";
        QTest::newRow("Meshtastic") << "Meshtastic" << int(NetworkSection::meshtastic) << false << false
                                    << "Corvane Valdrun";
        QTest::newRow("not a section") << "bluetooth" << int(NetworkSection::meshtastic) << false << false
                                       << "Corvane Valdrun";
    }
    void theStoredSectionIsShownAndItsMonitorStarted() {
        QFETCH(QString, stored);
        QFETCH(int, section);
        QFETCH(bool, bluetoothScans);
        QFETCH(bool, browses);
        QFETCH(QString, sidebarTitle);
        Window window;
        window.storeSection(stored);
        // Not shown yet, so the section can be read from the settings while no monitor has
        // started.
        ContentViewState& state = window.open(false);
        QCOMPARE(int(state.network()), section);
        QVERIFY(!window.bluetooth().isScanning());  // nothing before the window is shown
        state.windowShown();
        QCOMPARE(window.bluetooth().isScanning(), bluetoothScans);
        QCOMPARE(window.localNetwork().isScanning(), browses);
        QCOMPARE(state.sidebarTitle(), sidebarTitle);
    }

    void aStoredBluetoothSectionSelectsTheFirstTrackedDevice() {
        Window window;
        window.storeSection(QStringLiteral("Bluetooth"));
        // Stored in the order Bike, Keys; the selection at open is the first of these.
        window.rig.storeTrackedBluetoothDevices({trackedRecord(bike, "Bike"), trackedRecord(keys, "Keys")});
        ContentViewState& state = window.open();
        QVERIFY(window.bluetooth().isScanning());
        QCOMPARE(state.selectedBluetoothID(), std::optional(uuid(bike)));
    }

    // Index 1 maps to localNetwork and writes its display name under main.selectedNetwork, the
    // same key storeSection() fills. An index outside the sections is ignored rather than clamped.
    void choosingASectionIsKeptInTheUserDefaults() {
        Window window;
        ContentViewState& state = window.open();
        state.setSectionIndex(1);
        QCOMPARE(state.network(), NetworkSection::localNetwork);
        QCOMPARE(window.rig.defaults().value(QStringLiteral("main.selectedNetwork")).toString(),
                 QStringLiteral("Local Network"));
        state.setSectionIndex(7);  // no such section: nothing changes
        QCOMPARE(state.network(), NetworkSection::localNetwork);
    }

    void leavingASectionStopsItsMonitorBeforeTheNextStarts() {
        Window window;
        window.storeSection(QStringLiteral("Bluetooth"));
        ContentViewState& state = window.open();
        QVERIFY(window.bluetooth().isScanning());

        // Each isScanningChanged signal records the flag at emission time. The expected lists
        // therefore prove the order: the old section's monitor stops before the new one starts.
        // Meshtastic has no monitor, so entering or leaving it produces one event only.
        QStringList events;
        connect(&window.bluetooth(), &BluetoothTrackerManager::isScanningChanged, this,
                [&] { events << (window.bluetooth().isScanning() ? "bluetooth on" : "bluetooth off"); });
        connect(&window.localNetwork(), &LocalNetworkBrowser::isScanningChanged, this,
                [&] { events << (window.localNetwork().isScanning() ? "browsing on" : "browsing off"); });

        state.setNetwork(NetworkSection::localNetwork);
        QCOMPARE(events, QStringList({"bluetooth off", "browsing on"}));
        // The fake central also stopped, so the scan really ended and not just the manager's flag.
        QVERIFY(!window.rig.central().scanning);

        events.clear();
        state.setNetwork(NetworkSection::meshtastic);
        QCOMPARE(events, QStringList({"browsing off"}));

        events.clear();
        state.setNetwork(NetworkSection::bluetooth);
        QCOMPARE(events, QStringList({"bluetooth on"}));
        QVERIFY(window.rig.central().scanning);
    }

    // Leaving Bluetooth ends the finder, clears the tracked ID, stops the scan and turns the
    // finder sound off.
    void leavingBluetoothEndsTheFinderAndSilencesIt() {
        Window window;
        window.storeSection(QStringLiteral("Bluetooth"));
        ContentViewState& state = window.open();
        window.rig.hearBluetooth(keys, QStringLiteral("Keys"), -60);
        window.bluetooth().startFinding(uuid(keys));
        window.bluetooth().setFinderSoundEnabled(true);
        QVERIFY(window.bluetooth().isFinding());

        state.setNetwork(NetworkSection::meshtastic);
        QVERIFY(!window.bluetooth().isFinding());
        QVERIFY(!window.bluetooth().trackedID().has_value());
        QVERIFY(!window.bluetooth().isScanning());
        QVERIFY(!window.bluetooth().finderSoundEnabled());

        // Leaving without a scan still switches the sound off.
        state.setNetwork(NetworkSection::bluetooth);
        // The scan is stopped by hand here. This shows the sound is switched off on leaving even
        // when no scan was running.
        window.bluetooth().stopScanning();
        window.bluetooth().setFinderSoundEnabled(true);
        state.setNetwork(NetworkSection::localNetwork);
        QVERIFY(!window.bluetooth().finderSoundEnabled());
    }

    // A section chosen before the window is shown is remembered, and its monitor starts on
    // windowShown().
    void sectionChangesBeforeTheWindowIsShownStartNothing() {
        Window window;
        ContentViewState& state = window.open(false);
        state.setNetwork(NetworkSection::bluetooth);
        QVERIFY(!window.bluetooth().isScanning());
        state.windowShown();
        QVERIFY(window.bluetooth().isScanning());
    }

    // A selection is kept while its device is tracked or heard. Otherwise it moves to the first
    // tracked device; for these rows that is always Bike.
    void aBluetoothSelectionSurvivesWhileTrackedOrHeard_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");
        // Tracked: Bike, Keys (in that order). Heard: Bike, Keys, Phone.
        QTest::newRow("tracked") << QString::fromStdString(keys) << QString::fromStdString(keys);
        QTest::newRow("heard, not tracked") << QString::fromStdString(phone) << QString::fromStdString(phone);
        QTest::newRow("neither") << "00000000-0000-4000-8000-00000000FFFF" << QString::fromStdString(bike);
        // The empty text becomes std::nullopt when the row runs, so "no selection" also falls back
        // to Bike.
        QTest::newRow("none") << "" << QString::fromStdString(bike);
    }
    void aBluetoothSelectionSurvivesWhileTrackedOrHeard() {
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        Window window;
        window.storeSection(QStringLiteral("Bluetooth"));
        ContentViewState& state = window.open();
        // Keys is tracked before Bike, yet the fallback rows expect Bike, following the tracked
        // order noted in the data rows.
        window.trackBluetooth(keys, QStringLiteral("Keys"));
        window.trackBluetooth(bike, QStringLiteral("Bike"));
        // Phone is heard only, with a weaker signal, and never tracked.
        window.rig.hearBluetooth(phone, QStringLiteral("Phone"), -70);

        state.setSelectedBluetoothID(selected.isEmpty() ? std::nullopt : jsonwire::Uuid::parse(selected.toStdString()));
        // Called directly, so each row checks the rule itself and not only its automatic runs.
        state.selectFirstTrackedBluetoothDeviceIfNeeded();
        QCOMPARE(state.selectedBluetoothID(), jsonwire::Uuid::parse(expected.toStdString()));
    }

    // Keys was never heard or tracked here. With nothing tracked, even an explicit selection is
    // cleared to nullopt.
    void withNothingTrackedTheBluetoothSelectionIsCleared() {
        Window window;
        window.storeSection(QStringLiteral("Bluetooth"));
        ContentViewState& state = window.open();
        state.setSelectedBluetoothID(uuid(keys));
        state.selectFirstTrackedBluetoothDeviceIfNeeded();
        QCOMPARE(state.selectedBluetoothID(), std::nullopt);
    }

    // The rule runs by itself whenever the tracked Bluetooth devices change, but only while the
    // Bluetooth section is the current one.
    void changesOfTheTrackedBluetoothDevicesRecheckTheSelection() {
        Window window;
        window.storeSection(QStringLiteral("Bluetooth"));
        ContentViewState& state = window.open();
        QCOMPARE(state.selectedBluetoothID(), std::nullopt);

        // Tracking the first device selects it.
        window.trackBluetooth(keys, QStringLiteral("Keys"));
        QCOMPARE(state.selectedBluetoothID(), std::optional(uuid(keys)));

        // Untracking a device that is still heard keeps it selected…
        window.bluetooth().stopTracking(uuid(keys));
        QCOMPARE(state.selectedBluetoothID(), std::optional(uuid(keys)));

        // …and in another section the rule does not run at all.
        window.trackBluetooth(bike, QStringLiteral("Bike"));
        // The selection is emptied and the section left before Bike is untracked, so the check
        // below runs with the rule out of play.
        state.setSelectedBluetoothID(std::nullopt);
        state.setNetwork(NetworkSection::meshtastic);
        window.bluetooth().stopTracking(uuid(bike));
        QCOMPARE(state.selectedBluetoothID(), std::nullopt);
    }

    // A local-network selection is kept while its device is listed, whether online, offline,
    // tracked or not. A tracked-list change reruns the rule automatically.
    void aLocalNetworkSelectionSurvivesWhileListed() {
        Window window;
        window.storeSection(QStringLiteral("Local Network"));
        ContentViewState& state = window.open();
        window.rig.announce(QStringLiteral("Printer"));
        // The second device gets an explicit service type; the first uses whatever announce()
        // defaults to.
        window.rig.announce(QStringLiteral("Apple TV"), QStringLiteral("_airplay._tcp"));
        const std::string printer = window.listed(QStringLiteral("Printer"))->id;
        const std::string tv = window.listed(QStringLiteral("Apple TV"))->id;

        // An untracked device that went offline but is still listed stays selected.
        state.setSelectedLocalNetworkID(printer);
        // Withdrawing marks the device offline but keeps it in the list, which is what the next
        // check relies on.
        window.rig.withdraw(QStringLiteral("Printer"));
        QVERIFY(!window.listed(QStringLiteral("Printer"))->isOnline);
        state.selectFirstTrackedLocalNetworkDeviceIfNeeded();
        QCOMPARE(state.selectedLocalNetworkID(), std::optional(printer));

        // Tracking changes the tracked list: the rule keeps the listed selection.
        window.localNetwork().track(QString::fromStdString(tv));
        QCOMPARE(state.selectedLocalNetworkID(), std::optional(printer));
        // The device is looked up by the selected ID each time; here it still resolves to the
        // printer entry.
        QCOMPARE(state.selectedLocalNetworkDevice()->name, "Printer");

        // Forgetting the selected untracked device leaves a selection naming nothing.
        window.localNetwork().forget(QString::fromStdString(printer));
        QCOMPARE(state.selectedLocalNetworkID(), std::optional(printer));
        // The ID survives forgetting, but the lookup now finds nothing and yields an empty
        // optional.
        QVERIFY(!state.selectedLocalNetworkDevice().has_value());

        // A selection naming nothing listed moves to the first tracked device.
        state.selectFirstTrackedLocalNetworkDeviceIfNeeded();
        // The selection named nothing listed, so it moved to the only tracked device.
        QCOMPARE(state.selectedLocalNetworkID(), std::optional(tv));

        // Forgetting the selected tracked device changes the tracked list: no
        // device is tracked any more, so the selection is cleared.
        window.localNetwork().forget(QString::fromStdString(tv));
        QCOMPARE(state.selectedLocalNetworkID(), std::nullopt);
    }

    void choosingAnotherNodeHidesTheMovementPath() {
        Window window;
        ContentViewState& state = window.open();
        ValdrunModel& model = window.rig.model();
        // The spy counts every movementNodeID change, both sets and clears.
        QSignalSpy cleared(&state.map(), &MeshMapWindowState::movementNodeIDChanged);

        model.setSelectedNodeID(7);
        state.map().setMovementNodeID(7);
        // Selecting the node that is already selected is not a change, so the path is kept.
        model.setSelectedNodeID(7);  // the same node again: the path stays
        QCOMPARE(state.map().movementNodeID(), std::optional<std::uint32_t>(7));

        model.setSelectedNodeID(8);
        QCOMPARE(state.map().movementNodeID(), std::nullopt);

        state.map().setMovementNodeID(8);
        model.setSelectedNodeID(std::nullopt);
        QCOMPARE(state.map().movementNodeID(), std::nullopt);
        // Four changes: set to 7, cleared by choosing 8, set to 8, cleared by choosing no node.
        // Re-selecting 7 added none.
        QCOMPARE(cleared.count(), 4);
    }

    // Before anything is saved there is no region, and both deltas read 0.1. The inner block only
    // limits the reference's name; that state lives until the next open() replaces it.
    void theMapRegionIsKeptInTheSettings() {
        Window window;
        {
            ContentViewState& state = window.open();
            QVERIFY(!state.map().hasSavedMapRegion());
            QCOMPARE(state.map().savedMapLatitudeDelta(), 0.1);
            QCOMPARE(state.map().savedMapLongitudeDelta(), 0.1);
            // Arguments are center latitude, center longitude, latitude delta and longitude delta,
            // as the read-back below confirms.
            state.map().saveMapRegion(52.52, 13.405, 0.02, 0.03);
        }
        // Another window reads what the first saved.
        ContentViewState& other = window.open();
        QVERIFY(other.map().hasSavedMapRegion());
        QCOMPARE(other.map().savedMapLatitude(), 52.52);
        QCOMPARE(other.map().savedMapLongitude(), 13.405);
        QCOMPARE(other.map().savedMapLatitudeDelta(), 0.02);
        QCOMPARE(other.map().savedMapLongitudeDelta(), 0.03);

        // Values that are not numbers read as the defaults.
        window.rig.defaults().setValue(QStringLiteral("map.latitudeDelta"), QStringLiteral("wide"));
        window.rig.defaults().setValue(QStringLiteral("map.centerLongitude"), QStringLiteral("nan"));
        ContentViewState& third = window.open();
        QCOMPARE(third.map().savedMapLatitudeDelta(), 0.1);
        QCOMPARE(third.map().savedMapLongitude(), 0.0);
    }

    // Per-window view state (meshtastic tab, message draft, fitted flag) starts fresh in each
    // window. The section does not, because choosing it is written to the settings.
    void aNewWindowStartsFromTheInitialViewState() {
        Window window;
        ContentViewState& first = window.open();
        first.setMeshtasticSection(MeshtasticSection::messages);
        first.setDraft(QStringLiteral("On my way"));
        first.map().setHasFittedMeshtasticDevices(true);
        // Index 0 is the Bluetooth section, so this both switches the section and stores
        // "Bluetooth" for the next window.
        first.setSectionIndex(0);
        ContentViewState& second = window.open();
        QCOMPARE(second.meshtasticSection(), MeshtasticSection::map);
        QVERIFY(second.draft().isEmpty());
        QVERIFY(!second.map().hasFittedMeshtasticDevices());
        QCOMPARE(second.network(), NetworkSection::bluetooth);  // from the settings
    }
};

// Expands to the test's entry point. The moc include below supplies the Q_OBJECT code, because the
// class is declared in this .cpp file.
VALDRUN_VIEW_TEST_MAIN(ContentViewStateTests)
#include "ContentViewStateTests.moc"
