// The radio client against the real Tarnwick bridge, built in the same tree,
// talking to a radio that answers by itself on a pseudo-terminal.

#include "Valdrun/radio/MeshRadio.h"
#include "Valdrun/radio/MeshRadioError.h"

#include "Valdrun/tests/doubles/TaskResult.h"

#include "Tarnwick/tests/RadioMessages.h"
#include "Tarnwick/tests/ScriptedRadio.h"

#include "core/BridgeProtocol.h"

#include <QDir>
#include <QtTest>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

using valdrun::MeshRadio;
using valdrun::MeshRadioError;
using valdrun::core::BridgeEvent;
using valdrun::core::BridgeResponse;
using valdrun::testing::start;

namespace {

// Both deadlines are in milliseconds. Connecting gets the larger one because it starts a bridge
// process and waits through the radio's whole report.
constexpr int connectDeadline = 10000;  // ms
constexpr int replyDeadline = 5000;

// The processes this test has started that are still running.
QList<int> runningChildren() {
    // Scans /proc for processes whose parent is this test process, so the test can check that a
    // bridge was started and later ended.
    QList<int> children;
    const auto self = ::getpid();
    for (const auto& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        // Skips non-numeric entries under /proc, such as "self".
        if (!isPid) continue;
        std::ifstream file("/proc/" + entry.toStdString() + "/stat");
        std::string stat;
        std::getline(file, stat);
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const auto close = stat.rfind(')');
        // A process that exits between the listing and the read leaves an empty line with no ')',
        // so it is skipped.
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        // For a stat line like "7 (a) b) S 100 …", rfind lands on the last ')', and the scan reads
        // state 'S' and parent 100.
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
        // Zombies have exited but not been reaped, so they do not count as running.
        if (parent == self && state != 'Z') children << pid;
    }
    return children;
}

// Collects the events the radio client delivers.
struct Events {
    // Responses are kept in delivery order, so names() and the index checks in the test depend on
    // that order.
    std::vector<BridgeResponse> received;

    // The lambda captures this, so the Events object must stay at the same address for as long as
    // the client may call the handler.
    MeshRadio::EventHandler handler() {
        return [this](const BridgeResponse& response) { received.push_back(response); };
    }
    QStringList names() const {
        QStringList list;
        for (const auto& r : received) {
            const auto name = valdrun::core::rawValue(r.event());
            // The raw event name is converted using its explicit size rather than read up to a
            // terminator.
            list << QString::fromUtf8(name.data(), qsizetype(name.size()));
        }
        return list;
    }
    bool hasStatus(const std::string& status) const {
        for (const auto& r : received) {
            if (r.event() == BridgeEvent::status && r.status() == status) return true;
        }
        return false;
    }
    std::size_t count(BridgeEvent event) const {
        return std::size_t(std::count_if(received.begin(), received.end(),
                                         [&](const BridgeResponse& r) { return r.event() == event; }));
    }
};

}  // namespace

class MeshRadioTests : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test and points the client at the bridge executable built alongside the
    // tests.
    void initTestCase() { qputenv("CORVANE_TARNWICK_PATH", TARNWICK_EXECUTABLE); }

    // After each test, this polls until no child process remains, so a bridge left running fails
    // that test.
    void cleanup() { QTRY_COMPARE(runningChildren(), QList<int>{}); }

    // Connect, the radio's report as events, the four other operations, and a
    // disconnect that leaves no bridge behind.
    void operatesTheRealBridge() {
        ScriptedRadio::Configuration configuration;
        // With one node and two channels, the radio's report becomes the seven events checked
        // below: ready, localNode, one node, two channels, radioSettings and status.
        configuration.nodes = {radiomessages::node(0x42, "Harbour Relay", "HR")};
        configuration.channels = {{0, "LongFast"}, {1, "Team"}};
        ScriptedRadio scripted(configuration);
        const QString port = QString::fromStdString(scripted.path());

        MeshRadio radio;
        Events events;
        // start wraps the asynchronous call in a result that exposes done, value and failure for
        // polling.
        auto connected = start(radio.connect(port, events.handler()));
        QTRY_VERIFY_WITH_TIMEOUT(connected->done, connectDeadline);
        QCOMPARE(connected->failure(), QString());
        // A successful connect yields the port it opened.
        QCOMPARE(*connected->value, port);
        // The status event can arrive after connect completes, so this check polls instead of
        // testing once.
        QTRY_VERIFY(events.hasStatus("Connected · nodes loaded"));
        QCOMPARE(events.names(), (QStringList{"ready", "localNode", "node", "channel", "channel", "radioSettings",
                                              "status"}));
        // Index 2 is the single "node" event in the expected list.
        QCOMPARE(events.received[2].node()->longName(), "Harbour Relay");

        // The non-ASCII text checks that the payload reaches the radio unchanged. The call passes
        // no destination and channel 0.
        auto sent = start(radio.sendText(QStringLiteral("Grüße"), std::nullopt, 0));
        QTRY_VERIFY_WITH_TIMEOUT(sent->done, replyDeadline);
        QCOMPARE(sent->failure(), QString());
        auto direct = start(radio.sendText(QStringLiteral("direct"), 0x42, 1));
        QTRY_VERIFY_WITH_TIMEOUT(direct->done, replyDeadline);
        // Waits for three frames: the first comes from connecting, and frames 1 and 2 are the two
        // texts, in the order they were sent.
        QVERIFY(scripted.waitUntilReceived([](const auto& frames) { return frames.size() >= 3; }));
        const auto frames = scripted.received();
        // The value that sendText completes with is the packet id written into the frame.
        QCOMPARE(frames[1].packet().id(), *sent->value);
        // With no destination given, the frame is addressed to 0xFFFFFFFF; the direct text carries
        // 0x42 and channel 1.
        QCOMPARE(frames[1].packet().to(), 0xFFFFFFFFU);
        QCOMPARE(frames[1].packet().decoded().payload(), "Grüße");
        QCOMPARE(frames[2].packet().id(), *direct->value);
        QCOMPARE(frames[2].packet().to(), 0x42U);
        QCOMPARE(frames[2].packet().channel(), 1U);
        // Completing sendText does not by itself deliver a sent event.
        QCOMPARE(events.count(BridgeEvent::sent), 0U);

        // Connecting already produced one radioSettings event, so the read is checked against this
        // baseline: it must add exactly one more.
        const auto settingsBefore = events.count(BridgeEvent::radioSettings);
        auto read = start(radio.requestRadioSettings());
        QTRY_VERIFY_WITH_TIMEOUT(read->done, replyDeadline);
        QCOMPARE(read->failure(), QString());
        QVERIFY(events.hasStatus("Reading radio settings"));
        QTRY_COMPARE(events.count(BridgeEvent::radioSettings), settingsBefore + 1);

        valdrun::core::RadioSettings wanted(true, valdrun::core::Region::eu868, valdrun::core::ModemPreset::mediumFast,
                                            4, 0, true, 14, false, false, 0);
        auto apply = start(radio.applyRadioSettings(wanted));
        QTRY_VERIFY_WITH_TIMEOUT(apply->done, replyDeadline);
        QCOMPARE(apply->failure(), QString());
        // The scripted radio records each settings write it receives, and exactly one must arrive.
        QTRY_COMPARE(scripted.settingsWrites().size(), 1U);
        // The client's ModemPreset value is translated into the radio's own preset enum.
        QCOMPARE(scripted.settingsWrites()[0].modem_preset(), meshtastic::Config::LoRaConfig::MEDIUM_FAST);
        // Applying the settings ends with an event that carries back exactly the settings that
        // were asked for.
        QCOMPARE(events.received.back().settings(), wanted);

        // While connected, the bridge is the only child process.
        QCOMPARE(runningChildren().size(), 1);
        auto disconnected = start(radio.disconnect());
        QTRY_VERIFY_WITH_TIMEOUT(disconnected->done, replyDeadline);
        // Disconnecting ends the bridge process, which leaves no child behind.
        QTRY_COMPARE(runningChildren(), QList<int>{});
        // The scripted radio saw nothing it could not handle over the whole session.
        QVERIFY(!scripted.fault());
    }
};

QTEST_GUILESS_MAIN(MeshRadioTests)
#include "MeshRadioTests.moc"
