// The Meshtastic panes' presenters over the real model, which a stand-in
// bridge feeds with the events of a mesh (nodes, messages, channels) as a test
// writes them; a manual clock makes the times exact.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/model/tests/EventLines.h"
#include "Valdrun/model/tests/ModelRig.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/meshtastic/GuardPanelPresenter.h"
#include "Valdrun/panes/meshtastic/MeshSidebarListModel.h"
#include "Valdrun/panes/meshtastic/MeshtasticSidebarPresenter.h"
#include "Valdrun/panes/meshtastic/MessageListModel.h"
#include "Valdrun/panes/meshtastic/MessagesPresenter.h"
#include "Valdrun/panes/meshtastic/NodeInspectorPresenter.h"
#include "Valdrun/ui/DisplayClock.h"
#include "Valdrun/windows/SettingsPresenter.h"
#include "Valdrun/windows/tests/QmlWarnings.h"

#include "core/MeshMessage.h"
#include "core/MeshNode.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace valdrun;
using namespace valdrun::testing;
using namespace std::chrono_literals;
using Content = MeshtasticSidebarPresenter::Content;

namespace {

// Used as the timeout for every QTRY_* wait on asynchronous work, such as the model's start-up
// task, the bridge's replies and a send's outcome; those macros take milliseconds.
constexpr int deadline = 10000;  // ms

// A node fed without a long or short name is shown by its number as lowercase hex after "!", so
// relayNode reads "!abcd0003" in the expectations below and baseNode reads "!1234abcd" in the
// inspector.
constexpr std::uint32_t baseNode = 0x1234ABCD;
constexpr std::uint32_t bikeNode = 0xABCD0001;
constexpr std::uint32_t hikerNode = 0xABCD0002;
constexpr std::uint32_t relayNode = 0xABCD0003;

// Each call draws a fresh random UUID, so positions fed for the same node and time are still
// separate records. The guard tests move the latitude away from the default to get a measurable
// distance. The unnamed optional argument is left empty.
core::MeshPosition positionOf(std::uint32_t node, jsonwire::Instant at, double latitude = 52.52,
                              double longitude = 13.405) {
    return core::MeshPosition(jsonwire::Uuid::random(), node, latitude, longitude, std::nullopt, at);
}

// Every node built here gets the same hardware string, which the inspector reports for the base
// radio. The two optionals after `battery` stay empty; inspectorRows calls the MeshNode
// constructor directly when it needs them, or an empty hardware string.
core::MeshNode node(std::uint32_t number, std::string longName, std::string shortName = "",
                    std::optional<jsonwire::Instant> lastSeen = std::nullopt,
                    std::optional<std::uint32_t> hops = std::nullopt,
                    std::optional<core::MeshPosition> position = std::nullopt,
                    std::optional<std::uint32_t> battery = std::nullopt) {
    // The constructor takes `hops` before `lastSeen`, the reverse of this helper's parameter
    // order, so a swap here would mix up the two.
    return core::MeshNode(number, std::move(longName), std::move(shortName), "TRACKER_T1000_E", battery, std::nullopt,
                          std::nullopt, hops, lastSeen, std::move(position));
}

// The bridge's answer to `connect`.
const QJsonArray connectedReply{QStringLiteral(
    R"({"event":"connected","port":"{port}","protocolVersion":1,"requestID":"{id}","status":"Connected"})" "\n")};

// The model and one main window's Meshtastic panes over it. Connected: to
// the stand-in bridge on "ttyUSB0"; else with no bridge and, unless `prepare`
// plugs some, no ports. `prepare` readies the rig before the model starts.
struct Panes {
    // `connected` ends with the rig attached to a port; `unconnected` leaves the model with no
    // bridge to talk to.
    enum class Start { connected, unconnected };

    // `prepare` runs before the model starts, so any ports it plugs and settings it stores are
    // already there when the start-up task looks for radios;
    // devicesAreTitledByTheirBaseAndWaitWhileConnecting depends on this.
    explicit Panes(Start start = Start::connected, const std::function<void(ModelRig&)>& prepare = {}) {
        if (prepare) prepare(rig);
        if (start == Start::connected) {
            rig.startConnected();
        } else {
            // Without a bridge the start-up task finds no radio, and the sidebar then reads "USB
            // radio not connected" or "Choose a USB radio in Settings".
            rig.useNoBridge();
            rig.start();
        }
        // The display clock reads the rig's manual clock and watches the model, so relative texts
        // such as "5 minutes ago" are recomputed when the model changes or when wait() advances
        // it.
        clock = std::make_unique<DisplayClock>(rig.clock);
        clock->watch(&rig.model());
        // All four presenters share this one state and clock, so a call on one presenter (for
        // example the sidebar's message()) shows up through the state in the others.
        state = std::make_unique<ContentViewState>(rig.model(), rig.model().bluetoothTrackers(),
                                                   rig.model().localNetwork(), rig.settings);
        // The presenters are created last because each keeps references to the state and the clock
        // for its whole life.
        sidebar = std::make_unique<MeshtasticSidebarPresenter>(*state, *clock);
        inspector = std::make_unique<NodeInspectorPresenter>(*state, *clock);
        guard = std::make_unique<GuardPanelPresenter>(*state, *clock);
        messages = std::make_unique<MessagesPresenter>(*state, *clock);
    }

    // The presenters go before the model they show.
    ~Panes() {
        // Members are released in the reverse of their construction order. The presenters go first
        // because they refer to the state and the clock, and rig.stop() comes last so the model
        // outlives everything that watches it.
        messages.reset();
        guard.reset();
        inspector.reset();
        sidebar.reset();
        state.reset();
        clock.reset();
        rig.stop();
    }

    ValdrunModel& model() { return rig.model(); }
    // Tests take their timestamps from this clock, so offsets such as `now - 10min` turn into
    // exact texts like "10 minutes ago".
    jsonwire::Instant now() const { return rig.clock.now(); }
    // The panes redraw once per turn of the event loop: lets that turn come.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }
    // Moves the time on and lets the panes see it, as the next change of the
    // model would.
    void wait(std::chrono::milliseconds duration) {
        // The rig's clock has to move first: the display clock re-reads it in advance(), and only
        // settle() then delivers the panes' queued refresh. In any other order the panes would
        // show the old time.
        rig.clock.advance(duration);
        clock->advance();
        settle();
    }

    // A field of a row's badge ("symbol", "colour", "tooltip"); "" without one.
    static QString badgeOf(const MeshSidebarListModel::Row& row, const char* field) {
        // Only the first badge is read. Each badge is a map inside a QVariantList, and a row
        // without badges yields an empty QString for every field.
        return row.badges.isEmpty() ? QString() : row.badges.first().toMap().value(QString::fromLatin1(field)).toString();
    }

    // The sidebar's rows as "section|title|subtitle|battery|icon|badge".
    QStringList rows() const {
        // The sidebar's list is brought up to date before it is read, so a comparison made right
        // after a feed sees that feed.
        settle();
        QStringList out;
        for (const auto& row : sidebar->rows().rows()) {
            // The section title is converted with its explicit size instead of relying on a
            // terminating character.
            const auto section = core::meshSidebarSectionTitle(row.place.section);
            // The icon field joins symbol and colour with a space, and only when a symbol exists;
            // the badge field does the same. A guarded bicycle, for example, yields "Guarded
            // device|Bicycle|10 minutes ago|· 100%|bicycle orange|location.fill secondary", and
            // the notice row yields "|||||".
            out << QStringList{QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())), row.title,
                               row.subtitle, row.battery,
                               row.symbol.isEmpty() ? QString() : row.symbol + u' ' + row.symbolColour,
                               badgeOf(row, "symbol") + (row.badges.isEmpty() ? "" : " ") + badgeOf(row, "colour")}
                       .join(u'|');
        }
        return out;
    }

    // Declared first, the rig is constructed before anything that uses its model, clock or
    // settings.
    ModelRig rig;
    std::unique_ptr<DisplayClock> clock;
    std::unique_ptr<ContentViewState> state;
    std::unique_ptr<MeshtasticSidebarPresenter> sidebar;
    std::unique_ptr<NodeInspectorPresenter> inspector;
    std::unique_ptr<GuardPanelPresenter> guard;
    std::unique_ptr<MessagesPresenter> messages;
};

}  // namespace

// Each slot builds its own Panes, so no model, selection or settings carry over from one case to
// the next.
class MeshtasticPresentersTests : public QObject {
    Q_OBJECT

private slots:
    // --- Sidebar ---------------------------------------------------------

    void sidebarShowsNoRadioThenTheDevicesToVerify() {
        Panes panes(Panes::Start::unconnected);
        // The start-up task runs asynchronously; until it has finished, the model reads
        // "Connecting…" and the sidebar's content is not final.
        QTRY_VERIFY_WITH_TIMEOUT(panes.model().connectionState() != QStringLiteral("Connecting…"), deadline);
        QCOMPARE(panes.sidebar->content(), Content::NoPorts);
        QCOMPARE(panes.sidebar->connectionState(), QStringLiteral("USB radio not connected"));
        QCOMPARE(panes.sidebar->connectedPort(), QString());

        const QString usb = panes.rig.plugPort(QStringLiteral("ttyUSB0"));
        const QString acm = panes.rig.plugPort(QStringLiteral("ttyACM0"));
        panes.model().setErrorMessage(std::nullopt);
        // The spy is created after the ports are plugged, so it counts only what the scan causes:
        // one `changed` signal, although the content and the port list both change.
        QSignalSpy changed(panes.sidebar.get(), &MeshtasticSidebarPresenter::changed);
        panes.sidebar->scan();  // "Scan Again"
        Panes::settle();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(panes.sidebar->content(), Content::Ports);
        // ttyACM0 comes first in the expected list, although it was plugged after ttyUSB0.
        const auto ports = panes.sidebar->ports();
        QCOMPARE(ports.size(), 2);
        QCOMPARE(ports[0].toMap().value("path").toString(), acm);
        QCOMPARE(ports[0].toMap().value("title").toString(), QStringLiteral("USB device · ttyACM0"));
        QCOMPARE(ports[0].toMap().value("fileName").toString(), QStringLiteral("ttyACM0"));
        QCOMPARE(ports[1].toMap().value("fileName").toString(), QStringLiteral("ttyUSB0"));
        QVERIFY(panes.sidebar->canVerify());
        // No node events have been fed yet, so the node list stays empty while ports are offered.
        QCOMPARE(panes.sidebar->rows().rows().size(), 0U);
    }

    // A port that once held a base station is titled with its name, and while
    // any attempt runs no device can be verified.
    void devicesAreTitledByTheirBaseAndWaitWhileConnecting() {
        QString usb;
        // The lambda writes `usb` by reference. It runs inside the Panes constructor, before the
        // model starts, so the stored base name is keyed by the port's actual path.
        Panes panes(Panes::Start::unconnected, [&](ModelRig& rig) {
            usb = rig.plugPort(QStringLiteral("ttyUSB0"));
            rig.plugPort(QStringLiteral("ttyACM0"));
            // The name contains markup, and the expectations below require it back verbatim,
            // neither escaped nor stripped.
            rig.storeSettings({{"meshtasticBaseNames", QVariantMap{{usb, QStringLiteral("Base <b>Alpha</b>")}}}});
        });
        // Until the start-up task has run the model reads "Connecting…".
        QCOMPARE(panes.model().connectionState(), QStringLiteral("Connecting…"));
        QVERIFY(!panes.sidebar->canVerify());
        QTRY_VERIFY_WITH_TIMEOUT(panes.sidebar->canVerify(), deadline);
        QCOMPARE(panes.sidebar->connectionState(), QStringLiteral("Choose a USB radio in Settings"));
        QCOMPARE(panes.sidebar->portTitle(usb), QStringLiteral("Base <b>Alpha</b>"));
        QCOMPARE(panes.sidebar->ports()[1].toMap().value("title").toString(), QStringLiteral("Base <b>Alpha</b>"));

        // With no scripted answers the device never replies, so the connection attempt stays
        // pending until it is cancelled.
        panes.rig.useScriptedBridge({});  // a device that never answers
        QFile(usb).remove();
        panes.rig.plugPort(QStringLiteral("ttyUSB0"));
        // The model switches to "Connecting…" synchronously, and canVerify() stays false for as
        // long as the attempt runs.
        panes.sidebar->verifyAndConnect(usb);
        QCOMPARE(panes.model().connectionState(), QStringLiteral("Connecting…"));
        QVERIFY(!panes.sidebar->canVerify());
        QCOMPARE(panes.model().radioSettingsState(), QStringLiteral("Checking the selected radio…"));
        // Disconnecting cancels the pending attempt; verification becomes available again
        // immediately, without waiting.
        panes.sidebar->disconnectBase();
        QCOMPARE(panes.sidebar->connectionState(), QStringLiteral("Disconnected"));
        QVERIFY(panes.sidebar->canVerify());
    }

    void nodeListSectionsAndRows() {
        Panes panes;
        const auto now = panes.now();
        QCOMPARE(panes.sidebar->content(), Content::Ports);
        QCOMPARE(panes.sidebar->connectedPort(), panes.rig.connectedPort());
        // Once lines::localNode names baseNode, the node with that number is treated as the base
        // radio. It appears both as the active base station row, subtitled with its port, and as
        // its own "Base" row.
        panes.rig.feed({lines::localNode(baseNode),
                        lines::node(node(baseNode, "Base", "BS", now, 0u, std::nullopt, 101u))});
        QCOMPARE(panes.sidebar->content(), Content::Nodes);
        // Only the base radio's own node: the active base station (titled with
        // the base's name, now known for its port), the base, the notice.
        QCOMPARE(panes.rows(), (QStringList{"Active base station|Base|ttyUSB0||cable.connector green|",
                                            "Base|Base|now|· Powered|cable.connector blue|", "|||||"}));
        // Row 1 is the base radio's own node; row 0 is the base station's port.
        QCOMPARE(panes.sidebar->rows().rows()[1].place.isBase, true);  // rows() settled

        // The hiker has no long name, so it is titled by its short name "HK"; the relay has no
        // name at all, so it shows its number, and with no lastSeen it reads "Not seen". A hop
        // count of 0 heard five minutes ago puts the hiker under "Nearby · directly heard".
        panes.rig.feed({lines::node(node(bikeNode, "Bicycle", "BK", now - 10min, 2u, positionOf(bikeNode, now), 100u)),
                        lines::node(node(hikerNode, "", "HK", now - 5min, 0u)),
                        lines::node(node(relayNode, "", "", std::nullopt, std::nullopt, positionOf(relayNode, now)))});
        // Guarding moves the bicycle into its own section. Its symbol then follows the guard
        // profile: with the bicycle profile it is "bicycle orange".
        panes.sidebar->guardDevice(bikeNode);
        panes.model().setGuardProfile(core::GuardProfile::bicycle);
        QCOMPARE(panes.rows(),
                 (QStringList{"Active base station|Base|ttyUSB0||cable.connector green|",
                              "Guarded device|Bicycle|10 minutes ago|· 100%|bicycle orange|location.fill secondary",
                              "Nearby · directly heard|HK|5 minutes ago||sensor.tag.radiowaves.forward.fill blue|"
                              "dot.radiowaves.left.and.right green",
                              "Mesh nodes|!abcd0003|Not seen||sensor.tag.radiowaves.forward.fill blue|location.fill "
                              "secondary",
                              "Base|Base|now|· Powered|cable.connector blue|"}));
        // Guarding selected the bicycle; its row is the one shown selected.
        Panes::settle();
        QCOMPARE(panes.sidebar->selectedNodeID(), QVariant(bikeNode));
        QCOMPARE(panes.sidebar->selectedRow(), 1);

        // The general profile draws the guarded node like any other.
        panes.model().setGuardProfile(core::GuardProfile::general);
        QVERIFY(panes.rows()[1].contains(u"|sensor.tag.radiowaves.forward.fill blue|"));

        // The arrow keys walk the node rows, not the base station's.
        panes.sidebar->selectNext(1);
        QCOMPARE(panes.model().selectedNodeID(), std::optional(hikerNode));
        panes.sidebar->selectNext(5);
        QCOMPARE(panes.model().selectedNodeID(), std::optional(baseNode));
        panes.sidebar->selectNext(-1);
        QCOMPARE(panes.model().selectedNodeID(), std::optional(relayNode));
        panes.sidebar->select(hikerNode);
        Panes::settle();
        // selectedRow() counts the base station's port row too, so the hiker, which is second
        // among the nodes, is row 2.
        QCOMPARE(panes.sidebar->selectedRow(), 2);
    }

    // The list model announces its rows one by one, so that the view keeps
    // its place: texts change in place, nodes enter and leave sections.
    void rowsChangeOneByOne() {
        Panes panes;
        // The tester checks that every signal the list model emits agrees with its row counts, and
        // reports any inconsistency as a test failure.
        QAbstractItemModelTester tester(panes.sidebar->nodeList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto now = panes.now();
        panes.rig.feed({lines::localNode(baseNode), lines::node(node(baseNode, "Base", "BS", now, 0u)),
                        lines::node(node(hikerNode, "Hiker", "HK", now, 2u))});
        Panes::settle();
        QSignalSpy resets(panes.sidebar->nodeList(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(panes.sidebar->nodeList(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(panes.sidebar->nodeList(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(panes.sidebar->nodeList(), &QAbstractItemModel::rowsRemoved);
        // Five minutes later exactly two rows change in place, the hiker's and the base's
        // last-heard texts, and the list is not reset.
        panes.wait(5min);
        QCOMPARE(changes.size(), 2);  // both last-heard texts
        QVERIFY(panes.rows()[1].contains(u"|5 minutes ago|"));

        // The relay is inserted at row 2, after "Hiker" and before the base, because rows within a
        // section are ordered by name.
        panes.rig.feed({lines::node(node(relayNode, "Relay", "RL", now, 3u))});
        QCOMPARE(panes.rows().size(), 4);
        QCOMPARE(inserts.size(), 1);
        QCOMPARE(inserts[0][1].toInt(), 2);  // after the hiker, by name

        // Guarding the relay moves it between sections: one removal and one further insertion are
        // expected, still without a reset.
        panes.sidebar->guardDevice(relayNode);
        QCOMPARE(panes.rows()[1].section(u'|', 0, 1), QStringLiteral("Guarded device|Relay"));
        QCOMPARE(removals.size(), 1);
        QCOMPARE(inserts.size(), 2);
        QVERIFY(resets.isEmpty());
    }

    // The directly-heard badge lasts exactly an hour, inclusive; the base
    // radio's own row never shows it.
    void directlyHeardBadgeEndsAfterAnHour() {
        Panes panes;
        const auto now = panes.now();
        panes.rig.feed({lines::localNode(baseNode), lines::node(node(baseNode, "Base", "BS", now, 0u)),
                        lines::node(node(hikerNode, "Hiker", "HK", now, 0u, positionOf(hikerNode, now)))});
        // At exactly 3600 s the hiker still counts as directly heard. One second later, on the
        // next check, it moves to "Mesh nodes" and its badge becomes the location badge.
        panes.wait(3600s);
        QCOMPARE(panes.rows()[1],
                 QStringLiteral("Nearby · directly heard|Hiker|1 hour ago||sensor.tag.radiowaves.forward.fill blue|"
                                "dot.radiowaves.left.and.right green"));
        QCOMPARE(Panes::badgeOf(panes.sidebar->rows().rows()[1], "tooltip"), QStringLiteral("Directly heard by the base"));
        // The base radio's row has a hop count of 0 as well, yet it never gets the directly-heard
        // badge.
        QCOMPARE(panes.rows()[2], QStringLiteral("Base|Base|1 hour ago||cable.connector blue|"));
        panes.wait(1s);
        QCOMPARE(panes.rows()[1],
                 QStringLiteral("Mesh nodes|Hiker|1 hour ago||sensor.tag.radiowaves.forward.fill blue|location.fill "
                                "secondary"));
        QCOMPARE(Panes::badgeOf(panes.sidebar->rows().rows()[1], "tooltip"), QString());
    }

    void contextMenuActions() {
        Panes panes;
        panes.rig.feed({lines::localNode(baseNode), lines::node(node(baseNode, "Base", "BS")),
                        lines::node(node(hikerNode, "Hiker", "HK"))});
        Panes::settle();
        const auto& rows = panes.sidebar->rows().rows();
        // HasMenuRole is read through QAbstractItemModel::data(), the same way the view reads it,
        // so this checks what QML actually receives.
        const auto menuOf = [&](int row) {
            return panes.sidebar->nodeList()
                ->data(panes.sidebar->nodeList()->index(row, 0), MeshSidebarListModel::HasMenuRole)
                .toBool();
        };
        QCOMPARE(rows.size(), 3U);
        QVERIFY(!menuOf(0));  // the base station's port
        QVERIFY(menuOf(1));   // the hiker
        QVERIFY(!menuOf(2));  // the base radio's own node

        // The Meshtastic pane opens on the map; message() switches it to the messages section and
        // sets the recipient.
        QCOMPARE(panes.state->meshtasticSection(), MeshtasticSection::map);
        panes.sidebar->message(hikerNode);
        QCOMPARE(panes.model().messageRecipient(), std::optional(hikerNode));
        QCOMPARE(panes.state->meshtasticSection(), MeshtasticSection::messages);

        // Guarding from the context menu also selects the node, so the inspector shows the guarded
        // device.
        panes.sidebar->guardDevice(hikerNode);
        QCOMPARE(panes.model().guardedNodeID(), std::optional(hikerNode));
        QCOMPARE(panes.model().selectedNodeID(), std::optional(hikerNode));
        QCOMPARE(panes.rows()[1].section(u'|', 0, 0), QStringLiteral("Guarded device"));
    }

    // --- Inspector -------------------------------------------------------

    void inspectorShowsThePlaceholderWithoutAListedSelection() {
        Panes panes;
        QVERIFY(!panes.inspector->hasNode());
        // The selection is kept even though no such node is listed; the inspector only reports no
        // node until it appears.
        panes.model().setSelectedNodeID(hikerNode);  // not in the table
        QVERIFY(!panes.inspector->hasNode());
        QCOMPARE(panes.inspector->title(), QString());
        // Once the node arrives, the inspector shows it without the selection being set again.
        panes.rig.feed({lines::node(node(hikerNode, "Hiker", "HK"))});
        QVERIFY(panes.inspector->hasNode());
    }

    void inspectorRows() {
        Panes panes;
        const auto now = panes.now();
        // The MeshNode constructor is called directly to give an empty hardware string (shown as
        // "Unknown"), battery 0 (shown as "0%"), and -7.25 (shown as "-7.2 dB", one decimal). Seen
        // two hours ago over 1 hop, the node reads "Not heard recently".
        core::MeshNode hiker(hikerNode, "", "HK", "", 0u, 3.9f, -7.25f, 1u, now - 2h,
                             positionOf(hikerNode, now - 2h, 52.5200066, -0.1275));
        panes.rig.feed({lines::localNode(baseNode), lines::node(node(baseNode, "Base", "", now, 0u, std::nullopt, 101u)),
                        lines::node(hiker)});
        panes.model().setSelectedNodeID(hikerNode);
        auto& inspector = *panes.inspector;
        QVERIFY(inspector.hasNode());
        QCOMPARE(inspector.iconSymbol(), QStringLiteral("sensor.tag.radiowaves.forward.fill"));
        QCOMPARE(inspector.iconColour(), QStringLiteral("blue"));
        // With no long name, the title falls back to a generic label and the short name goes into
        // the subtitle with the number, whereas the sidebar titles the same node "HK".
        QCOMPARE(inspector.title(), QStringLiteral("Meshtastic node"));
        QCOMPARE(inspector.subtitle(), QStringLiteral("HK · !abcd0002"));
        QCOMPARE(inspector.lastSeen(), QStringLiteral("2 hours ago"));
        QCOMPARE(inspector.power(), QStringLiteral("0%"));
        QCOMPARE(inspector.signal(), QStringLiteral("-7.2 dB"));
        QCOMPARE(inspector.hops(), QStringLiteral("1"));
        QCOMPARE(inspector.connection(), QStringLiteral("Not heard recently"));
        QCOMPARE(inspector.hardware(), QStringLiteral("Unknown"));
        QVERIFY(!inspector.isGuarded());
        QVERIFY(inspector.showsGuardButton());
        QVERIFY(inspector.hasPosition());
        // Both coordinates are shown with five decimals: 52.5200066 becomes "52.52001" and -0.1275
        // becomes "-0.12750".
        QCOMPARE(inspector.latitude(), QStringLiteral("52.52001"));
        QCOMPARE(inspector.longitude(), QStringLiteral("-0.12750"));
        // 2023-11-14 20:13:20 UTC in New York.
        QCOMPARE(inspector.received(), QStringLiteral("Nov 14, 2023, 3:13\u202fPM"));
        QCOMPARE(inspector.recordedPoints(), QStringLiteral("1"));

        // The base radio: "USB base", no guard button, no position group.
        panes.model().setSelectedNodeID(baseNode);
        QCOMPARE(inspector.title(), QStringLiteral("Base"));
        // The base has no short name, so its subtitle is just its number, with no separator.
        QCOMPARE(inspector.subtitle(), QStringLiteral("!1234abcd"));
        QCOMPARE(inspector.power(), QStringLiteral("External power"));
        QCOMPARE(inspector.signal(), QStringLiteral("Not reported"));
        QCOMPARE(inspector.connection(), QStringLiteral("USB base"));
        QCOMPARE(inspector.hardware(), QStringLiteral("TRACKER_T1000_E"));
        QVERIFY(!inspector.showsGuardButton());
        QVERIFY(!inspector.hasPosition());

        // The guarded node: orange profile symbol and the guard panel.
        panes.model().setGuardProfile(core::GuardProfile::bicycle);
        panes.model().setSelectedNodeID(hikerNode);
        inspector.guardDevice();
        QVERIFY(inspector.isGuarded());
        QCOMPARE(inspector.iconSymbol(), QStringLiteral("bicycle"));
        QCOMPARE(inspector.iconColour(), QStringLiteral("orange"));
        inspector.message();
        QCOMPARE(panes.model().messageRecipient(), std::optional(hikerNode));
        QCOMPARE(panes.state->meshtasticSection(), MeshtasticSection::messages);
    }

    // The movement control needs two positions of the last 24 hours; it
    // shows the path and frames it once, and hides it again.
    // After the wall clock is set back a day, a node heard now reads so.
    void timesFollowTheWallClockSetBack() {
        Panes panes;
        panes.rig.feed({lines::node(node(hikerNode, "Hiker", "HK", panes.now(), 0u))});
        panes.model().setSelectedNodeID(hikerNode);
        panes.wait(5min);
        QCOMPARE(panes.inspector->lastSeen(), QStringLiteral("5 minutes ago"));
        // Stepping the wall clock back by a day puts the next feed's timestamp earlier than the
        // last one, yet the inspector is expected to read "now" and "Directly heard", not a stale
        // or negative age.
        panes.rig.clock.stepWallClock(-24h);
        panes.rig.feed({lines::node(node(hikerNode, "Hiker", "HK", panes.now(), 0u))});
        QCOMPARE(panes.inspector->lastSeen(), QStringLiteral("now"));
        QCOMPARE(panes.inspector->connection(), QStringLiteral("Directly heard"));
    }

    void movementControl() {
        Panes panes;
        const auto now = panes.now();
        // The spy counts requests to move the map camera, so the test can check that only showing
        // a path frames it.
        QSignalSpy fits(&panes.state->map(), &MeshMapWindowState::fitPositionsRequested);
        // The two feeds leave two recorded positions, but only the one from an hour ago falls
        // within the last 24 hours. The count reads "1 points", with no singular form.
        panes.rig.feed({lines::node(node(hikerNode, "Hiker", "HK", now, 0u, positionOf(hikerNode, now - 25h))),
                        lines::node(node(hikerNode, "Hiker", "HK", now, 0u, positionOf(hikerNode, now - 1h)))});
        panes.model().setSelectedNodeID(hikerNode);
        auto& inspector = *panes.inspector;
        QCOMPARE(inspector.recordedPoints(), QStringLiteral("2"));
        QCOMPARE(inspector.recentPoints(), QStringLiteral("1 points"));
        QVERIFY(!inspector.canToggleMovement());
        QCOMPARE(inspector.movementToolTip(), QStringLiteral("At least two positions from the last 24 hours are needed."));
        // While fewer than two recent positions exist, toggling changes nothing on the map.
        inspector.toggleMovement();
        QCOMPARE(panes.state->map().movementNodeID(), std::nullopt);

        // A third position ten minutes old makes two recent points. The one from 25 hours ago is
        // still recorded but stays out of the path.
        panes.rig.feed(
            {lines::node(node(hikerNode, "Hiker", "HK", now, 0u, positionOf(hikerNode, now - 10min, 52.53, 13.41)))});
        QCOMPARE(inspector.recentPoints(), QStringLiteral("2 points"));
        QVERIFY(inspector.canToggleMovement());
        QCOMPARE(inspector.movementToolTip(), QStringLiteral("Show movement recorded during the last 24 hours."));
        QCOMPARE(inspector.movementButtonTitle(), QStringLiteral("Show Movement"));
        // Showing the path sets the map's movement node and requests exactly one fit. The path
        // holds the two recent positions, oldest first, and 0.002 is passed along with it.
        inspector.toggleMovement();
        QCOMPARE(panes.state->map().movementNodeID(), std::optional(hikerNode));
        QCOMPARE(inspector.movementButtonTitle(), QStringLiteral("Hide Movement"));
        QCOMPARE(fits.size(), 1);
        const auto path = fits[0][0].value<std::vector<core::MeshPosition>>();
        QCOMPARE(path.size(), 2U);
        QVERIFY(path[0].timestamp() < path[1].timestamp());
        QCOMPARE(fits[0][1].toDouble(), 0.002);

        // Hiding clears the movement node and sends no new fit request.
        inspector.toggleMovement();
        QCOMPARE(panes.state->map().movementNodeID(), std::nullopt);
        QCOMPARE(fits.size(), 1);  // hiding moves no camera

        // A day later the positions have aged out of the window.
        inspector.toggleMovement();
        // A day later both recent positions fall outside the window, so the control is disabled.
        // The button title still follows the map's movement node, which stays set.
        panes.wait(24h);
        QCOMPARE(inspector.recentPoints(), QStringLiteral("0 points"));
        QVERIFY(!inspector.canToggleMovement());
        QCOMPARE(inspector.movementButtonTitle(), QStringLiteral("Hide Movement"));
    }

    // --- Guarding --------------------------------------------------------

    void guardPanel() {
        Panes panes;
        const auto now = panes.now();
        // The settings window runs over the same model and settings, so a radius set from the
        // guard panel must reach it directly, not through stored settings.
        SettingsPresenter settingsWindow(panes.model(), panes.rig.settings);
        panes.rig.feed({lines::node(node(bikeNode, "Bicycle", "BK", now, 0u, positionOf(bikeNode, now - 1min)))});
        panes.model().setGuarded(bikeNode);
        auto& guard = *panes.guard;
        QCOMPARE(guard.profileTitles(), (QStringList{"General", "Bicycle"}));
        QCOMPARE(guard.profileSymbols(), (QStringList{"shield.checkered", "bicycle"}));
        // A newly guarded node starts with the first profile, General.
        QCOMPARE(guard.profileIndex(), 0);
        guard.setProfileIndex(1);
        QCOMPARE(panes.model().guardProfile(), core::GuardProfile::bicycle);
        QCOMPARE(guard.profileIndex(), 1);

        // Nothing marked: no position check, "Mark Current Position", no Clear.
        QVERIFY(!guard.showsPositionCheck());
        QCOMPARE(guard.markButtonTitle(), QStringLiteral("Mark Current Position"));
        QVERIFY(!guard.showsClear());
        // Marking takes the node's latest position as the centre, so the distance is 0 m and the
        // alarm waits for movement.
        guard.mark();
        QVERIFY(guard.showsPositionCheck());
        QVERIFY(guard.isInside());
        QCOMPARE(guard.distance(), QStringLiteral("0 m"));
        QCOMPARE(guard.alarm(), QStringLiteral("Armed · waiting for movement"));
        QCOMPARE(guard.markButtonTitle(), QStringLiteral("Update Marked Position"));
        QVERIFY(guard.showsClear());

        // 0.0009° north is about 100.1 m.
        panes.rig.feed({lines::node(node(bikeNode, "Bicycle", "BK", now, 0u, positionOf(bikeNode, now, 52.5209)))});
        QCOMPARE(guard.distance(), QStringLiteral("100 m"));
        QVERIFY(!guard.isInside());
        QCOMPARE(guard.checkText(), QStringLiteral("Outside marked area"));
        QCOMPARE(guard.checkSymbol(), QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(guard.checkColour(), QStringLiteral("orange"));
        // An outside reading alone does not trigger the alarm: it starts a confirmation that needs
        // two readings, and this is the first.
        QCOMPARE(guard.alarm(), QStringLiteral("Confirming movement · 1 of 2 readings · 100 m"));

        // The radius is the model's: the settings window shows it at once.
        QSignalSpy radiusChanged(&settingsWindow, &SettingsPresenter::parkingRadiusChanged);
        // A 125 m radius puts the 100 m reading inside the area again. The settings window
        // receives exactly one change signal for it.
        guard.setRadius(125);
        QCOMPARE(panes.model().parkingRadius(), 125.0);
        QCOMPARE(settingsWindow.parkingRadius(), 125.0);
        QCOMPARE(radiusChanged.size(), 1);
        QCOMPARE(guard.radiusText(), QStringLiteral("125 m"));
        QVERIFY(guard.isInside());
        QCOMPARE(guard.checkText(), QStringLiteral("Inside marked area"));
        QCOMPARE(guard.checkColour(), QStringLiteral("green"));
        // The slider's range is 25 to 500 m in steps of 25.
        QCOMPARE(guard.minimumRadius(), 25.0);
        QCOMPARE(guard.maximumRadius(), 500.0);
        QCOMPARE(guard.radiusStep(), 25.0);

        guard.clear();
        QVERIFY(!guard.showsPositionCheck());
        QCOMPARE(guard.alarm(), QStringLiteral("No position marked"));
        // Stopping guarding after a new mark clears both the guarded node and the marked position,
        // and the inspector drops its guard panel.
        guard.mark();
        guard.stopGuarding();
        QCOMPARE(panes.model().guardedNodeID(), std::nullopt);
        QVERIFY(!panes.model().parkedPosition());
        QVERIFY(!panes.inspector->isGuarded());
    }

    // A fix that cannot lie on Earth changes none of the panel's readings:
    // they stay with the node's latest position that can.
    void aPositionOffTheEarthLeavesThePanelAsItWas() {
        Panes panes;
        const auto now = panes.now();
        panes.rig.feed({lines::node(node(bikeNode, "Bicycle", "BK", now, 0u, positionOf(bikeNode, now - 1min)))});
        panes.model().setGuarded(bikeNode);
        auto& guard = *panes.guard;
        guard.mark();
        panes.rig.feed({lines::node(node(bikeNode, "Bicycle", "BK", now, 0u, positionOf(bikeNode, now, 52.5209)))});
        const auto readings = [&] {
            return QStringList{guard.showsPositionCheck() ? "shown" : "hidden", guard.checkText(), guard.distance(),
                               guard.alarm()};
        };
        const QStringList before{"shown", "Outside marked area", "100 m",
                                 "Confirming movement · 1 of 2 readings · 100 m"};
        QCOMPARE(readings(), before);
        // These positions carry later timestamps than the accepted one, so they are rejected for
        // their coordinates (a latitude of 1e308, then a longitude of 200), not for their age.
        panes.rig.feed({lines::node(node(bikeNode, "Bicycle", "BK", now, 0u, positionOf(bikeNode, now + 1s, 1e308)))});
        QCOMPARE(readings(), before);
        panes.rig.feed({lines::node(node(bikeNode, "Bicycle", "BK", now, 0u, positionOf(bikeNode, now + 2s, 52.52, 200)))});
        QCOMPARE(readings(), before);
    }

    // Marking without a position is the model's to report.
    void markingWithoutAPositionIsReported() {
        Panes panes;
        panes.rig.feed({lines::node(node(bikeNode, "Bicycle", "BK"))});
        panes.model().setGuarded(bikeNode);
        // Marking with no position leaves nothing marked and sets the model's error message
        // instead.
        panes.guard->mark();
        QCOMPARE(panes.model().errorMessage(), std::optional<QString>("The guarded device does not have a position yet."));
        QVERIFY(!panes.guard->showsPositionCheck());
    }

    // --- Messages --------------------------------------------------------

    void recipientAndChannelPickers() {
        Panes panes;
        auto& messages = *panes.messages;
        // Dividers have no title, so they are rendered as "---" to make their place in the list
        // visible.
        const auto titles = [](const QVariantList& entries) {
            QStringList out;
            for (const auto& entry : entries) {
                out << (entry.toMap().value("divider").toBool() ? QStringLiteral("---")
                                                                  : entry.toMap().value("title").toString());
            }
            return out;
        };
        // While the base radio's number is unknown, its node is offered too.
        panes.rig.feed({lines::node(node(baseNode, "Base", "BS")), lines::node(node(hikerNode, "<b>Anna</b>", "AN")),
                        lines::node(node(relayNode, "", ""))});
        QCOMPARE(titles(messages.recipientEntries()),
                 (QStringList{"Everyone", "---", "!abcd0003", "<b>Anna</b>", "Base"}));
        // Once the base is known, its own node leaves the recipients. Channel 2 arrives with no
        // name and is offered as "Channel 2".
        panes.rig.feed({lines::localNode(baseNode), lines::channel(1, std::string("Hikers")), lines::channel(2, {})});
        QCOMPARE(titles(messages.recipientEntries()), (QStringList{"Everyone", "---", "!abcd0003", "<b>Anna</b>"}));
        QCOMPARE(messages.recipientIndex(), 0);
        QVERIFY(messages.canChooseChannel());

        // The stand-in bridge's feed marks itself with channel 4242.
        QCOMPARE(titles(messages.channelEntries()).mid(0, 3), (QStringList{"Primary", "Hikers", "Channel 2"}));
        QCOMPARE(messages.channelIndex(), 0);
        messages.chooseChannel(1);
        QCOMPARE(panes.model().messageChannel(), 1U);
        QCOMPARE(messages.channelIndex(), 1);

        // Choosing the divider's index leaves the recipient as it was, unset.
        messages.chooseRecipient(1);  // the divider chooses nothing
        QCOMPARE(panes.model().messageRecipient(), std::nullopt);
        messages.chooseRecipient(3);
        QCOMPARE(panes.model().messageRecipient(), std::optional(hikerNode));
        QCOMPARE(messages.recipientIndex(), 3);
        // A direct message has no channel choice, but the channel stays shown.
        QVERIFY(!messages.canChooseChannel());
        QCOMPARE(messages.channelIndex(), 1);
        messages.chooseRecipient(0);
        QCOMPARE(panes.model().messageRecipient(), std::nullopt);

        // A recipient the mesh does not list (a node of a radio used before)
        // stays the choice, shown by its number after the others; so does a
        // channel the radio did not report, by its index.
        panes.model().setMessageRecipient(0x42);
        QCOMPARE(titles(messages.recipientEntries()),
                 (QStringList{"Everyone", "---", "!abcd0003", "<b>Anna</b>", "!00000042"}));
        QCOMPARE(messages.recipientIndex(), 4);
        messages.chooseRecipient(4);
        QCOMPARE(panes.model().messageRecipient(), std::optional(0x42U));
        // Channel 7 was never reported, yet it is offered by its index and stays selectable.
        panes.model().setMessageChannel(7);
        QCOMPARE(messages.channelEntries().value(messages.channelIndex()).toMap().value("title").toString(),
                 QStringLiteral("Channel 7"));
        messages.chooseChannel(messages.channelIndex());
        QCOMPARE(panes.model().messageChannel(), 7U);
    }

    // Meshtastic's primary channel has no name by default: kept empty, it is
    // shown by its index in the picker and on the bubbles.
    void channelsWithoutANameAreShownByIndex() {
        Panes panes;
        panes.rig.feed({lines::localNode(baseNode), lines::channel(0, std::string()), lines::channel(1, std::string()),
                        lines::message(core::MeshMessage(jsonwire::Uuid::random(), 1, hikerNode, core::broadcastNodeNumber,
                                                         0, "Hello", panes.now(), false))});
        // An unnamed channel is stored as an empty string; only the picker and the bubbles replace
        // it with "Primary" or "Channel N".
        QCOMPARE(panes.model().channels().at(0), QString());
        auto& messages = *panes.messages;
        QStringList titles;
        for (const auto& entry : messages.channelEntries()) titles << entry.toMap().value("title").toString();
        // The stand-in bridge's feed marks itself with channel 4242.
        QCOMPARE(titles.mid(0, 2), (QStringList{"Primary", "Channel 1"}));
        QCOMPARE(messages.channelIndex(), 0);
        const auto bubble = messages.messageList()->index(0, 0);
        QVERIFY(bubble.data(MessageListModel::ShowsChannelRole).toBool());
        QCOMPARE(bubble.data(MessageListModel::ChannelRole).toString(), QStringLiteral("Primary"));
    }

    void bubblesInOrderWithTheirHeaders() {
        Panes panes;
        auto& list = *panes.messages->messageList();
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(panes.messages->isEmpty());
        const auto now = panes.now();
        panes.rig.feed({lines::localNode(baseNode), lines::channel(1, std::string("Hikers")),
                        lines::node(node(hikerNode, "Hiker <img src=x>", "HK"))});
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        // A message counts as outgoing exactly when its sender is the base radio.
        const auto message = [&](std::uint32_t packet, std::uint32_t sender, std::uint32_t recipient, std::uint32_t channel,
                                 std::string text) {
            return lines::message(core::MeshMessage(jsonwire::Uuid::random(), packet, sender, recipient, channel,
                                                    std::move(text), now, sender == baseNode));
        };
        // One feed holds five messages, but the list inserts them one at a time at the end, with
        // five rowsInserted signals and no reset.
        panes.rig.feed({message(1, hikerNode, core::broadcastNodeNumber, 1, "On the ridge"),
                        message(2, relayNode, baseNode, 0, "Direct to you"),
                        message(3, baseNode, core::broadcastNodeNumber, 1, "Heading down"),
                        message(4, baseNode, hikerNode, 1, "Wait for me"),
                        message(5, hikerNode, core::broadcastNodeNumber, 9, "Unknown channel")});
        QVERIFY(!panes.messages->isEmpty());
        QCOMPARE(list.rowCount(), 5);
        QVERIFY(resets.isEmpty());
        QCOMPARE(inserted.size(), 5);  // each as it came, at the end

        const auto row = [&](int at) {
            const auto index = list.index(at, 0);
            QStringList parts;
            if (index.data(MessageListModel::ShowsSenderRole).toBool()) {
                parts << index.data(MessageListModel::SenderRole).toString();
            }
            if (index.data(MessageListModel::ShowsChannelRole).toBool()) {
                parts << index.data(MessageListModel::ChannelRole).toString();
            }
            parts << index.data(MessageListModel::TextRole).toString();
            parts << (index.data(MessageListModel::IsOutgoingRole).toBool() ? QStringLiteral("out") : QStringLiteral("in"));
            parts << index.data(MessageListModel::TimeRole).toString();
            return parts.join(u'|');
        };
        // Sender and channel appear only where they add something. An incoming broadcast shows
        // both; a direct message to the base shows only the sender (the unnamed relay by its
        // number); an outgoing broadcast shows only the channel; an outgoing direct message shows
        // neither; a broadcast on the unreported channel 9 shows only the sender.
        QCOMPARE(row(0), QStringLiteral("Hiker <img src=x>|Hikers|On the ridge|in|5:13\u202fPM"));
        QCOMPARE(row(1), QStringLiteral("!abcd0003|Direct to you|in|5:13\u202fPM"));
        QCOMPARE(row(2), QStringLiteral("Hikers|Heading down|out|5:13\u202fPM"));
        QCOMPARE(row(3), QStringLiteral("Wait for me|out|5:13\u202fPM"));
        QCOMPARE(row(4), QStringLiteral("Hiker <img src=x>|Unknown channel|in|5:13\u202fPM"));

        // A name that arrives later shows in the bubbles already listed.
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        panes.rig.feed({lines::node(node(relayNode, "Relay", "RL"))});
        QVERIFY(!changed.isEmpty());
        QCOMPARE(row(1), QStringLiteral("Relay|Direct to you|in|5:13\u202fPM"));
    }

    // The composer sends what it holds when it holds more than white space
    // and a radio is connected; otherwise Return, like the button, leaves the
    // text alone.
    void sendingTheDraft() {
        Panes panes;
        auto& messages = *panes.messages;
        auto& state = *panes.state;

        // White space alone, newlines and tabs included, counts as no text, so sending leaves the
        // draft untouched.
        state.setDraft(QStringLiteral(" \n\t "));
        QVERIFY(!messages.hasText());
        QVERIFY(!messages.canSend());
        messages.sendDraft();
        QCOMPARE(state.draft(), QStringLiteral(" \n\t "));

        // The text is trimmed before sending, and the draft is cleared synchronously, before the
        // asynchronous send has finished.
        state.setDraft(QStringLiteral("  Heading home \n"));
        QVERIFY(messages.hasText());
        QVERIFY(messages.canSend());
        messages.sendDraft();
        QCOMPARE(state.draft(), QString());  // cleared at once
        QTRY_COMPARE_WITH_TIMEOUT(panes.model().messages().size(), 1U, deadline);
        QCOMPARE(panes.model().messages()[0].text(), std::string("Heading home"));
        QVERIFY(!panes.model().errorMessage());
        QCOMPARE(state.draft(), QString());

        // Without a connected radio nothing is sent: the model says so in its
        // alert and the text comes back.
        panes.model().disconnect();
        state.setDraft(QStringLiteral("Still here"));
        QVERIFY(messages.hasText());
        QVERIFY(!messages.canSend());
        messages.sendDraft();
        QTRY_VERIFY_WITH_TIMEOUT(panes.model().errorMessage().has_value(), deadline);
        QCOMPARE(state.draft(), QStringLiteral("Still here"));
        QCOMPARE(panes.model().messages().size(), 1U);
    }

    // A message the radio does not take comes back to the composer, as typed,
    // unless the user has typed something new meanwhile; the failure is shown
    // all the same.
    void aFailedSendGivesTheTextBack() {
        // The scripted bridge uses these replies in order: the first for the connect request, then
        // one error for each of the next two requests.
        const QJsonArray answers{connectedReply, QJsonArray{QStringLiteral(
                                       R"({"event":"error","error":"The radio refused the message.","protocolVersion":1,"requestID":"{id}"})"
                                       "\n")},
                                   QJsonArray{QStringLiteral(
                                       R"({"event":"error","error":"The radio refused it again.","protocolVersion":1,"requestID":"{id}"})"
                                       "\n")}};
        Panes panes(Panes::Start::unconnected);
        QTRY_VERIFY_WITH_TIMEOUT(panes.model().connectionState() != QStringLiteral("Connecting…"), deadline);
        // The scripted bridge is installed only after the start-up task has finished, so the
        // explicit connect below is the first request it answers.
        panes.rig.useScriptedBridge(answers);
        panes.model().connect(panes.rig.plugPort(QStringLiteral("ttyUSB0")));
        QTRY_COMPARE_WITH_TIMEOUT(panes.model().connectionState(), QStringLiteral("Connected"), deadline);
        auto& state = *panes.state;

        // The failed text comes back exactly as typed, leading and trailing spaces included, not
        // in the trimmed form that was sent.
        state.setDraft(QStringLiteral("  Are you there? "));
        panes.messages->sendDraft();
        QCOMPARE(state.draft(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(state.draft(), QStringLiteral("  Are you there? "), deadline);
        QCOMPARE(panes.model().errorMessage(), std::optional<QString>("The radio refused the message."));
        QVERIFY(panes.model().messages().empty());

        panes.model().setErrorMessage(std::nullopt);
        // The first failure restored the draft, so this sends it again. The new typing happens
        // before the failure arrives, so the draft keeps "Something new".
        panes.messages->sendDraft();
        state.setDraft(QStringLiteral("Something new"));
        QTRY_COMPARE_WITH_TIMEOUT(panes.model().errorMessage(), std::optional<QString>("The radio refused it again."),
                                  deadline);
        QCOMPARE(state.draft(), QStringLiteral("Something new"));
    }
};

VALDRUN_VIEW_TEST_MAIN(MeshtasticPresentersTests)
#include "MeshtasticPresentersTests.moc"
