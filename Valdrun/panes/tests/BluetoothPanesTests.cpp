// The Bluetooth section's presenters over the real monitor, driven through a
// fake central and a manual clock: the sidebar's rows and sections, the
// content pane's choice, the finder's readout and the inspector.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QAbstractItemModelTester>

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/bluetooth/TrackedDevicesFile.h"
#include "Valdrun/panes/bluetooth/BluetoothContentPresenter.h"
#include "Valdrun/panes/bluetooth/BluetoothFinderPresenter.h"
#include "Valdrun/panes/bluetooth/BluetoothInspectorPresenter.h"
#include "Valdrun/panes/bluetooth/BluetoothSidebarPresenter.h"
#include "Valdrun/tests/doubles/FakeBluetoothCentral.h"
#include "Valdrun/panes/tests/PaneRig.h"
#include "Valdrun/windows/tests/QmlWarnings.h"

#include "core/BluetoothFinderReadout.h"
#include "core/BluetoothPaneTexts.h"
#include "core/TrackedBluetoothDevice.h"

#include <memory>

using namespace std::chrono_literals;
using namespace valdrun;
using namespace valdrun::testing;

namespace {

// Fixed device identifiers in UUID text form, written in upper case; the content pane's deviceID
// is compared with their lower-cased text, so the pane does not echo them unchanged.
const std::string keys = "0A1B2C3D-0000-4000-8000-000000000001";
const std::string bike = "B1CE0000-0000-4000-8000-000000000002";
const std::string phones = "07E40000-0000-4000-8000-000000000003";
const std::string tag = "07E40000-0000-4000-8000-000000000004";

// Dereferences the parse result without checking it, so only texts that parse may be passed, as
// the four constants above do.
jsonwire::Uuid uuid(const std::string& text) { return *jsonwire::Uuid::parse(text); }

// A record an earlier run left, last heard an hour before the test's start.
core::TrackedBluetoothDevice record(const std::string& id, const std::string& name,
                                    std::optional<double> latitude = std::nullopt,
                                    std::optional<double> longitude = std::nullopt, bool alert = false) {
    // A fresh ManualClock gives the start instant, and the record's two instants are both set an
    // hour before it. The sidebar therefore reads "Last seen 1 hour ago" until the test's clock
    // moves.
    const jsonwire::Instant seen = ManualClock().now() - 1h;
    // The name fills two fields. The -71 is shown as the last signal ("-71 dBm"), and the final
    // 30.0 is the loss-alert delay in seconds, which the inspector shows as choice index 1.
    return {uuid(id), name, name, seen, seen, -71, latitude, longitude, alert, 30.0};
}

// The Bluetooth section shown (so the monitor scans) with its presenters.
struct Panes : PaneRig {
    // Declared in the derived struct, so these presenters are destroyed before the PaneRig base
    // and the monitor, state and display they refer to.
    std::unique_ptr<BluetoothSidebarPresenter> sidebar;
    std::unique_ptr<BluetoothContentPresenter> content;
    std::unique_ptr<BluetoothFinderPresenter> finder;
    std::unique_ptr<BluetoothInspectorPresenter> inspector;

    // Records are stored before open() so that the model finds them when the window starts; an
    // empty list leaves the store untouched.
    explicit Panes(const std::vector<core::TrackedBluetoothDevice>& stored = {}) {
        if (!stored.empty()) rig.storeTrackedBluetoothDevices(stored);
        // The presenters are made only after open(), because they take the monitor, *state and
        // *display that the opened window provides.
        open(NetworkSection::bluetooth);
        sidebar = std::make_unique<BluetoothSidebarPresenter>(monitor(), *state, *display);
        content = std::make_unique<BluetoothContentPresenter>(monitor(), *state, *display);
        finder = std::make_unique<BluetoothFinderPresenter>(monitor(), *state, *display);
        inspector = std::make_unique<BluetoothInspectorPresenter>(monitor(), *state, *display);
    }

    // Every presenter and helper here goes through this one tracker manager, so a change made
    // through one presenter shows in the others.
    BluetoothTrackerManager& monitor() const { return rig.model().bluetoothTrackers(); }

    // Each hearing comes after the monitor's 2 s pause per device.
    void hear(const std::string& id, const QString& name, int rssi) {
        // Each call moves the clock by 2 s, so three hearings move it by 6 s. This is why a device
        // heard one call earlier reads "2 seconds ago".
        clock.advance(2s);
        rig.hearBluetooth(id, name, rssi);
    }
    // Sets the selection directly rather than through a sidebar row, so it can select an id that
    // is in no list.
    void select(const std::string& id) { state->setSelectedBluetoothID(uuid(id)); }
    // Tracks the heard entry whose id matches; an id the monitor has not heard tracks nothing.
    void track(const std::string& id) {
        for (const auto& device : monitor().devices()) {
            if (device.id == uuid(id)) monitor().track(device);
        }
    }
    // describeRows renders each row as "section | name | subtitle | symbol tint | badges", with
    // badges given as symbol/label pairs joined by commas.
    QStringList rows() const { return describeRows(*sidebar->rows()); }
};

}  // namespace

class BluetoothPanesTests : public QObject {
    Q_OBJECT

private slots:
    // Gathers every symbol name the core rules can return and expects unshippedSymbols to report
    // none missing from the shipped set.
    void everySymbolTheRulesNameIsShipped() {
        using Band = core::BluetoothProximityBand;
        using Trend = core::BluetoothProximityTrend;
        std::vector<std::string_view> symbols;
        // Both values of the flag are tried; the tracked badges get the same flag twice, so only
        // the all-off and all-on cases are covered.
        for (const bool flag : {false, true}) {
            symbols.push_back(core::nearbyBluetoothDeviceSymbol(flag).symbol);
            symbols.push_back(core::trackedBluetoothDeviceSymbol(flag).symbol);
            for (const auto& badge : core::nearbyBluetoothDeviceBadges(flag)) symbols.push_back(badge.symbol);
            for (const auto& badge : core::trackedBluetoothDeviceBadges(flag, flag)) symbols.push_back(badge.symbol);
        }
        const jsonwire::Instant now = ManualClock().now();
        // Each of the four trends is read once with a last hearing now and once with none: sixteen
        // readout symbols in all.
        for (const auto trend : {Trend::acquiring, Trend::warmer, Trend::steady, Trend::colder}) {
            for (const auto& heard : {std::optional(now), std::optional<jsonwire::Instant>()}) {
                const auto readout = core::bluetoothFinderReadout({-60, trend, Band::nearby}, heard, now);
                symbols.push_back(readout.symbol);
                symbols.push_back(readout.trendSymbol);
            }
        }
        QCOMPARE(unshippedSymbols(symbols), QStringList());
    }

    // While the monitor scans, the placeholder invites waiting. After scanning stops it reports
    // that nothing was found, and the footer state mirrors the monitor's.
    void sidebarShowsAPlaceholderWhileNoDeviceIsKnown() {
        Panes panes;
        QVERIFY(!panes.sidebar->showsList());
        QCOMPARE(panes.sidebar->placeholderTitle(), QStringLiteral("Looking for devices"));
        QCOMPARE(panes.sidebar->placeholderDescription(),
                 QStringLiteral("Devices appear as the computer hears them during this scan."));
        panes.monitor().stopScanning();
        QCOMPARE(panes.sidebar->placeholderTitle(), QStringLiteral("No Bluetooth devices found"));
        QCOMPARE(panes.sidebar->state(), panes.monitor().state());
    }

    // Tracked records come first in stored order. Heard devices that are not tracked follow in the
    // order they were heard, and a tracked device that is heard keeps its place but shows a live
    // subtitle.
    void sidebarListsTrackedRecordsThenTheOtherDevicesHeard() {
        Panes panes({record(bike, "Bike lock", 52.52, 13.405, true), record(keys, "Keys")});
        QVERIFY(panes.sidebar->showsList());
        QCOMPARE(panes.rows(), (QStringList{
            "Tracked | Bike lock | Last seen 1 hour ago | antenna.radiowaves.left.and.right.slash secondary | "
            "location.fill/Last-seen location recorded,bell.badge.fill/Signal-loss alert enabled",
            "Tracked | Keys | Last seen 1 hour ago | antenna.radiowaves.left.and.right.slash secondary | ",
        }));
        // True while no untracked device has been heard, even though the list itself shows.
        QVERIFY(panes.sidebar->showsEmptyNearby());

        panes.hear(keys, QStringLiteral("Keys"), -58);
        panes.hear(phones, QStringLiteral("Headphones"), -67);
        // The markup in the name is passed through as text and appears in the row unchanged.
        panes.hear(tag, QStringLiteral("<b>Tag</b>"), -80);
        QCOMPARE(panes.rows(), (QStringList{
            "Tracked | Bike lock | Last seen 1 hour ago | antenna.radiowaves.left.and.right.slash secondary | "
            "location.fill/Last-seen location recorded,bell.badge.fill/Signal-loss alert enabled",
            "Tracked | Keys | Nearby · -58 dBm | dot.radiowaves.left.and.right green | ",
            "Nearby | Headphones | Bluetooth LE · -67 dBm | dot.radiowaves.left.and.right blue | ",
            "Nearby | <b>Tag</b> | Bluetooth LE · -80 dBm | dot.radiowaves.left.and.right blue | ",
        }));
        QVERIFY(!panes.sidebar->showsEmptyNearby());
        // The relative time follows the clock as the monitor reports.
        panes.clock.advance(1h);
        // The record was last seen 1 h before the start; after three hearings (6 s) and one more
        // hour it is just over 2 h old, so the text reads "2 hours ago".
        QCOMPARE(panes.sidebar->rows()->rows().front().subtitle, QStringLiteral("Last seen 2 hours ago"));
    }

    // Finding tints the row green and adds a "Currently finding" badge; stopping removes the badge
    // again.
    void theDeviceBeingFoundIsMarked() {
        Panes panes;
        panes.hear(phones, QStringLiteral("Headphones"), -67);
        panes.hear(tag, QStringLiteral("Tag"), -80);
        panes.monitor().startFinding(uuid(tag));
        QCOMPARE(panes.rows(), (QStringList{
            "Nearby | Headphones | Bluetooth LE · -67 dBm | dot.radiowaves.left.and.right blue | ",
            "Nearby | Tag | Bluetooth LE · -80 dBm | dot.radiowaves.left.and.right green | scope/Currently finding",
        }));
        panes.monitor().stopFinding();
        QVERIFY(panes.sidebar->rows()->rows().back().badges.isEmpty());
    }

    // Each row's name is the signal value before rounding. Both -67.5 and -63.5 round away from
    // zero, and three readings whose middle is -63 stay at -63.
    void signalTextsRoundHalvesAwayFromZero_data() {
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<QString>("strength");
        QTest::newRow("-67.5") << QList<int>{-67, -68} << QStringLiteral("-68 dBm");
        QTest::newRow("-63.5") << QList<int>{-63, -64} << QStringLiteral("-64 dBm");
        QTest::newRow("-63 of three") << QList<int>{-63, -64, -63} << QStringLiteral("-63 dBm");
    }
    // The same readings are given to a tracked device and to a heard-only one. The tracked row (0,
    // under "Tracked"), the nearby row (1) and the inspector must all show the same rounded text.
    void signalTextsRoundHalvesAwayFromZero() {
        QFETCH(QList<int>, readings);
        QFETCH(QString, strength);
        Panes panes({record(keys, "Keys")});
        for (const int rssi : readings) panes.hear(keys, QStringLiteral("Keys"), rssi);
        panes.hear(phones, QStringLiteral("Headphones"), readings[0]);
        for (const int rssi : readings.mid(1)) panes.hear(phones, QStringLiteral("Headphones"), rssi);
        QCOMPARE(panes.sidebar->rows()->rows()[0].subtitle, QStringLiteral("Nearby · ") + strength);
        QCOMPARE(panes.sidebar->rows()->rows()[1].subtitle, QStringLiteral("Bluetooth LE · ") + strength);
        panes.select(phones);
        QCOMPARE(panes.inspector->strengthText(), strength);
    }

    // The sidebar model must change by single inserts, updates and removals rather than resets.
    // QAbstractItemModelTester also checks each change for consistency.
    void rowsFollowTheMonitorOneByOne() {
        Panes panes({record(bike, "Bike lock")});
        DeviceRowListModel& rows = *panes.sidebar->rows();
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);

        panes.hear(phones, QStringLiteral("Headphones"), -67);
        panes.hear(tag, QStringLiteral("Tag"), -80);
        QCOMPARE(inserted.count(), 2);
        // Argument 1 of rowsInserted is the first new row: row 0 is the tracked bike lock, row 1
        // Headphones and row 2 Tag.
        QCOMPARE(inserted.last().at(1).toInt(), 2);  // at the end of "Nearby"

        changed.clear();
        panes.hear(phones, QStringLiteral("Headphones"), -50);
        QCOMPARE(changed.count(), 1);
        // Argument 0 of dataChanged is the top-left index; Headphones, at row 1, is the only row
        // that changes.
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 1);

        // Tracking moves the device from "Nearby" to "Tracked".
        panes.track(tag);
        // Tracking removes Tag from "Nearby" and inserts it after the bike lock, so the rows
        // become the bike lock, Tag, then Headphones.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(panes.rows().size(), 3);
        QVERIFY(panes.rows()[1].startsWith(QStringLiteral("Tracked | Tag | Nearby · -80 dBm")));
        QCOMPARE(resets.count(), 0);
    }

    // With stored records, the window starts with the first tracked device selected. Selecting a
    // row selects its device, and an index past the last row (5 of 2 rows) leaves the selection as
    // it was.
    void selectingARowSelectsItsDevice() {
        Panes panes({record(bike, "Bike lock")});
        panes.hear(phones, QStringLiteral("Headphones"), -67);
        QCOMPARE(panes.state->selectedBluetoothID(), uuid(bike));  // the window's first tracked device
        QCOMPARE(panes.sidebar->selectedRow(), 0);
        QSignalSpy changes(panes.sidebar.get(), &BluetoothSidebarPresenter::changed);
        panes.sidebar->select(1);
        QCOMPARE(panes.state->selectedBluetoothID(), uuid(phones));
        QCOMPARE(panes.sidebar->selectedRow(), 1);
        QVERIFY(!changes.isEmpty());
        panes.sidebar->select(5);
        QCOMPARE(panes.state->selectedBluetoothID(), uuid(phones));
    }

    // The content pane shows the first case that applies. With no selection, or with an id in
    // neither list, it shows the placeholder. A tracked record with both coordinates shows the
    // last-seen map, and a heard device that is not tracked offers find or track.
    void contentShowsTheFirstCaseThatApplies() {
        Panes panes({record(bike, "Bike lock", 52.52, 13.405)});
        panes.state->setSelectedBluetoothID(std::nullopt);
        QCOMPARE(panes.content->content(), BluetoothContentPresenter::Content::Placeholder);
        QCOMPARE(panes.content->placeholderTitle(), QStringLiteral("Looking for Bluetooth devices"));
        QCOMPARE(panes.content->placeholderDescription(), QStringLiteral("Listening for Bluetooth devices nearby."));

        panes.select(tag);  // in neither list
        QCOMPARE(panes.content->content(), BluetoothContentPresenter::Content::Placeholder);

        panes.select(bike);
        QCOMPARE(panes.content->content(), BluetoothContentPresenter::Content::LastSeenMap);
        QCOMPARE(panes.content->deviceName(), QStringLiteral("Bike lock"));
        QCOMPARE(panes.content->deviceID(), QString::fromStdString(bike).toLower());
        QCOMPARE(panes.content->latitude(), 52.52);
        QCOMPARE(panes.content->longitude(), 13.405);
        // The last-seen text is the record's last-seen instant formatted in full, not relative
        // like the sidebar's.
        QCOMPARE(panes.content->lastSeenText(), QStringLiteral("Nov 14, 2023, 4:13\u202FPM"));
        QCOMPARE(panes.content->lastSignalText(), QStringLiteral("-71 dBm"));

        panes.hear(phones, QStringLiteral("Headphones"), -67);
        panes.select(phones);
        QCOMPARE(panes.content->content(), BluetoothContentPresenter::Content::FindOrTrack);
        QCOMPARE(panes.content->deviceName(), QStringLiteral("Headphones"));

        // Without a location fix the tracked device has no place yet.
        panes.content->track();
        QCOMPARE(panes.content->content(), BluetoothContentPresenter::Content::TrackingNotice);
        QCOMPARE(panes.content->deviceName(), QStringLiteral("Headphones"));

        // Finding starts for the selected device. Selecting another device shows that device's own
        // case, while the finder keeps running in the monitor.
        panes.content->findNearby();
        QCOMPARE(panes.content->content(), BluetoothContentPresenter::Content::Finder);
        // The finder shows only while its device is selected.
        panes.select(bike);
        QCOMPARE(panes.content->content(), BluetoothContentPresenter::Content::LastSeenMap);

        panes.monitor().stopFinding();
        // The placeholder texts are read while another case shows; once finding stops they no
        // longer read as the scanning ones.
        QCOMPARE(panes.content->placeholderTitle(), QStringLiteral("Choose a Bluetooth device"));
        QCOMPARE(panes.content->placeholderDescription(), QStringLiteral("Select a nearby device in the sidebar."));
    }

    // A record with a latitude but no longitude counts as having no location: the pane shows the
    // notice and the inspector shows no coordinates.
    void aRecordWithHalfACoordinateGetsTheNotice() {
        Panes panes({record(bike, "Bike lock", 52.52, std::nullopt)});
        panes.select(bike);
        QCOMPARE(panes.content->content(), BluetoothContentPresenter::Content::TrackingNotice);
        QVERIFY(!panes.inspector->hasLocation());
    }

    void finderLosesTheSignalAfterMoreThanFiveSeconds() {
        Panes panes;
        panes.hear(tag, QStringLiteral("Tag"), -60);
        panes.select(tag);
        panes.content->findNearby();
        // Heard without advancing the clock, so the finder starts with two readings of -60 and the
        // signal was last heard at the finder's start.
        panes.rig.hearBluetooth(tag, QStringLiteral("Tag"), -60);  // heard again at the finder's start
        QCOMPARE(panes.finder->name(), QStringLiteral("Tag"));
        QCOMPARE(panes.finder->trendText(), QStringLiteral("Measuring signal…"));
        QCOMPARE(panes.finder->trendSymbol(), QStringLiteral("waveform.path.ecg"));
        QCOMPARE(panes.finder->readout(), QStringLiteral("-60"));
        QVERIFY(panes.finder->showsUnit());
        QCOMPARE(panes.finder->tint(), QStringLiteral("mint"));
        QCOMPARE(panes.finder->meter(), 40.0 / 55);
        QCOMPARE(panes.finder->lastSeenText(), QStringLiteral("now"));

        // The finder's 0.25 s reports re-check the loss; 5.0 s is not lost.
        panes.clock.advance(5000ms);
        QVERIFY(!panes.finder->signalLost());
        QCOMPARE(panes.finder->symbol(), QStringLiteral("dot.radiowaves.left.and.right"));
        QCOMPARE(panes.finder->lastSeenText(), QStringLiteral("5 seconds ago"));

        // 5.1 s is, at the latest on the next report.
        panes.clock.advance(100ms);
        // 5.0 + 0.1 + 0.15 = 5.25 s, by which point a 0.25 s report has seen more than 5 s pass,
        // so the loss shows.
        panes.clock.advance(150ms);
        QVERIFY(panes.finder->signalLost());
        QCOMPARE(panes.finder->symbol(), QStringLiteral("antenna.radiowaves.left.and.right.slash"));
        QCOMPARE(panes.finder->readout(), QStringLiteral("Signal lost"));
        QVERIFY(!panes.finder->showsUnit());
        QCOMPARE(panes.finder->meter(), 0.0);
        QCOMPARE(panes.finder->tint(), QStringLiteral("secondary"));
        QCOMPARE(panes.finder->trendText(), QStringLiteral("Move around to find the signal again"));
        QCOMPARE(panes.finder->trendSymbol(), QStringLiteral("questionmark.circle"));

        // A new hearing clears the loss at once, without waiting for a report.
        panes.rig.hearBluetooth(tag, QStringLiteral("Tag"), -45);
        QVERIFY(!panes.finder->signalLost());
        QCOMPARE(panes.finder->readout(), QStringLiteral("-53"));  // the median of -60, -60 and -45
    }

    // The sound switch is passed through to the monitor. Stopping from the finder ends both
    // finding and scanning, and the content pane returns to find or track.
    void finderSoundAndStop() {
        Panes panes;
        panes.hear(tag, QStringLiteral("Tag"), -60);
        panes.select(tag);
        panes.content->findNearby();
        QVERIFY(!panes.finder->soundEnabled());
        panes.finder->setSoundEnabled(true);
        QVERIFY(panes.monitor().finderSoundEnabled());
        QVERIFY(panes.finder->soundEnabled());

        panes.finder->stopFinding();
        QVERIFY(!panes.monitor().isFinding());
        QVERIFY(!panes.monitor().isScanning());
        QCOMPARE(panes.content->content(), BluetoothContentPresenter::Content::FindOrTrack);
    }

    // Three selections over the same setup: a device that is only heard, a record that is only
    // tracked, and a tracked record that is also heard. The record's name wins over the heard one,
    // so the last row's title is "My keys".
    void inspectorShowsWhatTheSelectedDeviceIs_data() {
        QTest::addColumn<std::string>("selected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("tracked");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("strength");
        QTest::addColumn<QString>("proximity");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("showsTrack");
        QTest::addColumn<bool>("hasLocation");
        QTest::addColumn<QString>("lastSignal");  // the tracked record's
        QTest::addColumn<QString>("lastSeen");    // the live entry's
        QTest::newRow("heard only") << phones << "Headphones" << "Bluetooth Low Energy device" << false << ""
                                    << "-67 dBm" << "Farther away" << true << true << false << "" << "now";
        QTest::newRow("tracked only") << bike << "Bike lock" << "Bluetooth Low Energy device" << true
                                      << "Not currently nearby" << "Not currently heard" << "" << false << false
                                      << true << "-71 dBm" << "";
        // Hearing a tracked device updates its record.
        QTest::newRow("tracked and heard") << keys << "My keys" << "Bluetooth Low Energy device" << true << "Nearby"
                                           << "-58 dBm" << "Nearby" << true << false << false << "-58 dBm"
                                           << "2 seconds ago";
    }
    void inspectorShowsWhatTheSelectedDeviceIs() {
        QFETCH(std::string, selected);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, tracked);
        QFETCH(QString, status);
        QFETCH(QString, strength);
        QFETCH(QString, proximity);
        QFETCH(bool, live);
        QFETCH(bool, showsTrack);
        QFETCH(bool, hasLocation);
        QFETCH(QString, lastSignal);
        QFETCH(QString, lastSeen);
        // The bike record has both coordinates, which the location columns expect; the keys record
        // has none.
        Panes panes({record(bike, "Bike lock", 52.52, 13.405), record(keys, "My keys")});
        panes.hear(keys, QStringLiteral("Keys"), -58);
        panes.hear(phones, QStringLiteral("Headphones"), -67);
        panes.select(selected);
        BluetoothInspectorPresenter& inspector = *panes.inspector;
        QVERIFY(inspector.showsDevice());
        QCOMPARE(inspector.title(), title);
        QCOMPARE(inspector.subtitle(), subtitle);
        QCOMPARE(inspector.isTracked(), tracked);
        if (tracked) {
            QCOMPARE(inspector.name(), title);
            QCOMPARE(inspector.statusText(), status);
            QCOMPARE(inspector.lastSignalText(), lastSignal);
            // Only the start of the text is compared.
            QVERIFY(inspector.lastHeardText().startsWith(QStringLiteral("Nov 14, 2023, ")));
        }
        QCOMPARE(inspector.strengthText(), strength);
        QCOMPARE(inspector.isLive(), live);
        if (live) {
            QCOMPARE(inspector.proximityText(), proximity);
            QCOMPARE(inspector.liveLastSeenText(), lastSeen);
            // Each live device here has been heard exactly once, so its measurement count is 1.
            QCOMPARE(inspector.measurementsText(), QStringLiteral("1"));
            QCOMPARE(inspector.findButtonText(), QStringLiteral("Find Nearby"));
        }
        QCOMPARE(inspector.showsTrackButton(), showsTrack);
        QCOMPARE(inspector.hasLocation(), hasLocation);
        if (hasLocation) {
            // Coordinates are shown with five decimals.
            QCOMPARE(inspector.latitudeText(), QStringLiteral("52.52000"));
            QCOMPARE(inspector.longitudeText(), QStringLiteral("13.40500"));
        }
    }

    // The inspector shows its placeholder both with nothing selected and with a selected id that
    // the monitor has not heard.
    void inspectorPlaceholderWithoutADevice() {
        Panes panes;
        QVERIFY(!panes.inspector->showsDevice());
        panes.select(phones);
        QVERIFY(!panes.inspector->showsDevice());
        QCOMPARE(panes.inspector->placeholderTitle(), QStringLiteral("Select a Bluetooth device"));
    }

    void inspectorMeshtasticSubtitleAndFinding() {
        Panes panes;
        panes.clock.advance(2s);
        // The advertisement goes straight to the fake central after the same 2 s pause that hear()
        // keeps. Because it carries the Meshtastic service, both the inspector and the row name
        // the device as Meshtastic.
        panes.rig.central().advertise(
            {uuid(tag), QStringLiteral("Base"), std::nullopt, {BluetoothTrackerManager::meshtasticService()}, -60});
        panes.select(tag);
        QCOMPARE(panes.inspector->subtitle(), QStringLiteral("Meshtastic over Bluetooth"));
        QVERIFY(panes.sidebar->rows()->rows().front().subtitle.startsWith(QStringLiteral("Meshtastic · ")));
        // toggleFinding starts finding when idle and stops it when running, and the button text
        // follows.
        panes.inspector->toggleFinding();
        QVERIFY(panes.monitor().isFinding());
        QCOMPARE(panes.inspector->findButtonText(), QStringLiteral("Stop Finding"));
        panes.inspector->toggleFinding();
        QVERIFY(!panes.monitor().isFinding());
    }

    // There are eight delay choices, and the stored 30 s matches index 1. A stored delay that
    // matches no choice (45 s) gives index -1. Choosing index 4 stores 900 s, while index 8, past
    // the end, changes nothing.
    void alertAfterShowsOnlyAStoredChoice() {
        Panes panes({record(bike, "Bike lock")});
        panes.select(bike);
        BluetoothInspectorPresenter& inspector = *panes.inspector;
        QCOMPARE(inspector.alertDelayChoices().size(), 8);
        QCOMPARE(inspector.alertDelayIndex(), 1);  // 30 seconds
        QVERIFY(!inspector.lossAlertEnabled());
        inspector.setLossAlertEnabled(true);
        QVERIFY(panes.monitor().trackedDevices().front().lossAlertEnabled);
        QVERIFY(inspector.lossAlertEnabled());

        panes.monitor().setLossAlertDelay(45, uuid(bike));
        QCOMPARE(inspector.alertDelayIndex(), -1);
        inspector.chooseAlertDelay(4);
        QCOMPARE(panes.monitor().trackedDevices().front().lossAlertDelay, 900.0);
        QCOMPARE(inspector.alertDelayIndex(), 4);
        inspector.chooseAlertDelay(8);  // no such choice
        QCOMPARE(panes.monitor().trackedDevices().front().lossAlertDelay, 900.0);
    }

    // Each rename is written to the tracked-devices file at once and is stored exactly as typed,
    // spaces and an empty name included. Only the shown title and row name are wrapped in
    // isolation marks when the text holds a direction override.
    void renamingStoresTheTextAsTyped() {
        Panes panes({record(bike, "Bike lock")});
        panes.select(bike);
        // A name that could turn the texts around it is shown isolated (between
        // U+2068 and U+2069); the name field keeps it as typed.
        const struct {
            QString typed, shown;
        } names[] = {{QStringLiteral(" Bike  lock "), QStringLiteral(" Bike  lock ")},
                     {QString(), QString()},
                     {QStringLiteral("\u202eBike"), QStringLiteral("\u2068\u202eBike\u2069")}};
        for (const auto& [typed, shown] : names) {
            panes.inspector->rename(typed);
            QCOMPARE(panes.inspector->name(), typed);
            QCOMPARE(panes.inspector->title(), shown);
            QCOMPARE(panes.sidebar->rows()->rows().front().name, shown);
            const auto stored = TrackedDevicesFile(panes.rig.trackedBluetoothDevicesFile()).load();
            QCOMPARE(QString::fromStdString(stored.at(0).name), typed);
        }
    }

    // A device that is still heard stays selected after its record is dropped. The track button
    // shows again, and tracking it again makes it tracked.
    void stopTrackingKeepsAHeardDeviceSelected() {
        Panes panes({record(keys, "Keys")});
        panes.hear(keys, QStringLiteral("Keys"), -58);
        panes.select(keys);
        panes.inspector->stopTracking();
        QVERIFY(panes.monitor().trackedDevices().isEmpty());
        QCOMPARE(panes.state->selectedBluetoothID(), uuid(keys));
        QVERIFY(!panes.inspector->isTracked());
        QVERIFY(panes.inspector->showsTrackButton());
        panes.inspector->track();
        QVERIFY(panes.inspector->isTracked());
    }
};

VALDRUN_VIEW_TEST_MAIN(BluetoothPanesTests)
#include "BluetoothPanesTests.moc"
