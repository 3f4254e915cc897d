// How the model applies the bridge's events, written by a stand-in bridge and
// delivered by the real radio client: the event table, the node table and its
// order, the history, messages with their notifications, base radio names.

#include "Valdrun/model/tests/EventLines.h"
#include "Valdrun/model/tests/ModelRig.h"

#include "Valdrun/model/MeshRecordValues.h"

#include "core/AtomicFile.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using valdrun::Notification;
using valdrun::ValdrunModel;
using valdrun::core::MeshMessage;
using valdrun::core::MeshNode;
using valdrun::core::MeshPosition;
using valdrun::testing::ModelRig;
namespace lines = valdrun::testing::lines;
using namespace std::chrono_literals;

namespace {

constexpr int deadline = 5000;  // ms
const jsonwire::Instant at{1'700'000'000s};

MeshPosition position(std::uint32_t node, double latitude, jsonwire::Instant time = at) {
    return MeshPosition(jsonwire::Uuid::random(), node, latitude, 13.4, std::nullopt, time);
}

MeshMessage received(std::uint32_t packet, std::uint32_t sender, const std::string& text, bool outgoing = false) {
    return MeshMessage(jsonwire::Uuid::random(), packet, sender, 0xFFFFFFFF, 0, text, at, outgoing);
}

std::vector<std::uint32_t> numbers(const std::vector<MeshNode>& nodes) {
    std::vector<std::uint32_t> out;
    for (const auto& node : nodes) out.push_back(node.number());
    return out;
}

std::string fileText(const std::filesystem::path& file) {
    return valdrun::core::AtomicFile::read(file).value_or("<absent>");
}

// The model's state that one event may change; the feed's own marker channel
// left out.
struct Snapshot {
    QString connectionState, radioSettingsState;
    std::optional<QString> connectedPort, errorMessage;
    std::optional<std::uint32_t> localNodeID, selectedNodeID;
    std::vector<MeshNode> nodes;
    std::map<std::uint32_t, QString> channels;
    std::size_t messages, history;
    std::optional<valdrun::core::RadioSettings> loraConfig;

    explicit Snapshot(const ValdrunModel& model)
        : connectionState(model.connectionState()),
          radioSettingsState(model.radioSettingsState()),
          connectedPort(model.connectedPort()),
          errorMessage(model.errorMessage()),
          localNodeID(model.localNodeID()),
          selectedNodeID(model.selectedNodeID()),
          nodes(model.nodes()),
          channels(model.channels()),
          messages(model.messages().size()),
          history(model.history().size()),
          loraConfig(model.loraConfig()) {
        channels.erase(4242);
    }
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

}  // namespace

class ModelEventTests : public QObject {
    Q_OBJECT

private slots:
    // One row per event kind and shape: what the model shows afterwards.
    void eventTable() {
        struct Case {
            const char* name;
            QStringList lines;
            std::function<void(Snapshot&)> expect;  // applied to the state before
        };
        const auto base = lines::meshNode(0x1234ABCD, "Base");
        // Everything of the connection forgotten, `status` shown.
        const auto disconnectedAs = [](Snapshot& s, const QString& status) {
            s.connectedPort.reset();
            s.localNodeID.reset();
            s.selectedNodeID.reset();
            s.nodes.clear();
            s.channels = {{0, "Primary"}};
            s.loraConfig.reset();
            s.connectionState = status;
            s.radioSettingsState = "The base station is disconnected. Activate it again in the Meshtastic sidebar.";
        };
        const auto settings = lines::settings(5);
        const std::vector<Case> cases = {
            {"ready, connected and sent without request", {lines::event("ready", {{"status", "Corvane Tarnwick 1"}}),
              lines::event("connected", {{"port", "/dev/ttyUSB9"}, {"status", "Connected"}}),
              lines::event("sent", {{"packetID", 7}})}, [](Snapshot&) {}},
            {"disconnected without status", {lines::event("disconnected")},
             [&](Snapshot& s) { disconnectedAs(s, "Disconnected"); }},
            {"disconnected with status", {lines::event("disconnected", {{"status", "Radio unplugged"}})},
             [&](Snapshot& s) { disconnectedAs(s, "Radio unplugged"); }},
            {"status", {lines::status("Radio restarted")}, [](Snapshot& s) { s.connectionState = "Radio restarted"; }},
            {"status without text", {lines::event("status")}, [](Snapshot&) {}},
            {"local node", {lines::localNode(77)}, [](Snapshot& s) { s.localNodeID = 77; }},
            {"local node without number", {lines::event("localNode")}, [](Snapshot& s) { s.localNodeID.reset(); }},
            {"node without record", {lines::event("node")}, [](Snapshot&) {}},
            {"channel 0 without name", {lines::channel(0, std::nullopt)}, [](Snapshot& s) { s.channels[0] = "Primary"; }},
            {"channel 5 without name", {lines::channel(5, std::nullopt)}, [](Snapshot& s) { s.channels[5] = "Channel 5"; }},
            {"channel with an empty name", {lines::channel(1, "")}, [](Snapshot& s) { s.channels[1] = ""; }},
            {"channel without index", {lines::event("channel", {{"channelName", "Team"}})}, [](Snapshot&) {}},
            {"message without record", {lines::event("message")}, [](Snapshot&) {}},
            {"radio settings", {lines::radioSettings(settings)}, [&](Snapshot& s) {
                 s.loraConfig = settings;
                 s.radioSettingsState = "Loaded from radio";
             }},
            {"radio settings without settings", {lines::event("radioSettings")}, [](Snapshot& s) {
                 s.loraConfig.reset();
                 s.radioSettingsState = "Loaded from radio";
             }},
            {"error", {lines::event("error", {{"error", "Message text is empty."}})},
             [](Snapshot& s) { s.errorMessage = "Message text is empty."; }},
            {"error without text", {lines::event("error")}, [](Snapshot& s) { s.errorMessage.reset(); }},
        };
        for (const auto& c : cases) {
            ModelRig rig;
            auto& model = rig.startConnected();
            // Some state for the event to change or leave.
            rig.feed({lines::localNode(base.number()), lines::node(base), lines::node(lines::meshNode(9, "Bike")),
                      lines::channel(1, "Team"), lines::radioSettings(lines::settings()),
                      lines::event("error", {{"error", "Earlier failure"}})});
            Snapshot expected(model);
            rig.feed(c.lines);
            c.expect(expected);
            QVERIFY2(Snapshot(model) == expected, c.name);
        }
    }

    // A disconnected event forgets the connection, and nothing else.
    void disconnectedKeepsWhatOutlivesTheConnection() {
        ModelRig rig;
        auto& model = rig.startConnected();
        rig.feed({lines::localNode(5), lines::node(lines::meshNode(5, "Base", position(5, 52.5))),
                  lines::message(received(3, 5, "hello"))});
        model.setMessageRecipient(5);
        model.setMessageChannel(1);
        const auto names = model.knownBaseNames();
        QCOMPARE(names.value(rig.connectedPort()), QStringLiteral("Base"));
        rig.feed({lines::event("disconnected")});
        QCOMPARE(model.messages().size(), 1U);
        QCOMPARE(model.history().size(), 1U);
        QCOMPARE(model.knownBaseNames(), names);
        QVERIFY(model.messageRecipient() == 5u);
        QCOMPARE(model.messageChannel(), 1U);
        QCOMPARE(model.selectedPort(), rig.connectedPort());
        QVERIFY(!model.connectedPort());
    }

    void nodesInDisplayOrderAndTheFirstSelection() {
        ModelRig rig;
        auto& model = rig.startConnected();
        QSignalSpy nodesChanged(&model, &ValdrunModel::nodesChanged);
        rig.feed({lines::node(lines::meshNode(30, "Tracker 10")), lines::node(lines::meshNode(10, "tracker 2")),
                  lines::node(lines::meshNode(20, "Alpha")), lines::node(lines::meshNode(40, ""))});
        QCOMPARE(nodesChanged.count(), 4);
        QCOMPARE(numbers(model.nodes()), (std::vector<std::uint32_t>{40, 20, 10, 30}));
        QVERIFY(model.selectedNodeID() == 30u);  // the first node heard
        QCOMPARE(model.property("nodes").toList().at(1).value<valdrun::MeshNodeValue>().longName(),
                 QStringLiteral("Alpha"));

        // A new guarded node takes the first place with the next node event.
        model.setGuarded(10u);
        QVERIFY(model.selectedNodeID() == 10u);
        QCOMPARE(numbers(model.nodes()), (std::vector<std::uint32_t>{40, 20, 10, 30}));
        rig.feed({lines::node(lines::meshNode(20, "Alpha"))});
        QCOMPARE(numbers(model.nodes()), (std::vector<std::uint32_t>{10, 40, 20, 30}));
        // A record replaces the old one whole.
        rig.feed({lines::node(MeshNode(30, "Tracker 10", "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, std::nullopt))});
        QCOMPARE(model.nodes().back().batteryLevel(), std::nullopt);
    }

    void firstNodeSelectsTheGuardedNodeWhenOneIsSet() {
        ModelRig rig;
        rig.storeSettings({{"guardedNode", "99"}});
        auto& model = rig.startConnected();
        rig.feed({lines::node(lines::meshNode(5, "Other")), lines::node(lines::meshNode(6, "Another"))});
        QVERIFY(model.selectedNodeID() == 99u);  // even before the guarded node is heard
    }

    void positionsGoToTheHistoryOnce() {
        ModelRig rig;
        auto& model = rig.startConnected();
        const auto first = position(7, 52.5);
        rig.feed({lines::node(lines::meshNode(7, "Bike", first))});
        QCOMPARE(model.history(), std::vector<MeshPosition>{first});
        // The same position again, all six fields: nothing new.
        rig.feed({lines::node(lines::meshNode(7, "Bike", first))});
        QCOMPARE(model.history().size(), 1U);
        // No position: the node keeps none, the history stays.
        rig.feed({lines::node(lines::meshNode(7, "Bike"))});
        QCOMPARE(model.history().size(), 1U);
        QCOMPARE(model.nodes().front().position(), std::nullopt);
        // The same coordinates with a new identifier count again.
        const auto again = MeshPosition(jsonwire::Uuid::random(), 7, 52.5, 13.4, std::nullopt, at);
        rig.feed({lines::node(lines::meshNode(7, "Bike", again))});
        QCOMPARE(model.history(), (std::vector<MeshPosition>{first, again}));
        // Stored off the main thread, oldest first; the store itself skips a
        // repeat of the last stored coordinates.
        QTRY_VERIFY_WITH_TIMEOUT(fileText(rig.positionsFile()).find(first.id().toString()) != std::string::npos,
                                 deadline);
    }

    void messagesWithoutRepeatsAndTheirNotifications() {
        ModelRig rig;
        auto& model = rig.startConnected();
        rig.feed({lines::node(lines::meshNode(0x2A, "Harbour <b>Relay</b>")), lines::node(lines::meshNode(0x2B, "")),
                  lines::message(received(100, 0x2A, "Hello <i>all</i>")),
                  lines::message(received(100, 0x2A, "Hello again")),    // the same packet: dropped
                  lines::message(received(100, 0x2B, "Same packet, other sender")),
                  lines::message(received(0, 0x99, "No packet number")),
                  lines::message(received(0, 0x99, "No packet number")),
                  lines::message(received(101, 0x2A, "Sent from here", true))});
        QStringList texts;
        for (const auto& message : model.messages()) texts << QString::fromStdString(message.text());
        QCOMPARE(texts, (QStringList{"Hello <i>all</i>", "Same packet, other sender", "No packet number",
                                     "No packet number", "Sent from here"}));

        const auto& posted = rig.notifier.posted;
        QCOMPARE(posted.size(), 4);  // not the outgoing one
        QCOMPARE(posted[0].identifier,
                 QStringLiteral("message-") + QString::fromStdString(model.messages()[0].id().toString()));
        QCOMPARE(posted[0].title, QStringLiteral("Harbour <b>Relay</b>"));
        QCOMPARE(posted[0].body, QStringLiteral("Hello <i>all</i>"));
        QCOMPARE(posted[0].urgency, valdrun::NotificationUrgency::normal);
        QCOMPARE(posted[1].title, QStringLiteral("!0000002b"));  // no names
        QCOMPARE(posted[2].title, QStringLiteral("!00000099"));  // not in the table
        QCOMPARE(rig.notifier.authorizationRequests, 0);

        QTRY_VERIFY_WITH_TIMEOUT(fileText(rig.messagesFile()).find("Sent from here") != std::string::npos, deadline);
        const auto stored = fileText(rig.messagesFile());
        QVERIFY(stored.find("Hello again") == std::string::npos);
    }

    // What was received while the stores' folder cannot be written (a file
    // stands in its place, as a full disk or a lost permission would) is
    // kept and written with the next saves that succeed; the user is told of
    // each store's failure once, not once per record.
    void receivedWhileTheStoresCannotBeWrittenIsToldOnceAndSavedLater() {
        ModelRig rig;
        std::ofstream(rig.meshFolder()) << "a file where the folder belongs";
        auto& model = rig.startConnected();
        QStringList alerts;
        QObject listening;  // goes before `alerts`
        QObject::connect(&model, &ValdrunModel::errorMessageChanged, &listening, [&] {
            if (model.errorMessage()) alerts << *model.errorMessage();
        });
        const auto blockedPosition = position(7, 52.5);
        rig.feed({lines::message(received(1, 0x2A, "While blocked")),
                  lines::node(lines::meshNode(7, "Bike", blockedPosition)),
                  lines::message(received(2, 0x2A, "Still blocked"))});
        QTRY_COMPARE_WITH_TIMEOUT(alerts.size(), 2, deadline);
        QCOMPARE(alerts.filter(QStringLiteral("positions.json")).size(), 1);
        QCOMPARE(alerts.filter(QStringLiteral("messages.json")).size(), 1);

        std::filesystem::remove(rig.meshFolder());
        const auto laterPosition = position(7, 52.6);
        rig.feed({lines::message(received(3, 0x2A, "Free again")),
                  lines::node(lines::meshNode(7, "Bike", laterPosition))});
        QTRY_VERIFY_WITH_TIMEOUT(fileText(rig.messagesFile()).find("Free again") != std::string::npos, deadline);
        QTRY_VERIFY_WITH_TIMEOUT(fileText(rig.positionsFile()).find(laterPosition.id().toString()) != std::string::npos,
                                 deadline);
        // All three, in the order received.
        const auto messages = fileText(rig.messagesFile());
        const auto first = messages.find("While blocked");
        const auto second = messages.find("Still blocked");
        QVERIFY2(first != std::string::npos && second != std::string::npos, messages.c_str());
        QVERIFY(first < second && second < messages.find("Free again"));
        QVERIFY(fileText(rig.positionsFile()).find(blockedPosition.id().toString()) != std::string::npos);
        QTest::qWait(100);  // any completion still posted has run
        QCOMPARE(alerts.size(), 2);
    }

    // One store that cannot be written while the other saves: its failure
    // is told once, on standard error and in the window, whatever the other
    // store does in between, and again only after it has saved once more.
    // Each step waits until the completions before it have run: a store's
    // completions come in order, so a record seen in its file is a barrier.
    void oneBrokenStoreWhileTheOtherSavesIsToldOnce() {
        ModelRig rig;
        auto& model = rig.startConnected();
        const auto blockMessages = [&] { std::filesystem::create_directories(rig.messagesFile() / "inside"); };
        const auto saved = [&](const std::filesystem::path& file, const std::string& text) {
            QTRY_VERIFY_WITH_TIMEOUT(fileText(file).find(text) != std::string::npos, deadline);
            QCoreApplication::processEvents();  // the completions posted before that write
        };
        blockMessages();
        QSignalSpy alerts(&model, &ValdrunModel::errorMessageChanged);
        const QRegularExpression told(QRegularExpression::escape(QString::fromStdString(rig.messagesFile().string())));
        QTest::failOnWarning(told);
        for (int failure = 0; failure < 2; ++failure) QTest::ignoreMessage(QtWarningMsg, told);

        rig.feed({lines::message(received(1, 0x2A, "First"))});
        QTRY_COMPARE_WITH_TIMEOUT(alerts.count(), 1, deadline);
        QVERIFY2(model.errorMessage()->contains(QString::fromStdString(rig.messagesFile().string())),
                 qPrintable(*model.errorMessage()));
        // Positions saved in between; the first one's save has completed.
        const auto laterPosition = position(7, 52.6);
        rig.feed({lines::node(lines::meshNode(7, "Bike", position(7, 52.5))),
                  lines::node(lines::meshNode(7, "Bike", laterPosition))});
        saved(rig.positionsFile(), laterPosition.id().toString());
        rig.feed({lines::message(received(2, 0x2A, "Second"))});

        // Writable again: the kept messages are saved with the next one.
        std::filesystem::remove_all(rig.messagesFile());
        rig.feed({lines::message(received(3, 0x2A, "Third"))});
        saved(rig.messagesFile(), "Third");
        QVERIFY(fileText(rig.messagesFile()).find("Second") != std::string::npos);
        QCOMPARE(alerts.count(), 1);

        // Blocked again after that save: news.
        std::filesystem::remove(rig.messagesFile());
        blockMessages();
        rig.feed({lines::message(received(4, 0x2A, "Fourth"))});
        QTRY_COMPARE_WITH_TIMEOUT(alerts.count(), 2, deadline);
    }

    // The user's steps: a position's save fails and is told; the disk comes
    // back, and the parked node reports the same place again, whose save
    // writes the position held back; the next failure is told again.
    void aRepeatedPositionThatWritesTheOneHeldBackReArmsTheFailureAlert() {
        ModelRig rig;
        auto& model = rig.startConnected();
        const auto block = [&] { std::filesystem::create_directories(rig.positionsFile() / "inside"); };
        const QRegularExpression told(QRegularExpression::escape(QString::fromStdString(rig.positionsFile().string())));
        for (int failure = 0; failure < 2; ++failure) QTest::ignoreMessage(QtWarningMsg, told);
        QSignalSpy alerts(&model, &ValdrunModel::errorMessageChanged);
        block();
        const auto parked = position(7, 52.5, at);
        rig.feed({lines::node(lines::meshNode(7, "Bike", parked))});
        QTRY_COMPARE_WITH_TIMEOUT(alerts.count(), 1, deadline);

        std::filesystem::remove_all(rig.positionsFile());
        rig.feed({lines::node(lines::meshNode(7, "Bike", position(7, 52.5, at + 60s)))});
        QTRY_VERIFY_WITH_TIMEOUT(fileText(rig.positionsFile()).find(parked.id().toString()) != std::string::npos,
                                 deadline);
        QCoreApplication::processEvents();  // the completion posted before that write

        std::filesystem::remove(rig.positionsFile());
        block();
        rig.feed({lines::node(lines::meshNode(7, "Bike", position(7, 52.6, at + 120s)))});
        QTRY_COMPARE_WITH_TIMEOUT(alerts.count(), 2, deadline);
        QVERIFY(model.errorMessage()->contains(QString::fromStdString(rig.positionsFile().string())));
    }

    // Texts as long as a frame carries: the history keeps the newest messages
    // that fit its file, and the next start reads them back. A text longer
    // than any frame is cut to what a frame holds.
    void longReceivedTextsKeepTheNewestMessagesThatFitTheHistory() {
        ModelRig rig;
        auto& model = rig.startConnected();
        std::vector<MeshMessage> sent;
        // Characters written as six-byte escapes: 57 such texts took more
        // than the history's 20 MB.
        for (std::uint32_t packet = 1; packet <= 57; ++packet) {
            sent.push_back(received(packet, 0x2A, std::to_string(packet) + std::string(60'000, '\x01')));
            rig.feed({lines::message(sent.back())});
        }
        const std::string longest = "longest" + std::string(70'000, 'y');
        sent.push_back(received(58, 0x2A, longest));
        rig.feed({lines::message(sent.back())});
        QTRY_COMPARE_WITH_TIMEOUT(model.messages().size(), sent.size(), deadline);
        QCOMPARE(model.messages().back().text(), longest.substr(0, valdrun::core::maximumReceivedTextBytes));
        QTRY_VERIFY_WITH_TIMEOUT(fileText(rig.messagesFile()).find("longest") != std::string::npos, 24 * deadline);
        QVERIFY(!model.errorMessage());

        rig.stop();
        auto& restarted = rig.start();
        // Twenty megabytes to read, under the sanitizers, on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(!restarted.messages().empty(), 24 * deadline);
        const auto& stored = restarted.messages();
        QVERIFY2(stored.size() > 40 && stored.size() < sent.size(), qPrintable(QString::number(stored.size())));
        QCOMPARE(stored.back().text(), longest.substr(0, valdrun::core::maximumReceivedTextBytes));
        QCOMPARE(stored[stored.size() - 2].id(), sent[sent.size() - 2].id());
        QVERIFY(!restarted.errorMessage());
    }

    void remembersTheBaseRadioNameOfThePort() {
        ModelRig rig;
        auto& model = rig.startConnected();
        const QString port = rig.connectedPort();
        rig.feed({lines::node(lines::meshNode(5, "  Roof Base \n")), lines::localNode(5)});
        QCOMPARE(model.knownBaseNames(), (QMap<QString, QString>{{port, "Roof Base"}}));
        QCOMPARE(rig.settings.value("meshtasticBaseNames").toMap().value(port).toString(), QStringLiteral("Roof Base"));
        // A later record of the base radio renames it; a blank name records nothing.
        rig.feed({lines::node(lines::meshNode(5, "Cellar"))});
        QCOMPARE(model.knownBaseNames().value(port), QStringLiteral("Cellar"));
        QSignalSpy names(&model, &ValdrunModel::knownBaseNamesChanged);
        rig.feed({lines::node(lines::meshNode(5, "   "))});
        QCOMPARE(names.count(), 0);
        QCOMPARE(model.knownBaseNames().value(port), QStringLiteral("Cellar"));
    }

    void namesAndSidebarLists() {
        ModelRig rig;
        auto& model = rig.startConnected();
        const auto now = rig.clock.now();
        rig.feed({lines::localNode(1), lines::node(lines::meshNode(1, "Base", {}, now)),
                  lines::node(lines::meshNode(2, "Bike", {}, now)), lines::node(lines::meshNode(3, "Near", {}, now)),
                  lines::node(lines::meshNode(4, "Far", {}, now, 3u)), lines::node(lines::meshNode(5, "Never heard")),
                  lines::node(MeshNode(6, "", "AB", "", std::nullopt, std::nullopt, std::nullopt, 0u, now,
                                       std::nullopt))});
        model.setGuarded(2u);
        QCOMPARE(model.displayName(0xFFFFFFFF), QStringLiteral("Everyone"));
        QCOMPARE(model.displayName(6), QStringLiteral("AB"));
        QCOMPARE(model.displayName(6699), QStringLiteral("!00001a2b"));
        QCOMPARE(numbers(model.directlyHeardNodes()), (std::vector<std::uint32_t>{6, 3}));
        QCOMPARE(numbers(model.otherMeshNodes()), (std::vector<std::uint32_t>{4, 5}));
        rig.clock.advanceSeconds(3601);
        QCOMPARE(numbers(model.directlyHeardNodes()), std::vector<std::uint32_t>{});
    }

    // QML reads the records through their gadgets and an absent value as undefined.
    void qmlReadsTheState() {
        ModelRig rig;
        auto& model = rig.startConnected();
        rig.feed({lines::localNode(5), lines::node(lines::meshNode(5, "Base", position(5, 52.5))),
                  lines::channel(1, "Team"), lines::radioSettings(lines::settings(4)),
                  lines::message(received(3, 5, "hello"))});
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            QtObject {
                required property var model
                property string name: model.nodes[0].longName
                property real latitude: model.nodes[0].position.latitude
                property bool noBattery: model.nodes[0].batteryLevel === 80
                property var local: model.localNodeID
                property string channel: model.channels[1].name
                property int hops: model.loraConfig.hopLimit
                property string preset: model.loraConfig.modemPreset
                property string text: model.messages[0].text
                property bool noRecipient: model.messageRecipient === undefined
                property string profile: model.guardProfile
            })",
                          QUrl());
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{"model", QVariant::fromValue(static_cast<QObject*>(&model))}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("name").toString(), QStringLiteral("Base"));
        QCOMPARE(object->property("latitude").toDouble(), 52.5);
        QVERIFY(object->property("noBattery").toBool());
        QCOMPARE(object->property("local").toUInt(), 5U);
        QCOMPARE(object->property("channel").toString(), QStringLiteral("Team"));
        QCOMPARE(object->property("hops").toInt(), 4);
        QCOMPARE(object->property("preset").toString(), QStringLiteral("longFast"));
        QCOMPARE(object->property("text").toString(), QStringLiteral("hello"));
        QVERIFY(object->property("noRecipient").toBool());
        QCOMPARE(object->property("profile").toString(), QStringLiteral("general"));
    }
};

QTEST_GUILESS_MAIN(ModelEventTests)
#include "ModelEventTests.moc"
