// The main window's Local Network section over the platform's Avahi browsing
// and a real avahi-daemon, inside the private loopback-only network of
// run-with-private-avahi.sh: a published service reaches the sidebar, the
// device is tracked with its departure alert from the panes, its publisher
// stopping sends the alert that the inspector's "Monitor" row then reports,
// and Forget clears the selection.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/localnetwork/LocalNetworkDevicesFile.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/DeviceRowListModel.h"
#include "Valdrun/panes/localnetwork/LocalNetworkContentPresenter.h"
#include "Valdrun/panes/localnetwork/LocalNetworkInspectorPresenter.h"
#include "Valdrun/panes/localnetwork/LocalNetworkSidebarPresenter.h"
#include "Valdrun/panes/tests/PaneRig.h"
#include "Valdrun/platform/AvahiBonjourBrowsing.h"
#include "Valdrun/tests/doubles/PrivateAvahi.h"
#include "Valdrun/windows/tests/QmlWarnings.h"

#include <QTemporaryDir>

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace std::chrono_literals;
using namespace valdrun;
using namespace valdrun::testing;

namespace {

// Generous: the daemon and the sanitizers share a loaded machine.
constexpr int waitMs = 10000;

}  // namespace

class LocalNetworkPanesOverAvahiTests : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    PrivateAvahi avahi_;
    std::unique_ptr<PaneWindow> window_;
    MainWindowScene* main_ = nullptr;

    LocalNetworkBrowser& monitor() const { return window_->rig.model().localNetwork(); }
    QStringList rows() const { return describeRows(*main_->localNetworkSidebar()->rows()); }

private slots:
    void initTestCase() {
        if (!PrivateAvahi::onPrivateNetwork())
            QSKIP("run through run-with-private-avahi.sh: this test browses only a private loopback network");
        // The wrapper's namespace has loopback only; refuse to browse anything else.
        QCOMPARE(PrivateAvahi::interfaceNames(), QStringList{"lo"});
        QVERIFY(dir_.isValid());
        QVERIFY(avahi_.configure(dir_.path()));
    }

    void init() {
        window_ = std::make_unique<PaneWindow>();
        window_->rig.useBonjourBrowsing(std::make_unique<AvahiBonjourBrowsing>());
        window_->open();
        main_ = window_->main;
        QVERIFY(main_->window());
    }

    void cleanup() { window_.reset(); }

    void aPublishedDeviceIsTrackedAndItsDepartureReported() {
        auto daemon = avahi_.startDaemon();
        QVERIFY(daemon->ready());
        auto printer = PrivateAvahi::publish(QStringLiteral("Office Printer"), QStringLiteral("_ipp._tcp"), 631);
        QVERIFY(printer->ready());

        QCOMPARE(main_->localNetworkContent()->emptyTitle(), QStringLiteral("Choose a Local Network device"));
        main_->state().setNetwork(NetworkSection::localNetwork);
        QVERIFY(monitor().isScanning());
        QCOMPARE(main_->localNetworkContent()->emptyTitle(), QStringLiteral("Listening on the Local Network"));
        QTRY_COMPARE_WITH_TIMEOUT(
            rows(), QStringList{QStringLiteral("Available now | Office Printer | Printer | network green | ")}, waitMs);

        main_->localNetworkSidebar()->select(0);
        LocalNetworkInspectorPresenter& inspector = *main_->localNetworkInspector();
        QCOMPARE(inspector.name(), QStringLiteral("Office Printer"));
        QCOMPARE(inspector.interfaceText(), QStringLiteral("lo"));
        QCOMPARE(inspector.services(),
                 (QVariantList{QVariantMap{{"name", "Printer"}, {"type", "_ipp._tcp"}}}));
        QVERIFY(main_->localNetworkContent()->isOnline());

        // Tracked from the content pane, the alert switched on in the inspector.
        main_->localNetworkContent()->track();
        QVERIFY(main_->localNetworkContent()->isTracked());
        inspector.setLossAlertEnabled(true);
        inspector.chooseAlertDelay(0);  // 5 minutes
        QCOMPARE(rows(), QStringList{QStringLiteral(
                             "Tracked | Office Printer | Printer | network green | "
                             "bell.badge.fill/Network departure alert enabled")});
        QCOMPARE(inspector.monitorText(), QStringLiteral("Online · alarm armed"));
        const auto stored = LocalNetworkDevicesFile(window_->rig.localNetworkDevicesFile()).load();
        QCOMPARE(stored.size(), std::size_t(1));
        QVERIFY(stored.front().isTracked && stored.front().lossAlertEnabled);
        QCOMPARE(stored.front().lossAlertDelay, 300.0);

        // The publisher stops: offline, then the alert after the delay.
        printer->stop();
        QTRY_COMPARE_WITH_TIMEOUT(inspector.monitorText(), QStringLiteral("Offline · waiting for grace period"),
                                  waitMs);
        QCOMPARE(inspector.stateText(), QStringLiteral("Not currently seen"));
        QCOMPARE(main_->localNetworkContent()->availability(), QStringLiteral("Not currently available"));
        window_->clock.advance(305s);
        QCOMPARE(inspector.monitorText(), QStringLiteral("Offline · alert sent"));
        QCOMPARE(window_->rig.notifier().posted.size(), 1);
        QCOMPARE(rows(), QStringList{QStringLiteral(
                             "Tracked | Office Printer | Last seen 5 minutes ago | network.slash secondary | "
                             "bell.badge.fill/Network departure alert enabled")});

        inspector.forget();
        QCOMPARE(main_->state().selectedLocalNetworkID(), std::nullopt);
        QVERIFY(!main_->localNetworkSidebar()->showsList());
        QVERIFY(LocalNetworkDevicesFile(window_->rig.localNetworkDevicesFile()).load().empty());
    }
};

VALDRUN_VIEW_TEST_MAIN(LocalNetworkPanesOverAvahiTests)
#include "LocalNetworkPanesOverAvahiTests.moc"
