// Connection management, sending messages and the radio settings requests,
// through the real radio client: the stand-in bridge for the working paths,
// the scripted stand-in (fake-bridge.py) for what a working bridge never does.

#include "Valdrun/model/tests/EventLines.h"
#include "Valdrun/model/tests/ModelRig.h"

#include "Valdrun/radio/BridgeProcess.h"

#include "core/AtomicFile.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <signal.h>

#include <fstream>
#include <functional>

using valdrun::ValdrunModel;
using valdrun::core::MeshMessage;
using valdrun::testing::ModelRig;
using valdrun::testing::runningChildren;
using valdrun::testing::runningChildrenText;
using valdrun::testing::writeBridgeFeed;
namespace lines = valdrun::testing::lines;
using namespace std::chrono_literals;

namespace {

// The QTRY timeout for most waits; longer ones are given where the client's 15 s request timeout
// (20 s) or a bridge's slow stop (10 s) has to fit inside.
constexpr int deadline = 5000;  // ms

// The scripted bridge's answer to a connect; the rows of failedConnections_data change this line
// (no port, version 2) to make an attempt fail.
const QString connectedReply =
    QStringLiteral(R"({"event":"connected","port":"{port}","protocolVersion":1,"requestID":"{id}","status":"Connected"})"
                   "\n");

// A line that is not JSON gives an empty object, so value() lookups on it yield empty strings and
// 0 rather than failing.
QJsonObject request(const QString& line) { return QJsonDocument::fromJson(line.toUtf8()).object(); }

// Reduces the request log to its command names in order, e.g. {"connect", "disconnect"}, so tests
// check the order without the other fields.
QStringList commands(const QStringList& log) {
    QStringList out;
    for (const auto& line : log) out << request(line).value("command").toString();
    return out;
}

// connect() shows "Connecting…" until runConnect reaches its outcome or returns early; any other
// text means the launch has settled, whether an attempt was made or not.
bool startupDone(const ValdrunModel& model) { return model.connectionState() != QStringLiteral("Connecting…"); }

// Event lines as the bridge writes them, for writeBridgeFeed().
QByteArray eventBytes(const QStringList& jsonLines) {
    // Each line gets its newline, since the bridge feed is read one line at a time.
    QByteArray bytes;
    for (const auto& line : jsonLines) bytes += line.toUtf8() + '\n';
    return bytes;
}

// Nothing of a radio is shown: no port, node, channel name or settings.
void verifyNoRadioShown(const ValdrunModel& model) {
    // What a cleared radio state looks like: the channel map goes back to its single primary entry
    // 0, not to an empty map.
    QVERIFY(!model.connectedPort());
    QVERIFY(!model.localNodeID());
    QVERIFY(!model.selectedNodeID());
    QVERIFY(model.nodes().empty());
    QCOMPARE(model.channels(), (std::map<std::uint32_t, QString>{{0, "Primary"}}));
    QVERIFY(!model.loraConfig());
}

// Every value a string property takes, in order.
struct Trail {
    // Every emit adds an entry, also one for an unchanged value, so a repeated text shows up
    // twice.
    QStringList values;
    template <class Signal>
    Trail(ValdrunModel& model, Signal changed, std::function<QString()> read) {
        // The model is the receiver context, so the connection lasts as long as the model; read()
        // runs when the signal fires and so sees the value just assigned.
        QObject::connect(&model, changed, &model, [this, read] { values << read(); });
    }
};

}  // namespace

// Each slot builds its own ModelRig; plans_ holds files the tests make themselves, here the bridge
// that cannot start.
class ModelConnectionTests : public QObject {
    Q_OBJECT

    QTemporaryDir plans_;

private slots:
    // Traces refreshPorts' three branches: one port, nothing remembered and no selection takes the
    // single-port branch; with two ports the selection stays listed; after unplugging a, b is the
    // only port left but the selection a is not empty, so the single-port branch is skipped and
    // the third branch clears it; a remembered serialPort then wins over everything.
    void refreshPortsKeepsTheSelectionConsistent() {
        ModelRig rig;
        rig.useNoBridge();
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        const QString a = rig.plugPort("ttyACM0");
        model.refreshPorts();
        QCOMPARE(model.selectedPort(), a);  // the only one
        const QString b = rig.plugPort("ttyUSB0");
        model.refreshPorts();
        QCOMPARE(model.availablePorts(), (QStringList{a, b}));
        QCOMPARE(model.selectedPort(), a);  // still listed
        rig.unplugPort("ttyACM0");
        model.refreshPorts();
        QCOMPARE(model.selectedPort(), QString());  // gone; the one left is not chosen for the user
        rig.plugPort("ttyACM0");
        rig.settings.setValue("serialPort", b);
        model.refreshPorts();
        QCOMPARE(model.selectedPort(), b);  // the remembered one
        QSignalSpy ports(&model, &ValdrunModel::availablePortsChanged);
        model.refreshPorts();
        QCOMPARE(ports.count(), 1);  // assigned also when unchanged
    }

    // Rows for connect()'s early return: no port given with two listed (so refreshPorts selects
    // none), a port not in the list, and an empty list, which picks the "not connected" texts
    // instead of "choose".
    void connectWithoutAUsablePort_data() {
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QString>("port");  // empty: none given
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("detail");
        QTest::newRow("none given, none selected") << QStringList{"ttyACM0", "ttyUSB0"} << QString()
                                                   << "Choose a USB radio in Settings" << "Choose a USB radio in Settings.";
        QTest::newRow("not listed") << QStringList{"ttyACM0"} << "/dev/ttyUSB5" << "Choose a USB radio in Settings"
                                    << "Choose a USB radio in Settings.";
        QTest::newRow("no port at all") << QStringList{} << "/dev/ttyUSB5" << "USB radio not connected"
                                        << "No compatible USB radio found.";
    }

    // The early return changes neither the error message nor any bridge: runDisconnect is still
    // scheduled, but with no bridge started nothing reaches the request log.
    void connectWithoutAUsablePort() {
        QFETCH(QStringList, ports);
        QFETCH(QString, port);
        QFETCH(QString, connection);
        QFETCH(QString, detail);
        ModelRig rig;
        rig.useEventBridge();
        for (const auto& name : ports) rig.plugPort(name);
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        model.setErrorMessage(QStringLiteral("Still shown"));
        // Without an argument connect() falls back to selectedPort_, which is empty in every row
        // here.
        port.isEmpty() ? model.connect() : model.connect(port);
        QCOMPARE(model.connectionState(), connection);
        QCOMPARE(model.radioSettingsState(), detail);
        QVERIFY(!model.connectedPort());
        // setErrorMessage(std::nullopt) comes only after the early return, so an alert already on
        // show survives a connect without a usable port.
        QCOMPARE(model.errorMessage(), std::optional<QString>("Still shown"));
        QCOMPARE(rig.requestLog(), QStringList{});
        QVERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());
    }

    // What the model shows for each way a connection attempt fails.
    void failedConnections_data() {
        // Each row is one way an attempt fails and the status and detail texts that
        // connectionFailureTexts gives for the error kind it raises.
        QTest::addColumn<QJsonArray>("answers");  // the scripted bridge's; empty: another set-up
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("detail");

        // The outer array has one entry per request in order and the inner one the lines written
        // for it, as the two-request script in failedSends shows (connect, then sendText).
        const auto reply = [](const QString& line) { return QJsonArray{QJsonArray{line + "\n"}}; };
        QTest::newRow("error reply")
            << reply(R"({"event":"error","error":"The selected device did not answer as a Meshtastic radio.","protocolVersion":1,"requestID":"{id}"})")
            << QString() << "USB connection failed" << "The selected device did not answer as a Meshtastic radio.";
        // Without an error text the detail falls back to a general sentence instead of an empty
        // one.
        QTest::newRow("error reply without text")
            << reply(R"({"event":"error","protocolVersion":1,"requestID":"{id}"})") << QString()
            << "USB connection failed" << "Corvane Tarnwick reported an error.";
        QTest::newRow("connected without port")
            << reply(R"({"event":"connected","protocolVersion":1,"requestID":"{id}","status":"Connected"})") << QString()
            << "USB connection failed" << "Corvane Tarnwick returned an unreadable response.";
        QTest::newRow("another protocol version")
            << reply(R"({"event":"connected","port":"{port}","protocolVersion":2,"requestID":"{id}"})") << QString()
            << "USB connection failed" << "Corvane Tarnwick uses an incompatible protocol version.";
        // "<exit>" in place of a line makes the scripted bridge end instead of answering, which
        // the model reports as the bridge stopping.
        QTest::newRow("bridge exits") << QJsonArray{QJsonArray{"<exit>"}} << QString() << "Tarnwick stopped"
                                      << "Corvane Tarnwick stopped unexpectedly.";
        QTest::newRow("no bridge") << QJsonArray{} << "no bridge" << "Tarnwick not installed"
                                   << "Corvane Tarnwick is not installed. Install the separate GPL bridge to use Meshtastic features.";
        QTest::newRow("port gone") << QJsonArray{} << "dangling port" << "USB radio not connected"
                                   << "The selected USB radio is no longer available.";
    }

    void failedConnections() {
        QFETCH(QJsonArray, answers);
        QFETCH(QString, setup);
        QFETCH(QString, connection);
        QFETCH(QString, detail);

        ModelRig rig;
        QString port = rig.plugPort("ttyUSB0");
        if (setup == "no bridge") {
            rig.useNoBridge();
        } else if (setup == "dangling port") {
            rig.useEventBridge();
            rig.unplugPort("ttyUSB0");
            // The name stays listed but points at a path that does not exist, so connect() passes
            // its contains() check and the attempt itself fails.
            port = rig.plugPort("ttyUSB0", rig.portFolder() + "/nothing-here");
        } else {
            rig.useScriptedBridge(answers);
        }
        rig.storeSettings({{"serialPort", port}});
        auto& model = rig.start();
        // The Trail can start after start(), since runConnect waits a loop turn before asking the
        // bridge and no outcome has arrived yet.
        Trail errors(model, &ValdrunModel::errorMessageChanged,
                     [&] { return model.errorMessage().value_or(QStringLiteral("<none>")); });
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), connection, deadline);
        QCOMPARE(model.radioSettingsState(), detail);
        QVERIFY(!model.connectedPort());
        QVERIFY(!model.errorMessage());  // an error reply shows in the texts, not as an alert
        QCOMPARE(errors.values.last(), QStringLiteral("<none>"));
        QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), runningChildrenText().constData(), deadline);
        QCOMPARE(rig.settings.value("serialPort").toString(), port);  // tried again at the next start
    }

    // The bridge's own 8-second wait answers first; this is the client's 15 s.
    void aBridgeThatNeverAnswers() {
        // An empty script leaves the connect unanswered; failureKind gives requestTimedOut its own
        // status text, and the 20 s wait leaves room over the client's timeout.
        ModelRig rig;
        rig.useScriptedBridge(QJsonArray{});
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        model.connect(rig.plugPort("ttyUSB0"));
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Radio did not answer"), 20000);
        QCOMPARE(model.radioSettingsState(), QStringLiteral("The selected device did not answer as a Meshtastic radio."));
    }

    // The environment variable points the client at a file marked executable whose contents cannot
    // run; which detail results is not fixed here, only that runConnect replaced connect()'s
    // "checking" text with one.
    void aBridgeThatCannotStart() {
        ModelRig rig;
        const QString broken = plans_.filePath(QStringLiteral("broken-bridge"));
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The explicit length takes exactly the 15 bytes written, the first one and the 14
            // characters after it.
            file.write(QByteArray("\x7f" "ELF not really", 15));
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("CORVANE_TARNWICK_PATH", broken.toUtf8());
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        model.connect(rig.plugPort("ttyUSB0"));
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("USB connection failed"), deadline);
        QVERIFY(!model.radioSettingsState().isEmpty());
        QVERIFY(model.radioSettingsState() != QStringLiteral("Checking the selected radio…"));
    }

    // An attempt runs from the connect until its outcome, whatever status the
    // bridge reports meanwhile; at launch the start-up counts as one until it
    // has chosen whether to connect.
    void anAttemptRunsUntilItsOutcome() {
        // The script writes a status event before its connected reply: handle(event) shows that
        // status while connecting_ stays true, since only runConnect's outcome sets it false. The
        // second connect's request gets no answer and so stays an attempt until disconnect() ends
        // it; a connect to an unlisted port returns early with connecting_ false.
        ModelRig rig;
        const QString port = rig.plugPort("ttyUSB0");
        const QString loaded = R"({"event":"status","protocolVersion":1,"status":"Connected · nodes loaded"})" "\n";
        // The first list answers the launch's connect, the second (empty) the connect made below,
        // which is left unanswered.
        rig.useScriptedBridge({QJsonArray{loaded, connectedReply}, QJsonArray{}});
        rig.storeSettings({{"serialPort", port}});
        auto& model = rig.start();
        // Already marked right after start(): connect() sets connecting_ before its coroutine
        // yields to the event loop.
        QVERIFY(model.isConnecting());
        Trail states(model, &ValdrunModel::connectionStateChanged,
                     [&] { return model.connectionState() + (model.isConnecting() ? " (attempt)" : ""); });
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), deadline);
        QCOMPARE(states.values, (QStringList{"Connecting… (attempt)", "Connected · nodes loaded (attempt)", "Connected"}));

        model.connect(port);  // the bridge stays silent
        QVERIFY(model.isConnecting());
        model.disconnect();
        QVERIFY(!model.isConnecting());
        model.connect(QStringLiteral("/dev/ttyUSB9"));
        QVERIFY(!model.isConnecting());
    }

    // Only the newest attempt's outcome reaches the model.
    void aNewerAttemptOvertakesAnOlderOne() {
        // Each connect bumps connectionGeneration, so the older attempts' runConnect returns at
        // its generation check and their onEvent handlers drop what their bridges report; each
        // connect still shows "Connecting…" at once, hence three in the Trail. Only the newest
        // success assigns connectedPort_ and writes serialPort, and the wait for one child
        // confirms the older bridges are gone.
        ModelRig rig;
        rig.useEventBridge();
        // Listed but leading nowhere, so its attempt would fail if it were the newest.
        const QString gone = rig.plugPort("ttyACM0", rig.portFolder() + "/nothing-here");
        const QString first = rig.plugPort("ttyUSB0");
        const QString second = rig.plugPort("ttyUSB1");
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        Trail states(model, &ValdrunModel::connectionStateChanged, [&] { return model.connectionState(); });
        Trail ports(model, &ValdrunModel::connectedPortChanged, [&] { return model.connectedPort().value_or("<none>"); });

        model.connect(gone);    // would fail
        model.connect(first);   // would succeed
        model.connect(second);  // wins
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), deadline);
        QTRY_COMPARE_WITH_TIMEOUT(runningChildren().size(), 1, deadline);
        QCOMPARE(states.values, (QStringList{"Connecting…", "Connecting…", "Connecting…", "Connected"}));
        QCOMPARE(ports.values, QStringList{second});
        QVERIFY(model.connectedPort() == second);
        QCOMPARE(rig.settings.value("serialPort").toString(), second);
    }

    // disconnect() bumps the generation before runConnect has even started; both coroutines wait a
    // loop turn, the connect request still goes out first and the disconnect after it, and the
    // attempt's outcome then finds a newer generation and changes nothing, leaving only two
    // states.
    void aDisconnectOvertakesAnAttempt() {
        ModelRig rig;
        rig.useEventBridge();
        const QString port = rig.plugPort("ttyUSB0");
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        Trail states(model, &ValdrunModel::connectionStateChanged, [&] { return model.connectionState(); });
        model.connect(port);
        model.disconnect();
        // The attempt's bridge starts, is asked to disconnect and ends.
        QTRY_COMPARE_WITH_TIMEOUT(commands(rig.requestLog()), (QStringList{"connect", "disconnect"}), deadline);
        QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), runningChildrenText().constData(), deadline);
        QCOMPARE(states.values, (QStringList{"Connecting…", "Disconnected"}));
        QVERIFY(!model.connectedPort());
    }

    // Quick calls in a row, begun while a bridge runs: the latest one has the
    // say, whichever order the earlier ones end in.
    void theLatestOfQuickCallsWins() {
        // Two disconnects in a row each bump the generation and schedule their own runDisconnect;
        // every round must still end with the final connect's "Connected" and exactly one bridge,
        // over ten rounds.
        ModelRig rig;
        auto& model = rig.startConnected();
        for (int round = 0; round < 10; ++round) {
            model.disconnect();
            model.disconnect();
            model.connect(rig.connectedPort());
            QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), deadline);
            QTRY_COMPARE_WITH_TIMEOUT(runningChildren().size(), 1, deadline);
        }
    }

    // A disconnect leaves "Disconnected" and no bridge, whatever the bridges
    // still do: also when it comes while a switch to another port waits for
    // the first bridge to stop, which answers or is kept busy by its device,
    // and when that bridge still reports its radio as the user disconnects.
    void aDisconnectLeavesNoBridgeAndNoRadio_data() {
        // Rows: a switch to another port just before the disconnect, the same with a first bridge
        // that never answers its disconnect, and events written by the first bridge just before
        // the user disconnects.
        QTest::addColumn<bool>("busy");       // the first bridge leaves its disconnect unanswered
        QTest::addColumn<bool>("switching");  // a connect to another port comes first
        QTest::addColumn<bool>("reporting");  // the first bridge writes events just before
        QTest::newRow("during a switch") << false << true << false;
        QTest::newRow("during a switch, the first bridge busy") << true << true << false;
        QTest::newRow("while the bridge reports its radio") << false << false << true;
    }

    // After disconnect() nothing may change the shown state: onEvent drops events of older
    // generations, and bridgeStopped returns because connectedGeneration no longer equals
    // connectionGeneration. The 10 s wait leaves time for a busy bridge to be stopped, and the
    // last check expects the switch's request never to have reached a bridge.
    void aDisconnectLeavesNoBridgeAndNoRadio() {
        QFETCH(bool, busy);
        QFETCH(bool, switching);
        QFETCH(bool, reporting);
        ModelRig rig;
        const QString first = rig.plugPort("ttyUSB0");
        const QString second = rig.plugPort("ttyUSB1");
        if (busy) {
            rig.useScriptedBridge(QJsonArray{QJsonArray{connectedReply}}, {{"ignoreDisconnect", true}});
        } else {
            rig.useEventBridge();
        }
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        model.connect(first);
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), deadline);

        if (reporting) {
            // These events may arrive after the disconnect; they must not bring back a node or
            // local node on show.
            QVERIFY(writeBridgeFeed(eventBytes({lines::localNode(5), lines::node(lines::meshNode(5, "Base"))})));
        }
        if (switching) model.connect(second);
        model.disconnect();
        QSignalSpy laterStates(&model, &ValdrunModel::connectionStateChanged);
        QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), runningChildrenText().constData(), 10000);
        QCOMPARE(laterStates.count(), 0);
        QCOMPARE(model.connectionState(), QStringLiteral("Disconnected"));
        verifyNoRadioShown(model);
        for (const auto& line : rig.requestLog()) QVERIFY(request(line).value("port").toString() != second);
    }

    // Random runs of connects to two ports, disconnects and radio reports,
    // some begun while a bridge runs: after the last disconnect no bridge is
    // left and nothing of a radio is shown.
    void randomConnectsAndDisconnects() {
        // The seed goes into every failure message with the round, so a failing run can be
        // repeated with the same sequence.
        ModelRig rig;
        rig.useEventBridge();
        const QStringList ports{rig.plugPort("ttyUSB0"), rig.plugPort("ttyUSB1")};
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const QByteArray report = eventBytes({lines::localNode(5), lines::node(lines::meshNode(5, "Base")),
                                              lines::radioSettings(lines::settings())});
        for (int round = 0; round < 30; ++round) {
            const QByteArray where = QStringLiteral("seed %1, round %2").arg(seed).arg(round).toUtf8();
            // Half the rounds start from a bridge that has finished connecting, the rest from
            // whatever the previous round's final disconnect left.
            if (random.bounded(2) == 1) {
                model.connect(ports[int(random.bounded(2))]);
                QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), deadline);
            }
            for (int step = random.bounded(1, 6); step > 0; --step) {
                switch (random.bounded(3)) {
                case 0: model.connect(ports[int(random.bounded(2))]); break;
                case 1: model.disconnect(); break;
                default: writeBridgeFeed(report); break;  // none may be reading
                }
                // Half the steps follow at once, before the bridges answer.
                if (random.bounded(2) == 1) QTest::qWait(int(random.bounded(100)));
            }
            // Each round ends with a disconnect; the spies then catch any state or node change
            // that still arrives while the bridges end.
            model.disconnect();
            QSignalSpy laterStates(&model, &ValdrunModel::connectionStateChanged);
            QSignalSpy laterNodes(&model, &ValdrunModel::nodesChanged);
            QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), where.constData(), 10000);
            QVERIFY2(laterStates.isEmpty() && laterNodes.isEmpty(), where.constData());
            QVERIFY2(model.connectionState() == QStringLiteral("Disconnected"), where.constData());
            verifyNoRadioShown(model);
        }
    }

    // Switching base radios: what the first radio reported goes as the
    // attempt starts, and the new port is never named after the first radio,
    // whether the switch succeeds or fails. An attempt that fails leaves
    // nothing of a radio on show either, also one to the same port.
    void anAttemptForgetsTheRadioBefore_data() {
        // Rows: a switch to another port that succeeds, one that fails, and a failing attempt to
        // the port already connected.
        QTest::addColumn<bool>("samePort");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("another port") << false << true;
        QTest::newRow("another port, failing") << false << false;
        QTest::newRow("the same port again, failing") << true << false;
    }

    // connect() clears the radio state at once only when the port differs and something is shown,
    // so for another port nothing is on show before the attempt ends; for the same port the
    // failure branch clears it later. Because the state is cleared before
    // rememberBaseNameIfAvailable runs on success, the new port is never stored under "Alpha", and
    // knownBaseNames and the stored setting keep only the first port's entry.
    void anAttemptForgetsTheRadioBefore() {
        QFETCH(bool, samePort);
        QFETCH(bool, succeeds);
        ModelRig rig;
        auto& model = rig.startConnected();
        const QString first = rig.connectedPort();
        rig.feed({lines::localNode(5), lines::node(lines::meshNode(5, "Alpha")), lines::node(lines::meshNode(6, "Far")),
                  lines::channel(1, "Team"), lines::radioSettings(lines::settings())});
        model.setSelectedNodeID(6);
        const QMap<QString, QString> names{{first, QStringLiteral("Alpha")}};
        QCOMPARE(model.knownBaseNames(), names);

        const QString name = samePort ? QStringLiteral("ttyUSB0") : QStringLiteral("ttyUSB1");
        rig.unplugPort(name);
        // A failing target is re-plugged under the same name to a path that leads nowhere, so it
        // stays listed.
        const QString target = rig.plugPort(name, succeeds ? QString() : rig.portFolder() + "/nothing-here");
        model.connect(target);
        if (!samePort) verifyNoRadioShown(model);
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(),
                                  succeeds ? QStringLiteral("Connected") : QStringLiteral("USB radio not connected"),
                                  deadline);
        QCOMPARE(model.connectedPort(), succeeds ? std::optional(target) : std::nullopt);
        QVERIFY(!model.localNodeID());
        QVERIFY(model.nodes().empty());
        QVERIFY(!model.loraConfig());
        QCOMPARE(model.knownBaseNames(), names);
        QCOMPARE(rig.settings.value("meshtasticBaseNames").toMap(), (QVariantMap{{first, QStringLiteral("Alpha")}}));
        // One bridge after a success, none after a failure.
        QTRY_COMPARE_WITH_TIMEOUT(runningChildren().size(), succeeds ? 1 : 0, deadline);
    }

    // A connect without a usable port also ends the bridge of an earlier
    // attempt, whose events would otherwise contradict the model.
    void noUsablePortEndsTheRunningBridge() {
        ModelRig rig;
        auto& model = rig.startConnected();
        rig.feed({lines::localNode(5), lines::node(lines::meshNode(5, "Base")), lines::channel(1, "Team"),
                  lines::radioSettings(lines::settings())});
        QCOMPARE(runningChildren().size(), 1);
        // One port is listed, so the early return shows the "choose" texts; it clears the radio
        // state at once and its runDisconnect ends the running bridge later.
        model.connect(QStringLiteral("/dev/ttyUSB9"));
        QCOMPARE(model.connectionState(), QStringLiteral("Choose a USB radio in Settings"));
        verifyNoRadioShown(model);
        QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), runningChildrenText().constData(), deadline);
        QVERIFY(!model.connectedPort());
        QCOMPARE(model.connectionState(), QStringLiteral("Choose a USB radio in Settings"));

        // Also an attempt still under way.
        model.connect(rig.connectedPort());
        // The first call's runConnect still sends its connect, then the second call's
        // runDisconnect sends a disconnect, giving the second pair in the log.
        model.connect(QStringLiteral("/dev/ttyUSB9"));
        QTRY_COMPARE_WITH_TIMEOUT(commands(rig.requestLog()),
                                  (QStringList{"connect", "disconnect", "connect", "disconnect"}), deadline);
        QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), runningChildrenText().constData(), deadline);
        QCOMPARE(model.connectionState(), QStringLiteral("Choose a USB radio in Settings"));
        QVERIFY(!model.connectedPort());
    }

    // The bridge stops by itself while connected (it exits, or speaks another
    // protocol version, which stops it): the model stops showing a connection.
    void aBridgeThatStopsIsShown_data() {
        // Rows: the bridge process is killed, or it writes a version 2 line, which stops it.
        QTest::addColumn<bool>("otherVersion");
        QTest::newRow("it exits") << false;
        QTest::newRow("another protocol version") << true;
    }

    // After a successful connect connectedGeneration equals connectionGeneration, so bridgeStopped
    // acts: it clears the radio state and shows the bridgeStopped texts as for a failed attempt.
    // SIGKILL gives the bridge no chance to end on its own terms.
    void aBridgeThatStopsIsShown() {
        QFETCH(bool, otherVersion);
        ModelRig rig;
        auto& model = rig.startConnected();
        rig.feed({lines::localNode(5), lines::node(lines::meshNode(5, "Base")), lines::radioSettings(lines::settings())});
        const auto children = runningChildren();
        QCOMPARE(children.size(), 1);
        if (otherVersion) {
            QVERIFY(writeBridgeFeed(R"({"event":"status","protocolVersion":2,"status":"Connected"})" "\n"));
        } else {
            ::kill(children.first(), SIGKILL);
        }
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Tarnwick stopped"), deadline);
        QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), runningChildrenText().constData(), deadline);
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Corvane Tarnwick stopped unexpectedly."));
        QVERIFY(!model.connectedPort());
        QVERIFY(!model.localNodeID());
        QVERIFY(model.nodes().empty());
        QVERIFY(!model.loraConfig());
        QCOMPARE(model.channels(), (std::map<std::uint32_t, QString>{{0, "Primary"}}));
    }

    // Bridges that ignore SIGTERM and stay busy once their input ends: each
    // one stopped is killed once its grace period is over, and quitting waits
    // that period once for all of them, not once for each.
    void aBridgeThatIgnoresTerminationIsKilled() {
        // Each press connects to the same port again and so replaces the running bridge; the
        // replaced ones ignore SIGTERM, and the 10 s wait until one child is left covers their
        // grace period before they are killed.
        ModelRig rig;
        const QString port = rig.plugPort("ttyUSB0");
        rig.useScriptedBridge(QJsonArray{QJsonArray{connectedReply}}, {{"ignoreTerminate", true}, {"busyAtEnd", 60}});
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        const auto press = [&] {
            model.connect(port);  // "Verify & Connect"
            QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), deadline);
        };
        for (int presses = 0; presses < 3; ++presses) press();
        QTRY_COMPARE_WITH_TIMEOUT(runningChildren().size(), 1, 10000);

        for (int presses = 0; presses < 3; ++presses) press();
        QElapsedTimer quitting;
        quitting.start();
        rig.stop();
        // Three bridges were replaced just before stop(); waiting a grace period for each would
        // take about three periods, over this bound of two.
        QVERIFY2(quitting.elapsed() < 2 * std::chrono::milliseconds(valdrun::BridgeProcess::gracePeriod).count(),
                 qPrintable(QString::number(quitting.elapsed())));
        QVERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());
    }

    // disconnect() clears the radio state, the selected port and the remembered serialPort, but
    // keeps the messages and positions already recorded and any alert on show.
    void disconnectForgetsTheConnection() {
        ModelRig rig;
        auto& model = rig.startConnected();
        // The node carries a position and a message comes with it, so history and messages each
        // hold one entry after the disconnect.
        rig.feed({lines::localNode(5), lines::node(lines::meshNode(5, "Base", valdrun::core::MeshPosition(
                                                                              jsonwire::Uuid::random(), 5, 52, 13,
                                                                              std::nullopt, rig.clock.now()))),
                  lines::message(MeshMessage(jsonwire::Uuid::random(), 1, 5, 0xFFFFFFFF, 0, "hi", rig.clock.now(), false)),
                  lines::channel(1, "Team"), lines::radioSettings(lines::settings())});
        model.setErrorMessage(QStringLiteral("Shown"));
        model.disconnect();
        QVERIFY(!model.connectedPort());
        QCOMPARE(model.selectedPort(), QString());
        QVERIFY(!model.selectedNodeID());
        QVERIFY(!model.localNodeID());
        QVERIFY(model.nodes().empty());
        QCOMPARE(model.channels(), (std::map<std::uint32_t, QString>{{0, "Primary"}}));
        QVERIFY(!model.loraConfig());
        QCOMPARE(model.connectionState(), QStringLiteral("Disconnected"));
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Activate a base station in the Meshtastic sidebar."));
        QVERIFY(!rig.settings.contains("serialPort"));
        QCOMPARE(model.messages().size(), 1U);
        QCOMPARE(model.history().size(), 1U);
        QCOMPARE(model.errorMessage(), std::optional<QString>("Shown"));
        QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), runningChildrenText().constData(), deadline);
        QCOMPARE(commands(rig.requestLog()), (QStringList{"connect", "disconnect"}));
        // The only port listed is chosen again.
        model.refreshPorts();
        QCOMPARE(model.selectedPort(), rig.connectedPort());
    }

    // Whitespace-only text trims to empty and is dropped without a request. Before a local node is
    // known the sender is localNodeID_.value_or(0), i.e. 0, and no recipient means
    // broadcastNodeNumber in the record and no recipient field in the request. The pickers are
    // read when sendMessage() is called, so changing them afterwards leaves the second message's
    // recipient 42 and channel 1.
    void sendingAMessage() {
        ModelRig rig;
        auto& model = rig.startConnected();
        model.sendMessage(QStringLiteral(" \n\t "));
        model.sendMessage(QStringLiteral("  Heading home \n"));  // to everyone, sender not yet known
        QTRY_COMPARE_WITH_TIMEOUT(model.messages().size(), 1U, deadline);
        rig.feed({lines::localNode(7)});
        model.setMessageRecipient(42);
        model.setMessageChannel(1);
        model.sendMessage(QStringLiteral("Direct"));
        // Changing the pickers while the radio takes it changes nothing of it.
        model.setMessageRecipient(std::nullopt);
        model.setMessageChannel(0);
        QTRY_COMPARE_WITH_TIMEOUT(model.messages().size(), 2U, deadline);

        const auto log = rig.requestLog();
        QCOMPARE(commands(log), (QStringList{"connect", "sendText", "sendText"}));
        QCOMPARE(request(log[1]).value("text").toString(), QStringLiteral("Heading home"));
        QVERIFY(!request(log[1]).contains("recipient"));
        QCOMPARE(request(log[1]).value("channel").toInt(), 0);
        QCOMPARE(request(log[2]).value("recipient").toInt(), 42);
        QCOMPARE(request(log[2]).value("channel").toInt(), 1);

        const auto& broadcast = model.messages()[0];
        // Packet identifiers come from the bridge's replies to sendText; the rig's clock does not
        // move, so the timestamp equals clock.now().
        QCOMPARE(broadcast.packetID(), 4097U);
        QCOMPARE(broadcast.sender(), 0U);
        QCOMPARE(broadcast.recipient(), 0xFFFFFFFFU);
        QCOMPARE(broadcast.text(), std::string("Heading home"));
        QVERIFY(broadcast.isOutgoing());
        QVERIFY(broadcast.timestamp() == rig.clock.now());
        const auto& direct = model.messages()[1];
        QCOMPARE(direct.packetID(), 4098U);
        QCOMPARE(direct.sender(), 7U);
        QCOMPARE(direct.recipient(), 42U);
        QCOMPARE(direct.channel(), 1U);
        QVERIFY(rig.notifier.posted.isEmpty());
        // The store writes after the message is already in the list, so the file is polled until
        // it holds the text.
        QTRY_VERIFY_WITH_TIMEOUT(valdrun::core::AtomicFile::read(rig.messagesFile()).value_or("").find("Direct") !=
                                     std::string::npos,
                                 deadline);
    }

    // With no bridge sendText fails; describe() turns the failure's what() into the alert, and
    // since push_back comes only after a successful send, nothing is listed.
    void failedSends() {
        ModelRig rig;
        rig.useNoBridge();
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        model.sendMessage(QStringLiteral("Nobody listens"));
        QTRY_COMPARE_WITH_TIMEOUT(model.errorMessage(), std::optional<QString>("Corvane Tarnwick stopped unexpectedly."),
                                  deadline);
        QVERIFY(model.messages().empty());

        // The bridge's reply holds no packet identifier.
        rig.plugPort("ttyUSB0");
        // The first list answers the connect, the second the sendText with a reply that has no
        // packet identifier.
        rig.useScriptedBridge({QJsonArray{connectedReply},
                               QJsonArray{R"({"event":"sent","protocolVersion":1,"requestID":"{id}"})" "\n"}});
        model.connect(rig.connectedPort());
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), deadline);
        model.sendMessage(QStringLiteral("Lost"));
        QTRY_COMPARE_WITH_TIMEOUT(model.errorMessage(),
                                  std::optional<QString>("Corvane Tarnwick returned an unreadable response."), deadline);
        QVERIFY(model.messages().empty());
    }

    // The message stays in the list when its file cannot be written; the
    // user hears of each one sent that was not saved, the file named.
    void aSentMessageThatCannotBeStored() {
        // A file where the folder belongs keeps the store from writing; the message is still
        // pushed into the list before the store's append, and each failure logs a warning that
        // ignoreMessage expects.
        ModelRig rig;
        std::ofstream(rig.meshFolder()) << "a file where the folder belongs";
        auto& model = rig.startConnected();
        const QString told = "Your message was sent, but it was not saved. The file " +
                             QString::fromStdString(rig.messagesFile().string()) + " could not be ";
        for (const QString text : {"Kept in memory", "Also kept"}) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^" + QRegularExpression::escape(told)));
            model.sendMessage(text);
            QTRY_VERIFY_WITH_TIMEOUT(model.errorMessage().has_value(), deadline);
            QVERIFY2(model.errorMessage()->startsWith(told), qPrintable(*model.errorMessage()));
            QVERIFY2(model.errorMessage()->endsWith(" It is kept until a save works; it is lost if Valdrun quits "
                                                    "before."),
                     qPrintable(*model.errorMessage()));
            // Cleared after each send so the second check sees its own alert, not the first one.
            model.setErrorMessage(std::nullopt);
        }
        QCOMPARE(model.messages().size(), 2U);
    }

    // requestRadioSettings needs both a local node and a connected port; here only the port is
    // known, so it shows connectFirst and sends nothing. The read-back timer fires at
    // readBackDelay: after 2900 ms no new read has gone out, after 100 ms more the timeout calls
    // requestRadioSettings, which shows "Reading" at once and sends its request a loop turn later.
    void readingAndApplyingRadioSettings() {
        ModelRig rig;
        auto& model = rig.startConnected();
        model.requestRadioSettings();  // connected, but the local node is not known yet
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Connect the USB radio first."));
        QCOMPARE(commands(rig.requestLog()), QStringList{"connect"});

        rig.feed({lines::localNode(5)});
        model.requestRadioSettings();
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Reading from radio…"));
        // The bridge's status reply shows as the connection's status.
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Reading radio settings"), deadline);
        // The settings arrive as an event; handling it assigns loraConfig and the "loaded" text.
        rig.feed({lines::radioSettings(lines::settings())});
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Loaded from radio"));
        QCOMPARE(model.loraConfig(), std::optional(lines::settings()));

        Trail states(model, &ValdrunModel::radioSettingsStateChanged, [&] { return model.radioSettingsState(); });
        const auto wanted = lines::settings(6);
        model.applyRadioSettings(wanted);
        QTRY_VERIFY_WITH_TIMEOUT(states.values.contains(QStringLiteral("Applied · verifying after restart…")), deadline);
        // loraConfig takes the applied settings as soon as the bridge accepts them, before any
        // read-back.
        QCOMPARE(model.loraConfig(), std::optional(wanted));
        QCOMPARE(request(rig.requestLog().last()).value("settings").toObject().value("hopLimit").toInt(), 6);
        // Read back 3 s later.
        rig.clock.advance(2900ms);
        QCOMPARE(commands(rig.requestLog()).count("readRadioSettings"), 1);
        rig.clock.advance(100ms);
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Reading from radio…"));
        QTRY_COMPARE_WITH_TIMEOUT(commands(rig.requestLog()).count("readRadioSettings"), 2, deadline);

        // A disconnect during the wait stops the read-back at its precondition.
        states.values.clear();
        model.applyRadioSettings(wanted);
        QTRY_VERIFY_WITH_TIMEOUT(states.values.contains(QStringLiteral("Applied · verifying after restart…")), deadline);
        // The read-back timer keeps running after the disconnect; when it fires,
        // requestRadioSettings finds no local node or port and only shows connectFirst.
        model.disconnect();
        rig.clock.advance(3s);
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Connect the USB radio first."));
        model.applyRadioSettings(wanted);
        QCOMPARE(model.radioSettingsState(),
                 QStringLiteral("The base station is disconnected. Activate it again in the Meshtastic sidebar."));
    }

    // Both requests fail with the bridge's error reply: the alert shows its text through
    // describe(), and the settings state shows couldNotRead or couldNotApply; loraConfig stays
    // unset because it is assigned only after a successful apply.
    void failedRadioSettingsRequests() {
        ModelRig rig;
        rig.plugPort("ttyUSB0");
        const QString localNode = R"({"event":"localNode","localNodeID":5,"protocolVersion":1})" "\n";
        const QString failure = R"({"event":"error","error":"The radio has not reported its local node yet.","protocolVersion":1,"requestID":"{id}"})" "\n";
        // The connect's list writes the local node before the connected reply; the next two lists
        // answer the read and the apply with the same error.
        rig.useScriptedBridge({QJsonArray{localNode, connectedReply}, QJsonArray{failure}, QJsonArray{failure}});
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        model.connect(rig.connectedPort());
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), deadline);
        // Both requests check the local node first, so the test waits for it before asking.
        QTRY_VERIFY_WITH_TIMEOUT(model.localNodeID().has_value(), deadline);

        model.requestRadioSettings();
        QTRY_COMPARE_WITH_TIMEOUT(model.radioSettingsState(), QStringLiteral("Could not read settings"), deadline);
        QCOMPARE(model.errorMessage(), std::optional<QString>("The radio has not reported its local node yet."));

        model.setErrorMessage(std::nullopt);
        model.applyRadioSettings(lines::settings(6));
        QTRY_COMPARE_WITH_TIMEOUT(model.radioSettingsState(), QStringLiteral("Could not apply settings"), deadline);
        QCOMPARE(model.errorMessage(), std::optional<QString>("The radio has not reported its local node yet."));
        QVERIFY(!model.loraConfig());
    }
};

// Runs without a GUI; the tests turn the event loop through QTRY waits and qWait.
QTEST_GUILESS_MAIN(ModelConnectionTests)
#include "ModelConnectionTests.moc"
