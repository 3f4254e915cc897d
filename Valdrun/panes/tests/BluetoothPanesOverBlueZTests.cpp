// The main window's Bluetooth section over the platform's own central and
// mocked BlueZ (python3-dbusmock on private buses): a device the adapter
// finds reaches the sidebar, is tracked from the content pane into the
// tracked-devices file, is found with the finder, and the footer follows the
// adapter's power.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QBluetoothAddress>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/bluetooth/TrackedDevicesFile.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/DeviceRowListModel.h"
#include "Valdrun/panes/bluetooth/BluetoothContentPresenter.h"
#include "Valdrun/panes/bluetooth/BluetoothFinderPresenter.h"
#include "Valdrun/panes/bluetooth/BluetoothInspectorPresenter.h"
#include "Valdrun/panes/bluetooth/BluetoothSidebarPresenter.h"
#include "Valdrun/panes/tests/PaneRig.h"
#include "Valdrun/platform/QtBluetoothCentral.h"
#include "Valdrun/tests/doubles/MockedBlueZ.h"
#include "Valdrun/windows/tests/QmlWarnings.h"

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace std::chrono_literals;
using namespace valdrun;
using namespace valdrun::testing;

namespace {

// Generous: the mock and the sanitizers share a loaded machine.
constexpr int waitMs = 10000;

const QString keysAddress = QStringLiteral("AA:BB:CC:DD:EE:01");

}  // namespace

class BluetoothPanesOverBlueZTests : public QObject {
    Q_OBJECT

    std::unique_ptr<MockedBlueZ> bluez_;
    std::unique_ptr<PaneWindow> window_;
    MainWindowScene* main_ = nullptr;

    BluetoothTrackerManager& monitor() const { return window_->rig.model().bluetoothTrackers(); }
    QStringList rows() const { return describeRows(*main_->bluetoothSidebar()->rows()); }

private slots:
    void init() {
        bluez_ = std::make_unique<MockedBlueZ>();
        if (!bluez_->start()) {
            // Only a run outside run-with-dbusmock.sh may go without the mock.
            if (onPrivateBuses()) QFAIL(qPrintable("mocked BlueZ did not start: " + bluez_->error()));
            QSKIP(qPrintable("mocked BlueZ unavailable: " + bluez_->error()));
        }
        window_ = std::make_unique<PaneWindow>();
        window_->rig.useBluetoothCentral(std::make_unique<QtBluetoothCentral>(window_->clock));
        window_->open();
        main_ = window_->main;
        QVERIFY(main_->window());
    }

    void cleanup() {
        window_.reset();
        bluez_.reset();
    }

    void aDeviceTheAdapterFindsIsTrackedAndFound() {
        QVERIFY(!main_->bluetoothSidebar()->showsList());
        QCOMPARE(main_->bluetoothSidebar()->placeholderTitle(), QStringLiteral("No Bluetooth devices found"));

        // Known to the adapter already (a device the mock adds during a scan
        // is first reported with a made-up strength); showing the section scans.
        QVERIFY(bluez_->addDevice(keysAddress, QStringLiteral("Keys"), -70));
        main_->state().setNetwork(NetworkSection::bluetooth);
        QTRY_VERIFY_WITH_TIMEOUT(monitor().isScanning(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(rows(), QStringList{QStringLiteral(
                                              "Nearby | Keys | Bluetooth LE · -70 dBm | dot.radiowaves.left.and.right blue | ")},
                                  waitMs);

        main_->bluetoothSidebar()->select(0);
        const auto keys = QtBluetoothCentral::identifierForAddress(QBluetoothAddress(keysAddress));
        QCOMPARE(main_->state().selectedBluetoothID(), keys);
        QCOMPARE(main_->bluetoothContent()->content(), BluetoothContentPresenter::Content::FindOrTrack);
        QCOMPARE(main_->bluetoothInspector()->strengthText(), QStringLiteral("-70 dBm"));

        // Tracked from the content pane: into the file and the "Tracked" section.
        main_->bluetoothContent()->track();
        const auto stored = TrackedDevicesFile(window_->rig.trackedBluetoothDevicesFile()).load();
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(stored.front().id, keys);
        QCOMPARE(stored.front().name, std::string("Keys"));
        QCOMPARE(rows(), QStringList{QStringLiteral(
                             "Tracked | Keys | Nearby · -70 dBm | dot.radiowaves.left.and.right green | ")});
        QCOMPARE(main_->bluetoothContent()->content(), BluetoothContentPresenter::Content::TrackingNotice);

        // The finder follows the adapter's readings.
        main_->bluetoothInspector()->toggleFinding();
        QVERIFY(monitor().isFinding());
        QCOMPARE(main_->bluetoothContent()->content(), BluetoothContentPresenter::Content::Finder);
        window_->clock.advance(2s);
        QVERIFY(bluez_->setRssi(keysAddress, -50));
        QTRY_COMPARE_WITH_TIMEOUT(main_->bluetoothFinder()->readout(), QStringLiteral("-60"), waitMs);  // the median
        QVERIFY(!main_->bluetoothFinder()->signalLost());
        // Lost after more than 5 s unheard, on the finder's next report.
        window_->clock.advance(5100ms);
        window_->clock.advance(250ms);
        QVERIFY(main_->bluetoothFinder()->signalLost());
        main_->bluetoothFinder()->stopFinding();
        QVERIFY(!monitor().isFinding());

        // Switched off: the footer says so.
        QVERIFY(bluez_->setPowered(false));
        QTRY_COMPARE_WITH_TIMEOUT(main_->bluetoothSidebar()->state(),
                                  QStringLiteral("Turn on Bluetooth to configure a tracker"), waitMs);
    }
};

VALDRUN_VIEW_TEST_MAIN(BluetoothPanesOverBlueZTests)
#include "BluetoothPanesOverBlueZTests.moc"
