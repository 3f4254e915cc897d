// The Local Network section's presenters over the real monitor, driven by a
// fake Bonjour browser and a manual clock: the sidebar's sections, rows and
// badges, the content pane and the inspector with its alarm texts.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/panes/localnetwork/LocalNetworkContentPresenter.h"
#include "Valdrun/panes/localnetwork/LocalNetworkInspectorPresenter.h"
#include "Valdrun/panes/localnetwork/LocalNetworkSidebarPresenter.h"
#include "Valdrun/panes/tests/PaneRig.h"
#include "Valdrun/windows/tests/QmlWarnings.h"

#include "core/LocalNetworkDevice.h"
#include "core/LocalNetworkPaneTexts.h"
#include "core/RawValueEnum.h"

#include <memory>

using namespace std::chrono_literals;
using namespace valdrun;
using namespace valdrun::testing;

namespace {

// A device an earlier run left, last seen a day before the test's start.
core::LocalNetworkDevice stored(const std::string& name, bool tracked = false, bool alert = false,
                                std::string domain = "local.") {
    core::LocalNetworkDevice device;
    device.id = core::LocalNetworkDevice::identifier(name, domain);
    device.name = name;
    // The identifier is built from `domain` on the line above, before this move empties it;
    // swapping the two lines would give every device the identifier of an empty domain.
    device.domain = std::move(domain);
    // A fresh ManualClock is used only for its starting instant, which the rows then read as "Last
    // seen yesterday", so the tests depend on every ManualClock starting at the same instant as
    // the rig's.
    device.lastSeen = ManualClock().now() - 24h;
    device.isTracked = tracked;
    device.lossAlertEnabled = alert;
    return device;
}

// The Local Network section shown (so the monitor browses) with its presenters.
struct Panes : PaneRig {
    // Each presenter is built in the constructor, after `open`, because it needs the state and
    // display clock that `open` creates.
    std::unique_ptr<LocalNetworkSidebarPresenter> sidebar;
    std::unique_ptr<LocalNetworkContentPresenter> content;
    std::unique_ptr<LocalNetworkInspectorPresenter> inspector;

    // Stored devices must reach the rig before `open`, which starts the model that loads them;
    // with no devices nothing is stored and the monitor starts empty.
    explicit Panes(const std::vector<core::LocalNetworkDevice>& devices = {}) {
        if (!devices.empty()) rig.storeLocalNetworkDevices(devices);
        open(NetworkSection::localNetwork);
        // All three presenters share one monitor, one selection state and one display clock, so a
        // change made through one presenter, such as tracking from the content pane, shows in the
        // other two.
        sidebar = std::make_unique<LocalNetworkSidebarPresenter>(monitor(), *state, *display);
        content = std::make_unique<LocalNetworkContentPresenter>(monitor(), *state, *display);
        inspector = std::make_unique<LocalNetworkInspectorPresenter>(monitor(), *state, *display);
    }

    LocalNetworkBrowser& monitor() const { return rig.model().localNetwork(); }

    // A linear search for the first device with that exact name; it returns an empty string when
    // none matches, so `select` with an unknown name selects an identifier that no device has.
    QString idOf(const QString& name) const {
        for (const auto& device : monitor().devices()) {
            if (QString::fromStdString(device.name) == name) return QString::fromStdString(device.id);
        }
        return {};
    }
    void select(const QString& name) { state->setSelectedLocalNetworkID(idOf(name).toStdString()); }
    // Each row is flattened by describeRows into "section | name | subtitle | symbol colour |
    // badges", so one string comparison checks the grouping, the order and the badge of every row.
    QStringList rows() const { return describeRows(*sidebar->rows()); }
};

}  // namespace

class LocalNetworkPanesTests : public QObject {
    Q_OBJECT

private slots:
    // Collects every kind symbol and both presence symbols, plus the row badge for each flag with
    // the second argument true; a badge that comes back empty adds nothing. The test passes only
    // if the icon catalog has a resource for each of them.
    void everySymbolTheRulesNameIsShipped() {
        std::vector<std::string_view> symbols;
        for (const auto kind : core::allCases<core::LocalNetworkDeviceKind>()) {
            symbols.push_back(core::localNetworkKindSymbol(kind));
        }
        for (const bool flag : {false, true}) {
            symbols.push_back(core::localNetworkPresenceSymbol(flag).symbol);
            if (const auto badge = core::localNetworkRowBadge(flag, true)) symbols.push_back(badge->symbol);
        }
        QCOMPARE(unshippedSymbols(symbols), QStringList());
    }

    // The placeholder follows the monitor: while it browses, the sidebar says it is looking; after
    // `stop`, it asks the user to start a scan and reports that the Local Network is ready.
    void sidebarShowsAPlaceholderWhileNoDeviceIsKnown() {
        Panes panes;
        QVERIFY(!panes.sidebar->showsList());
        QCOMPARE(panes.sidebar->placeholderTitle(), QStringLiteral("Looking for devices"));
        QCOMPARE(panes.sidebar->placeholderDescription(),
                 QStringLiteral("Bonjour devices will appear as they announce services."));
        QCOMPARE(panes.sidebar->state(), QStringLiteral("Looking for devices…"));
        panes.monitor().stop();
        QCOMPARE(panes.sidebar->placeholderTitle(), QStringLiteral("No Local Network devices"));
        QCOMPARE(panes.sidebar->placeholderDescription(),
                 QStringLiteral("Start a scan to listen for devices on this network."));
        QCOMPARE(panes.sidebar->state(), QStringLiteral("Local Network is ready"));
    }

    // Each row carries at most one badge: Garage NAS, tracked and with its alert on, shows the
    // alert bell, not the tracked checkmark that Office Mac shows.
    void sidebarGroupsDevicesWithOneBadgeEach() {
        Panes panes({stored("Old Printer"), stored("Garage NAS", true, true), stored("Office Mac", true)});
        // Loaded devices are offline until announced again.
        QCOMPARE(panes.rows(), (QStringList{
            "Tracked | Garage NAS | Last seen yesterday | network.slash secondary | "
            "bell.badge.fill/Network departure alert enabled",
            "Tracked | Office Mac | Last seen yesterday | network.slash secondary | checkmark.circle.fill/Tracked",
            "Seen before | Old Printer | Last seen yesterday | network.slash secondary | ",
        }));

        // Two services from one name merge into one device, whose subtitle joins their names in
        // announcement order: "AirPlay, AirPlay audio".
        panes.rig.announce(QStringLiteral("Living Room"), QStringLiteral("_airplay._tcp"));
        panes.rig.announce(QStringLiteral("Living Room"), QStringLiteral("_raop._tcp"));
        panes.rig.announce(QStringLiteral("Office Mac"), QStringLiteral("_ssh._tcp"));
        panes.rig.announce(QStringLiteral("<b>Laser</b>"));
        // Within a section, online devices come first: Office Mac, announced, moves above Garage
        // NAS. Available devices sort by name, and "<b>Laser</b>" comes before "Living Room"
        // because '<' sorts before 'L'. The markup stays literal text.
        QCOMPARE(panes.rows(), (QStringList{
            "Tracked | Office Mac | Remote login | network green | checkmark.circle.fill/Tracked",
            "Tracked | Garage NAS | Last seen yesterday | network.slash secondary | "
            "bell.badge.fill/Network departure alert enabled",
            "Available now | <b>Laser</b> | Printer | network green | ",
            "Available now | Living Room | AirPlay, AirPlay audio | network green | ",
            "Seen before | Old Printer | Last seen yesterday | network.slash secondary | ",
        }));

        // Only after its last service is withdrawn does the device fall back to "Seen before"; the
        // clock never moved, so it was last seen "now".
        panes.rig.withdraw(QStringLiteral("Living Room"), QStringLiteral("_airplay._tcp"));
        panes.rig.withdraw(QStringLiteral("Living Room"), QStringLiteral("_raop._tcp"));
        QVERIFY(panes.rows().contains(
            "Seen before | Living Room | Last seen now | network.slash secondary | "));
    }

    void selectingARowSelectsItsDevice() {
        Panes panes({stored("Office Mac", true), stored("Old Printer")});
        // Opening the window selects its first tracked device, here Office Mac in row 0;
        // `select(1)` then writes the second row's device into the shared state.
        QCOMPARE(panes.sidebar->selectedRow(), 0);  // the window's first tracked device
        panes.sidebar->select(1);
        QCOMPARE(panes.state->selectedLocalNetworkID(), panes.idOf(QStringLiteral("Old Printer")).toStdString());
        QCOMPARE(panes.sidebar->selectedRow(), 1);
    }

    void contentShowsTheSelectedDeviceOrItsEmptyState() {
        Panes panes({stored("Old Printer")});
        // With nothing selected the content pane shows its empty state, whose title depends on
        // whether the monitor is browsing: "Listening" while it scans, "Choose" after `stop`.
        QVERIFY(!panes.content->showsDevice());
        QCOMPARE(panes.content->emptyTitle(), QStringLiteral("Listening on the Local Network"));
        QCOMPARE(panes.content->emptyDescription(),
                 QStringLiteral("Select an available or previously seen device in the sidebar."));

        panes.select(QStringLiteral("Old Printer"));
        QVERIFY(panes.content->showsDevice());
        // A device loaded from storage has no services yet, so its kind falls back to the generic
        // "network" symbol until an announcement names one.
        QCOMPARE(panes.content->kindSymbol(), QStringLiteral("network"));  // no service known yet
        QVERIFY(!panes.content->isOnline());
        QCOMPARE(panes.content->availability(), QStringLiteral("Not currently available"));
        QCOMPARE(panes.content->serviceSummary(), QString());
        QCOMPARE(panes.content->note(), QStringLiteral("Last seen yesterday."));
        QVERIFY(!panes.content->isTracked());

        // An announcement without a service type gives a printer service, as the kind symbol and
        // the "Printer" summary show.
        panes.rig.announce(QStringLiteral("Old Printer"));
        QVERIFY(panes.content->isOnline());
        QCOMPARE(panes.content->kindSymbol(), QStringLiteral("printer.fill"));
        QCOMPARE(panes.content->availability(), QStringLiteral("Available on this network"));
        QCOMPARE(panes.content->serviceSummary(), QStringLiteral("Printer"));
        QCOMPARE(panes.content->note(),
                 QStringLiteral("Valdrun can currently see one or more services announced by this device."));
        panes.content->track();
        QVERIFY(panes.content->isTracked());

        panes.monitor().stop();
        panes.state->setSelectedLocalNetworkID(std::nullopt);
        QCOMPARE(panes.content->emptyTitle(), QStringLiteral("Choose a Local Network device"));
        QCOMPARE(panes.content->emptyDescription(),
                 QStringLiteral("Start a scan to discover devices that announce services through Bonjour."));
    }

    void inspectorShowsTheDevicesStatusAndServices() {
        // The empty domain is shown as "Local", while the announced device below shows its domain
        // "local." as it is.
        Panes panes({stored("Old Printer", false, false, "")});
        panes.select(QStringLiteral("Old Printer"));
        LocalNetworkInspectorPresenter& inspector = *panes.inspector;
        QVERIFY(inspector.showsDevice());
        QCOMPARE(inspector.name(), QStringLiteral("Old Printer"));
        QCOMPARE(inspector.kindSymbol(), QStringLiteral("network"));
        QCOMPARE(inspector.presence(), QStringLiteral("Seen before"));
        QCOMPARE(inspector.stateText(), QStringLiteral("Not currently seen"));
        QCOMPARE(inspector.lastSeenText(), QStringLiteral("Nov 13, 2023, 5:13\u202FPM"));
        QCOMPARE(inspector.domainText(), QStringLiteral("Local"));
        // A stored device has no interfaces, so "Not reported"; the rig's announcements report
        // "eth0".
        QCOMPARE(inspector.interfaceText(), QStringLiteral("Not reported"));
        QVERIFY(inspector.services().isEmpty());

        panes.rig.announce(QStringLiteral("Living Room"), QStringLiteral("_airplay._tcp"));
        panes.rig.announce(QStringLiteral("Living Room"), QStringLiteral("_raop._tcp"));
        panes.select(QStringLiteral("Living Room"));
        QCOMPARE(inspector.kindSymbol(), QStringLiteral("hifispeaker.fill"));
        QCOMPARE(inspector.presence(), QStringLiteral("Available now"));
        QCOMPARE(inspector.stateText(), QStringLiteral("Available"));
        QCOMPARE(inspector.domainText(), QStringLiteral("local."));
        QCOMPARE(inspector.interfaceText(), QStringLiteral("eth0"));
        QCOMPARE(inspector.services(), (QVariantList{
            QVariantMap{{"name", "AirPlay"}, {"type", "_airplay._tcp"}},
            QVariantMap{{"name", "AirPlay audio"}, {"type", "_raop._tcp"}},
        }));

        // An identifier that no device has leaves the inspector on its placeholder, the same as
        // having nothing selected.
        panes.state->setSelectedLocalNetworkID("no such device");
        QVERIFY(!inspector.showsDevice());
        QCOMPARE(inspector.placeholderTitle(), QStringLiteral("Select a Local Network device"));
    }

    void monitorRowFollowsTheAlarm() {
        Panes panes({stored("Garage NAS", true, true)});
        panes.select(QStringLiteral("Garage NAS"));
        LocalNetworkInspectorPresenter& inspector = *panes.inspector;
        QVERIFY(inspector.isTracked());
        QVERIFY(inspector.lossAlertEnabled());
        // Tracked with the alert on but not yet online: the alarm waits for the device to appear
        // before it arms.
        QCOMPARE(inspector.monitorText(), QStringLiteral("Waiting to see this device online"));

        panes.rig.announce(QStringLiteral("Garage NAS"), QStringLiteral("_smb._tcp"));
        QCOMPARE(inspector.monitorText(), QStringLiteral("Online · alarm armed"));
        // Choice 0 is 300 s. The 305 s advance below passes that delay by 5 s, so the next loss
        // check sends the alert.
        inspector.chooseAlertDelay(0);  // 5 minutes
        QCOMPARE(panes.monitor().devices().front().lossAlertDelay, 300.0);

        panes.rig.withdraw(QStringLiteral("Garage NAS"), QStringLiteral("_smb._tcp"));
        QCOMPARE(inspector.monitorText(), QStringLiteral("Offline · waiting for grace period"));
        // The alert goes out on a loss check; the row follows that report.
        QSignalSpy changes(&inspector, &LocalNetworkInspectorPresenter::changed);
        panes.clock.advance(305s);
        QCOMPARE(inspector.monitorText(), QStringLiteral("Offline · alert sent"));
        QVERIFY(!changes.isEmpty());
    }

    void alertAfterShowsOnlyAStoredChoice() {
        Panes panes({stored("Garage NAS", true, true)});
        panes.select(QStringLiteral("Garage NAS"));
        LocalNetworkInspectorPresenter& inspector = *panes.inspector;
        // There are six delay choices. A device stored without a delay shows choice 1, 10 minutes.
        QCOMPARE(inspector.alertDelayChoices().size(), 6);
        QCOMPARE(inspector.alertDelayIndex(), 1);  // 10 minutes
        // 120 s is not one of the choices, so the picker shows nothing selected (-1) rather than
        // the nearest choice; choosing 5 then stores 86400 s.
        panes.monitor().setLossAlertDelay(120, panes.idOf(QStringLiteral("Garage NAS")));
        QCOMPARE(inspector.alertDelayIndex(), -1);
        inspector.chooseAlertDelay(5);
        QCOMPARE(panes.monitor().devices().front().lossAlertDelay, 86400.0);
        QCOMPARE(inspector.alertDelayIndex(), 5);

        // Turning the alert off survives stopping and restarting tracking: `track` does not switch
        // the alert back on.
        inspector.setLossAlertEnabled(false);
        QVERIFY(!panes.monitor().devices().front().lossAlertEnabled);
        inspector.stopTracking();
        QVERIFY(!inspector.isTracked());
        inspector.track();
        QVERIFY(inspector.isTracked());
        QVERIFY(!inspector.lossAlertEnabled());
    }

    void forgettingClearsTheSelection() {
        Panes panes({stored("Old Printer"), stored("Garage NAS", true), stored("Office Mac", true)});
        panes.select(QStringLiteral("Old Printer"));
        // Forgetting removes the device from the monitor, 3 devices down to 2, and clears the
        // selection instead of leaving it on an identifier that no device has.
        panes.inspector->forget();
        QCOMPARE(panes.state->selectedLocalNetworkID(), std::nullopt);
        QVERIFY(!panes.inspector->showsDevice());
        QCOMPARE(panes.monitor().devices().size(), std::size_t(2));

        // A tracked device's leaving changes the tracked list: the window then
        // selects the first tracked device left.
        panes.select(QStringLiteral("Garage NAS"));
        // Garage NAS was tracked, so forgetting it changes the tracked list and the window moves
        // the selection to the first tracked device left, Office Mac, not to nothing.
        panes.inspector->forget();
        QCOMPARE(panes.state->selectedLocalNetworkID(), panes.idOf(QStringLiteral("Office Mac")).toStdString());
    }
};

VALDRUN_VIEW_TEST_MAIN(LocalNetworkPanesTests)
#include "LocalNetworkPanesTests.moc"
