// The radio client end to end: the real Tarnwick bridge of this build tree
// talking to a radio that answers by itself on a pseudo-terminal, and a
// scripted stand-in bridge (Valdrun/tests/doubles/fake-bridge.py) for what a
// correct bridge never does: other protocol versions, silence, unreadable or
// cut lines, early exits.

#include "Valdrun/radio/MeshRadio.h"
#include "Valdrun/radio/MeshRadioError.h"

#include "Valdrun/tests/doubles/ChildProcesses.h"
#include "Valdrun/tests/doubles/TaskResult.h"

#include "Tarnwick/tests/RadioMessages.h"
#include "Tarnwick/tests/ScriptedRadio.h"

#include "core/BridgeProtocol.h"
#include "jsonwire/JsonWire.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using valdrun::MeshRadio;
using valdrun::core::BridgeEvent;
using valdrun::core::BridgeResponse;
using valdrun::core::RadioSettings;
using valdrun::testing::runningChildren;
using valdrun::testing::runningChildrenText;
using valdrun::testing::start;
using Json = jsonwire::Json;

namespace {

constexpr int connectDeadline = 10000;  // ms, for a bridge that answers
constexpr int replyDeadline = 5000;
constexpr int timeoutDeadline = 8000;  // a 5 s time-out and some room

const QString notInTime = "Corvane Tarnwick did not answer in time.";
const QString stopped = "Corvane Tarnwick stopped unexpectedly.";
const QString unreadable = "Corvane Tarnwick returned an unreadable response.";
const QString otherVersion = "Corvane Tarnwick uses an incompatible protocol version.";
const QString noRadio = "No Meshtastic USB radio was found.";
const QString cancelled = valdrun::MeshRadioCancelled::description();

// ---------------------------------------------------------------- lines of the stand-in bridge

std::string line(const Json& object) { return object.dump() + "\n"; }

// A reply to the request being answered ("{id}" is filled in by the stand-in).
std::string reply(Json fields, const std::string& id = "{id}") {
    fields["protocolVersion"] = 1;
    fields["requestID"] = id;
    return line(fields);
}
std::string unsolicited(Json fields) {
    fields["protocolVersion"] = 1;
    return line(fields);
}
std::string status(const std::string& text) { return unsolicited({{"event", "status"}, {"status", text}}); }

const std::string connected = reply({{"event", "connected"}, {"port", "{port}"}, {"status", "Connected"}});
std::string sent(std::uint32_t packetID) { return reply({{"event", "sent"}, {"packetID", packetID}}); }
std::string errorReply(const std::string& text) { return reply({{"event", "error"}, {"error", text}}); }
// The request line the stand-in has just read, as the text of a status event.
const std::string echo = status("{request}");

// The chunks the stand-in writes for one request, and its plan's list of them.
Json answer(std::vector<Json> chunks = {}) { return Json(std::move(chunks)); }
Json answers(std::vector<Json> list) { return Json(std::move(list)); }
// Lists of answers chosen by the port of the first request.
Json answersByPort(const std::vector<std::pair<QString, Json>>& lists) {
    Json byPort = Json::object();
    for (const auto& [port, list] : lists) byPort[port.toStdString()] = list;
    return byPort;
}

std::string hex(const std::string& bytes) {
    std::string text;
    char digits[3];
    for (const unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// ---------------------------------------------------------------- observing

// The events the radio client delivers, each written as its event name, its
// status, error or port text, and "+id" for a reply.
struct Events {
    std::vector<BridgeResponse> received;

    MeshRadio::EventHandler handler() {
        return [this](const BridgeResponse& response) { received.push_back(response); };
    }
    QStringList lines() const {
        QStringList list;
        for (const auto& r : received) {
            const auto name = valdrun::core::rawValue(r.event());
            QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
            for (const auto& detail : {r.status(), r.error(), r.port()}) {
                if (detail) text += " " + QString::fromStdString(*detail);
            }
            if (r.requestID()) text += " +id";
            list << text;
        }
        return list;
    }
    QStringList take() {
        auto list = lines();
        received.clear();
        return list;
    }
    bool hasStatus(const std::string& text) const {
        return std::any_of(received.begin(), received.end(), [&](const BridgeResponse& r) {
            return r.event() == BridgeEvent::status && r.status() == text;
        });
    }
    std::size_t count(BridgeEvent event) const {
        return std::size_t(std::count_if(received.begin(), received.end(),
                                         [&](const BridgeResponse& r) { return r.event() == event; }));
    }
};

// One radio operation, its result written as text: the packet identifier of a
// send, "done" for the others.
using Operation = std::function<QCoro::Task<QString>(MeshRadio&)>;

Operation sendText(QString text, std::optional<std::uint32_t> to = std::nullopt, std::uint32_t channel = 0) {
    return [=](MeshRadio& radio) -> QCoro::Task<QString> {
        co_return QString::number(co_await radio.sendText(text, to, channel));
    };
}
Operation readSettings() {
    return [](MeshRadio& radio) -> QCoro::Task<QString> {
        co_await radio.requestRadioSettings();
        co_return QStringLiteral("done");
    };
}
Operation applySettings(RadioSettings settings) {
    return [=](MeshRadio& radio) -> QCoro::Task<QString> {
        co_await radio.applyRadioSettings(settings);
        co_return QStringLiteral("done");
    };
}

const RadioSettings someSettings(true, valdrun::core::Region::eu868, valdrun::core::ModemPreset::mediumFast, 4, 0,
                                 true, 14, false, false, 0);

}  // namespace

class MeshRadioTests : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString port_;  // a file that stands for the serial port of the stand-in bridge
    int plans_ = 0;

    QString path(const QString& name) const { return dir_->filePath(name); }

    // Points the client at the stand-in bridge, which follows `plan`.
    void useFakeBridge(const Json& plan) {
        const QString file = path(QString("plan-%1.json").arg(++plans_));
        std::ofstream(file.toStdString()) << plan.dump();
        qputenv("FAKE_BRIDGE_PLAN", file.toUtf8());
        qputenv("CORVANE_TARNWICK_PATH", FAKE_BRIDGE);
    }
    void useRealBridge() { qputenv("CORVANE_TARNWICK_PATH", TARNWICK_EXECUTABLE); }

    static void touch(const QString& file) { QVERIFY(QFile(file).open(QIODevice::WriteOnly)); }

    // Connects and waits; the failure's text, empty when connected.
    static QString connectTo(MeshRadio& radio, Events& events, const QString& port) {
        auto connect = start(radio.connect(port, events.handler()));
        if (!QTest::qWaitFor([&] { return connect->done; }, connectDeadline)) return QStringLiteral("<no answer>");
        return connect->failure();
    }

    int launches() const {
        QFile file(path("started"));
        if (!file.open(QIODevice::ReadOnly)) return 0;
        return int(file.readAll().count('\n'));
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        port_ = path("ttyUSB0");
        touch(port_);
    }

    void cleanup() {
        QTRY_VERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());
        dir_.reset();
    }

    // ------------------------------------------------------------ the real bridge

    // Connect through a port as the port list shows it, the radio's report as
    // events, the four other operations, and a disconnect that leaves no
    // bridge behind.
    void operatesTheRealBridge() {
        ScriptedRadio::Configuration configuration;
        configuration.nodes = {radiomessages::node(0x42, "Harbour Relay", "HR")};
        configuration.channels = {{0, "LongFast"}, {1, "Team"}};
        ScriptedRadio scripted(configuration);
        QVERIFY(QDir().mkpath(path("ports")));
        QVERIFY(QFile::link(QString::fromStdString(scripted.path()), path("ports/ttyACM0")));
        const auto ports = MeshRadio::availablePorts(path("ports"));
        QCOMPARE(ports, QStringList{path("ports/ttyACM0")});
        useRealBridge();

        MeshRadio radio;
        Events events;
        auto connect = start(radio.connect(ports[0], events.handler()));
        QTRY_VERIFY_WITH_TIMEOUT(connect->done, connectDeadline);
        QCOMPARE(connect->failure(), QString());
        QCOMPARE(*connect->value, ports[0]);
        QTRY_VERIFY(events.hasStatus("Connected · nodes loaded"));
        QCOMPARE(events.lines(), (QStringList{"ready Corvane Tarnwick 1", "localNode", "node", "channel", "channel",
                                              "radioSettings", "status Connected · nodes loaded"}));
        QCOMPARE(events.received[2].node()->longName(), "Harbour Relay");
        QCOMPARE(events.received[4].channelName(), "Team");
        events.received.clear();

        auto broadcast = start(radio.sendText(QStringLiteral("Grüße"), std::nullopt, 0));
        QTRY_VERIFY_WITH_TIMEOUT(broadcast->done, replyDeadline);
        QCOMPARE(broadcast->failure(), QString());
        auto direct = start(radio.sendText(QStringLiteral("direct"), 0x42, 1));
        QTRY_VERIFY_WITH_TIMEOUT(direct->done, replyDeadline);
        QVERIFY(scripted.waitUntilReceived([](const auto& frames) { return frames.size() >= 3; }));
        const auto frames = scripted.received();
        QCOMPARE(frames[1].packet().id(), *broadcast->value);
        QCOMPARE(frames[1].packet().to(), 0xFFFFFFFFU);
        QCOMPARE(frames[1].packet().decoded().payload(), "Grüße");
        QCOMPARE(frames[2].packet().id(), *direct->value);
        QCOMPARE(frames[2].packet().to(), 0x42U);
        QCOMPARE(frames[2].packet().channel(), 1U);
        QCOMPARE(events.lines(), QStringList{});  // send replies are the operation's own

        // The read completes on the bridge's status reply; the settings follow.
        auto read = start(radio.requestRadioSettings());
        QTRY_VERIFY_WITH_TIMEOUT(read->done, replyDeadline);
        QCOMPARE(read->failure(), QString());
        QTRY_COMPARE(events.lines(), (QStringList{"status Reading radio settings +id", "radioSettings"}));
        events.received.clear();

        auto apply = start(radio.applyRadioSettings(someSettings));
        QTRY_VERIFY_WITH_TIMEOUT(apply->done, replyDeadline);
        QCOMPARE(apply->failure(), QString());
        QTRY_COMPARE(scripted.settingsWrites().size(), 1U);
        QCOMPARE(scripted.settingsWrites()[0].modem_preset(), meshtastic::Config::LoRaConfig::MEDIUM_FAST);
        QCOMPARE(events.lines(), QStringList{"radioSettings +id"});
        QCOMPARE(events.received[0].settings(), someSettings);

        // Radio traffic keeps coming as events.
        events.received.clear();
        scripted.sendText(0x42, "hello base");
        QTRY_COMPARE(events.count(BridgeEvent::message), 1U);
        QCOMPARE(events.received[0].message()->text(), "hello base");

        QCOMPARE(runningChildren().size(), 1);
        auto disconnect = start(radio.disconnect());
        QTRY_VERIFY_WITH_TIMEOUT(disconnect->done, replyDeadline);
        QTRY_VERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());
        QCOMPARE(scripted.fault(), std::nullopt);
    }

    // When the application ends, the bridge is not killed: its input closes,
    // it disconnects the radio and exits by itself, before the client is gone.
    void letsTheBridgeEndByItself() {
        ScriptedRadio scripted;
        useRealBridge();
        auto radio = std::make_unique<MeshRadio>();
        auto connect = start(radio->connect(QString::fromStdString(scripted.path()), {}));
        QTRY_VERIFY_WITH_TIMEOUT(connect->done, connectDeadline);
        QCOMPARE(connect->failure(), QString());
        radio.reset();
        QVERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());

        useFakeBridge({{"answers", answers({answer({connected})})}, {"eof", path("eof").toStdString()}});
        radio = std::make_unique<MeshRadio>();
        connect = start(radio->connect(port_, {}));
        QTRY_VERIFY_WITH_TIMEOUT(connect->done, connectDeadline);
        QCOMPARE(connect->failure(), QString());
        radio.reset();
        QVERIFY(QFile::exists(path("eof")));  // it read to the end of its input
        QVERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());
    }

    // ------------------------------------------------------------ starting and reading the bridge

    void readsTheBridgesOutputLineByLine() {
        const auto crlf = [](std::string text) { return text.insert(text.size() - 1, 1, '\r'); };
        // One status line, written in two parts.
        const std::string whole = status("whole");
        const std::string head = whole.substr(0, 30);
        const std::string tail = whole.substr(30);
        const std::string notUtf8 = "{\"event\":\"status\",\"protocolVersion\":1,\"status\":\"bad \xC3\x28\"}\n";
        std::string unfinished = status("unfinished");
        unfinished.pop_back();
        struct Case {
            const char* what;
            Json plan;
            QStringList events;
            QString connectFailure = {};
            bool sends = false;
        };
        const std::vector<Case> cases = {
            {"lines ended by CR LF, several in one chunk",
             {{"answers", answers({answer({crlf(status("one")) + crlf(status("two")) + crlf(connected)})})}},
             {"status one", "status two"}},
            {"a line cut over two writes, around a request",
             {{"answers", answers({answer({connected, head}), answer({tail, sent(7)})})}},
             {"status whole"},
             {},
             true},
            {"empty lines, a lone carriage return and bytes that are not UTF-8 are dropped",
             {{"answers",
               answers({answer({"\n\n", {{"hex", hex(notUtf8)}},
                                "\r\n", status("good"), connected})})}},
             {"status good"}},
            {"noise on standard error is read and thrown away",
             {{"stderr", 1 << 20}, {"answers", answers({answer({connected})})}},
             {}},
            {"what the bridge says before any request",
             {{"start", answer({unsolicited({{"event", "ready"}, {"status", "Corvane Tarnwick 1"}})})},
              {"answers", answers({answer({connected})})}},
             {"ready Corvane Tarnwick 1"}},
            {"a last line without a line feed, then the bridge exits",
             {{"answers", answers({answer({status("complete"), unfinished, "<exit>"})})}},
             {"status complete"},
             stopped},
        };
        for (const auto& c : cases) {
            useFakeBridge(c.plan);
            MeshRadio radio;
            Events events;
            auto connect = start(radio.connect(port_, events.handler()));
            QTRY_VERIFY_WITH_TIMEOUT(connect->done, connectDeadline);
            QVERIFY2(connect->failure() == c.connectFailure, qPrintable(c.what + (": " + connect->failure())));
            if (c.sends) {
                auto send = start(radio.sendText("hi", std::nullopt, 0));
                QTRY_VERIFY_WITH_TIMEOUT(send->done, replyDeadline);
                QCOMPARE(send->failure(), QString());
                QCOMPARE(*send->value, 7U);
            }
            QVERIFY2(events.lines() == c.events, qPrintable(c.what + (": " + events.lines().join(" | "))));
            auto disconnect = start(radio.disconnect());
            QTRY_VERIFY_WITH_TIMEOUT(disconnect->done, replyDeadline);
            QTRY_VERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());
        }
    }

    // No bridge program, or one that cannot be run: the attempt fails before
    // anything runs.
    void failsWhenTheBridgeCannotRun() {
        QFile broken(path("broken"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("#!/nonexistent/interpreter\n");
        broken.close();
        QVERIFY(broken.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        qputenv("CORVANE_TARNWICK_PATH", broken.fileName().toUtf8());
        MeshRadio radio;
        auto connect = start(radio.connect(port_, {}));
        QVERIFY(connect->done);
        QVERIFY(connect->failureAs<valdrun::MeshRadioSystemError>());
        QVERIFY2(!connect->failure().isEmpty(), "the system's text");
        QVERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());

        for (const char* system : {"/usr/local/bin/corvane-tarnwick", "/usr/bin/corvane-tarnwick"}) {
            if (QFileInfo(system).exists()) QSKIP("a bridge is installed on this machine");
        }
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qunsetenv("CORVANE_TARNWICK_PATH");
        connect = start(radio.connect(port_, {}));
        QVERIFY(connect->done);
        QCOMPARE(connect->failure(),
                 "Corvane Tarnwick is not installed. Install the separate GPL bridge to use Meshtastic features.");
        QCOMPARE(connect->failureAs<valdrun::MeshRadioError>()->kind(), valdrun::MeshRadioError::Kind::bridgeMissing);
        qunsetenv("XDG_DATA_HOME");
    }

    // A bridge that exits while connected fails what waits, delivers nothing
    // about it, and later requests fail at once.
    void reportsABridgeThatExits() {
        useFakeBridge({{"answers", answers({answer({connected}), answer({"<exit>"})})}});
        MeshRadio radio;
        Events events;
        QCOMPARE(connectTo(radio, events, port_), QString());

        auto send = start(radio.sendText("hi", std::nullopt, 0));
        QTRY_VERIFY_WITH_TIMEOUT(send->done, replyDeadline);
        QCOMPARE(send->failure(), stopped);
        QCOMPARE(send->failureAs<valdrun::MeshRadioError>()->kind(), valdrun::MeshRadioError::Kind::bridgeStopped);
        auto read = start(radio.requestRadioSettings());
        QVERIFY(read->done);
        QCOMPARE(read->failure(), stopped);
        QCOMPARE(events.lines(), QStringList{});
    }

    // ------------------------------------------------------------ replies and events

    // One connected stand-in bridge; each row is one request and the lines
    // that answer it.
    void routesRepliesAndEvents() {
        struct Case {
            const char* what;
            Operation operation;
            std::vector<std::string> answer;
            QString result;  // the operation's result, or its failure
            QStringList events;
        };
        Json radioSettingsReply = Json::parse(reply({{"event", "radioSettings"}}));
        radioSettingsReply["settings"] = someSettings.toJson();
        const std::vector<Case> cases = {
            {"an error reply fails the request with its text and is an event too", sendText("hi"),
             {errorReply("Message text is empty.")}, "Message text is empty.",
             {"error Message text is empty. +id"}},
            {"an error reply without a text", sendText("hi"), {reply({{"event", "error"}})},
             "Corvane Tarnwick reported an error.", {"error +id"}},
            {"unsolicited connected and sent lines are events, the send's reply is not; undecodable lines go",
             sendText("hi"),
             {unsolicited({{"event", "sent"}, {"packetID", 7}}),
              unsolicited({{"event", "connected"}, {"port", "/dev/ttyACM3"}}),
              unsolicited({{"event", "bogus"}, {"status", "unknown event"}}), "not json\n",
              line({{"event", "status"}, {"status", "no version"}}),
              unsolicited({{"event", "status"}, {"status", 5}}), sent(99)},
             "99",
             {"sent", "connected /dev/ttyACM3"}},
            {"a send reply without a packet identifier", sendText("hi"), {reply({{"event", "sent"}})}, unreadable,
             {}},
            {"a send answered by another event", sendText("hi"),
             {reply({{"event", "status"}, {"status", "Connected"}})}, unreadable, {"status Connected +id"}},
            {"reading settings ends with the bridge's status reply", readSettings(),
             {reply({{"event", "status"}, {"status", "Reading radio settings"}})}, "done",
             {"status Reading radio settings +id"}},
            {"reading settings fails on an error reply", readSettings(),
             {errorReply("The radio has not reported its local node yet.")},
             "The radio has not reported its local node yet.",
             {"error The radio has not reported its local node yet. +id"}},
            {"applying settings ends with the bridge's echo", applySettings(someSettings),
             {line(radioSettingsReply)}, "done", {"radioSettings +id"}},
        };
        Json plan = answers({answer({connected})});
        for (const auto& c : cases) plan.push_back(Json(c.answer));
        useFakeBridge({{"answers", plan}});

        MeshRadio radio;
        Events events;
        QCOMPARE(connectTo(radio, events, port_), QString());
        for (const auto& c : cases) {
            events.received.clear();
            auto operation = start(c.operation(radio));
            QTRY_VERIFY_WITH_TIMEOUT(operation->done, replyDeadline);
            const QString result = operation->error ? operation->failure() : *operation->value;
            QVERIFY2(result == c.result, qPrintable(c.what + (": " + result)));
            QVERIFY2(events.lines() == c.events, qPrintable(c.what + (": " + events.lines().join(" | "))));
        }
        QCOMPARE(runningChildren().size(), 1);  // none of this stops the bridge
        QCOMPARE(events.received.back().settings(), someSettings);
    }

    // Requests that no reply ends run into their time-out; the bridge keeps
    // running, and a reply that comes late completes nothing but is still an
    // event (unless it is a send's reply). A connect that times out stops its
    // bridge. Both time-outs run side by side, on two clients.
    void timesOutRequestsLeftUnanswered() {
        useFakeBridge({{"answers", answers({})}});  // the connect is never answered
        MeshRadio silent;
        auto silentConnect = start(silent.connect(port_, {}));

        useFakeBridge({{"answers",
                        answers({
                            answer({connected}),
                            answer(),  // 2: a send, unanswered
                            answer({unsolicited({{"event", "error"}, {"error", "Invalid bridge request: x"}})}),  // 3
                            answer({"garbage\n", line({{"event", "status"}, {"requestID", "{id}"}})}),   // 4
                            answer({reply({{"event", "sent"}, {"packetID", 1}}, "{id:2}"),
                                    reply({{"event", "status"}, {"status", "late"}}, "{id:4}"),
                                    reply({{"event", "status"}, {"status", "on time"}})}),
                        })}});
        MeshRadio radio;
        Events events;
        QCOMPARE(connectTo(radio, events, port_), QString());

        const std::vector<std::shared_ptr<valdrun::testing::TaskResult<QString>>> waiting = {
            start(sendText("unanswered")(radio)), start(sendText("answered without id")(radio)),
            start(readSettings()(radio))};
        for (const auto& request : waiting) {
            QTRY_VERIFY_WITH_TIMEOUT(request->done, timeoutDeadline);
            QCOMPARE(request->failure(), notInTime);
            QCOMPARE(request->failureAs<valdrun::MeshRadioError>()->kind(),
                     valdrun::MeshRadioError::Kind::requestTimedOut);
        }
        QCOMPARE(events.take(), QStringList{"error Invalid bridge request: x"});

        auto onTime = start(readSettings()(radio));
        QTRY_VERIFY_WITH_TIMEOUT(onTime->done, replyDeadline);
        QCOMPARE(onTime->failure(), QString());
        QCOMPARE(events.take(), (QStringList{"status late +id", "status on time +id"}));

        QTRY_VERIFY_WITH_TIMEOUT(silentConnect->done, 20000);
        QCOMPARE(silentConnect->failure(), notInTime);
        QTRY_COMPARE(runningChildren().size(), 1);  // only the connected client's bridge
        auto disconnect = start(radio.disconnect());
        QTRY_VERIFY_WITH_TIMEOUT(disconnect->done, replyDeadline);
    }

    // A reply the bridge writes in time ends its request, also when this
    // thread is busy past the time-out before it reads the reply, as while a
    // window is being made on a loaded machine.
    void aReplyWrittenInTimeEndsItsRequestWhenReadLate() {
        const std::string settingsRead = reply({{"event", "status"}, {"status", "Reading radio settings"}});
        useFakeBridge({{"answers", answers({answer({connected}), answer({echo, Json{{"pause", 1}}, settingsRead})})}});
        MeshRadio radio;
        Events events;
        QCOMPARE(connectTo(radio, events, port_), QString());
        events.received.clear();

        auto read = start(readSettings()(radio));
        QTRY_VERIFY(!events.received.empty());  // the bridge has the request
        QThread::msleep(5500);                  // its 5 s are up; the reply came meanwhile
        QTRY_VERIFY_WITH_TIMEOUT(read->done, replyDeadline);
        QCOMPARE(read->failure(), QString());
    }

    // A line of another protocol version fails every waiting request, stops
    // the bridge and is not delivered, nor is anything after it.
    void stopsABridgeOfAnotherProtocolVersion() {
        Json otherConnected = Json::parse(connected);
        otherConnected["protocolVersion"] = 2;
        useFakeBridge({{"answers", answers({answer({line(otherConnected)})})}});
        MeshRadio radio;
        Events events;
        auto connect = start(radio.connect(port_, events.handler()));
        QTRY_VERIFY_WITH_TIMEOUT(connect->done, connectDeadline);
        QCOMPARE(connect->failure(), otherVersion);
        QTRY_VERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());

        useFakeBridge({{"answers",
                        answers({answer({connected}), answer(),
                                 answer({line({{"event", "status"}, {"protocolVersion", 2}, {"status", "v2"}}),
                                         status("after")})})}});
        connect = start(radio.connect(port_, events.handler()));
        QTRY_VERIFY_WITH_TIMEOUT(connect->done, connectDeadline);
        QCOMPARE(connect->failure(), QString());
        auto first = start(sendText("first")(radio));
        auto second = start(readSettings()(radio));
        QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, replyDeadline);
        QCOMPARE(first->failure(), otherVersion);
        QCOMPARE(second->failure(), otherVersion);
        QCOMPARE(second->failureAs<valdrun::MeshRadioError>()->kind(), valdrun::MeshRadioError::Kind::bridge);
        QCOMPARE(events.lines(), QStringList{});
        auto later = start(readSettings()(radio));
        QVERIFY(later->done);
        QCOMPARE(later->failure(), stopped);
    }

    // ------------------------------------------------------------ the operations

    // Every request line: protocol version 1, a fresh upper-case UUID, the
    // command, and only the fields the operation names. Connect returns the
    // port the bridge names, not the one asked for.
    void writesRequestsAsTheBridgeExpects() {
        struct Case {
            const char* what;
            Operation operation;
            std::string reply;
            Json fields;
        };
        const std::vector<Case> cases = {
            {"a broadcast has no recipient but a channel", sendText("Grüße / ok"), sent(1),
             {{"command", "sendText"}, {"text", "Grüße / ok"}, {"channel", 0}}},
            {"a direct message", sendText("hi", 42, 2), sent(2),
             {{"command", "sendText"}, {"text", "hi"}, {"recipient", 42}, {"channel", 2}}},
            {"reading settings", readSettings(), reply({{"event", "status"}}), {{"command", "readRadioSettings"}}},
            {"applying settings", applySettings(someSettings), reply({{"event", "status"}}),
             {{"command", "applyRadioSettings"}, {"settings", someSettings.toJson()}}},
        };
        Json plan = answers({answer({echo, reply({{"event", "connected"}, {"port", "/dev/ttyACM7"}})})});
        for (const auto& c : cases) plan.push_back(answer({echo, c.reply}));
        useFakeBridge({{"answers", plan}});

        MeshRadio radio;
        Events events;
        QStringList requestIDs;
        const auto check = [&](const char* what, const Json& fields) {
            QVERIFY2(!events.received.empty() && events.received[0].status(), what);
            Json request = Json::parse(*events.received[0].status());
            const auto id = QString::fromStdString(request.value("requestID", ""));
            QVERIFY2(jsonwire::Uuid::parse(id.toStdString()) && id == id.toUpper(), what);
            QVERIFY2(!requestIDs.contains(id), what);
            requestIDs << id;
            request.erase("requestID");
            Json expected = fields;
            expected["protocolVersion"] = 1;
            QVERIFY2(request == expected, qPrintable(what + (": " + QString::fromStdString(request.dump()))));
        };

        auto connect = start(radio.connect(port_, events.handler()));
        QTRY_VERIFY_WITH_TIMEOUT(connect->done, connectDeadline);
        QCOMPARE(connect->failure(), QString());
        QCOMPARE(*connect->value, "/dev/ttyACM7");
        check("connect", {{"command", "connect"}, {"port", port_.toStdString()}});
        for (const auto& c : cases) {
            events.received.clear();
            auto operation = start(c.operation(radio));
            QTRY_VERIFY_WITH_TIMEOUT(operation->done, replyDeadline);
            QVERIFY2(!operation->error, qPrintable(c.what + (": " + operation->failure())));
            check(c.what, c.fields);
        }
    }

    // A connect starts by stopping the bridge before it; every failed attempt
    // leaves no bridge running, and a port that is not there starts none.
    void failedConnectsLeaveNoBridge() {
        struct Case {
            const char* what;
            std::optional<QString> port;
            std::vector<std::string> answer;
            QString failure;
            bool launches;
        };
        const QString other = path("ttyACM1");
        touch(other);
        const std::vector<Case> cases = {
            {"no port", std::nullopt, {}, noRadio, false},
            {"an empty port", QString(), {}, noRadio, false},
            {"a port that is not there", path("ttyACM9"), {}, noRadio, false},
            {"the bridge's error reply", other,
             {errorReply("The selected device did not answer as a Meshtastic radio.")},
             "The selected device did not answer as a Meshtastic radio.", true},
            {"connected without a port", other, {reply({{"event", "connected"}, {"status", "Connected"}})}, unreadable,
             true},
            {"another reply than connected", other, {reply({{"event", "status"}, {"port", "{port}"}})}, unreadable,
             true},
        };
        for (const auto& c : cases) {
            QFile::remove(path("started"));
            useFakeBridge({{"started", path("started").toStdString()},
                           {"answers", answersByPort({{port_, answers({answer({connected})})},
                                                      {other, answers({Json(c.answer)})}})}});
            MeshRadio radio;
            Events events;
            QCOMPARE(connectTo(radio, events, port_), QString());

            auto connect = start(radio.connect(c.port, events.handler()));
            QTRY_VERIFY_WITH_TIMEOUT(connect->done, connectDeadline);
            QVERIFY2(connect->failure() == c.failure, qPrintable(c.what + (": " + connect->failure())));
            QTRY_VERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());
            QVERIFY2(launches() == (c.launches ? 2 : 1), c.what);
        }
    }

    // A user's disconnect: waiting requests fail with the cancellation, the
    // bridge goes, also when it does not answer the disconnect; without a
    // bridge it writes nothing and ends at once.
    void disconnectStopsTheBridge() {
        MeshRadio radio;
        auto idle = start(radio.disconnect());
        QVERIFY(idle->done);

        for (const bool answered : {true, false}) {
            useFakeBridge({{"answers", answers({answer({connected})})}, {"ignoreDisconnect", !answered}});
            auto connect = start(radio.connect(port_, {}));
            QTRY_VERIFY_WITH_TIMEOUT(connect->done, connectDeadline);
            QCOMPARE(connect->failure(), QString());
            auto waiting = start(sendText("never answered")(radio));
            auto disconnect = start(radio.disconnect());
            QTRY_VERIFY_WITH_TIMEOUT(disconnect->done, replyDeadline);
            QVERIFY(waiting->done);
            QCOMPARE(waiting->failure(), cancelled);
            QVERIFY(waiting->failureAs<valdrun::MeshRadioCancelled>());
            QTRY_VERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());
        }
    }

    // A client that goes away ends the requests still waiting on it with the
    // cancellation (nothing stays suspended for good), and its bridge still
    // ends by itself: a connect that was never answered and a send.
    void aClientThatGoesEndsItsWaitingRequests() {
        useFakeBridge({{"answers", answers({})}});
        auto silent = std::make_unique<MeshRadio>();
        auto connect = start(silent->connect(port_, {}));
        QTRY_COMPARE(runningChildren().size(), 1);

        useFakeBridge({{"answers", answers({answer({connected})})}});
        auto radio = std::make_unique<MeshRadio>();
        Events events;
        QCOMPARE(connectTo(*radio, events, port_), QString());
        auto send = start(sendText("never answered")(*radio));

        silent.reset();
        radio.reset();
        QVERIFY(connect->done);
        QCOMPARE(connect->failure(), cancelled);
        QVERIFY(send->done);
        QCOMPARE(send->failure(), cancelled);
        QVERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());
    }

    // Two connects in quick succession: the newer one's bridge is the one that
    // stays, and the overtaken attempt neither stops it nor talks to it.
    void anOvertakenConnectLeavesTheNewerBridgeAlone() {
        const QString older = path("ttyACM1");
        const QString newer = path("ttyACM2");
        touch(older);
        touch(newer);
        useFakeBridge(
            {{"started", path("started").toStdString()},
             {"answers", answersByPort({{port_, answers({answer({connected})})},
                                        {older, answers({answer({connected})})},
                                        {newer, answers({answer({connected}),
                                                         answer({status("requests {count}"), sent(5)})})}})}});
        MeshRadio radio;
        Events events;
        QCOMPARE(connectTo(radio, events, port_), QString());

        auto overtaken = start(radio.connect(older, events.handler()));
        auto latest = start(radio.connect(newer, events.handler()));
        QTRY_VERIFY_WITH_TIMEOUT(overtaken->done && latest->done, connectDeadline);
        QCOMPARE(overtaken->failure(), cancelled);
        QCOMPARE(latest->failure(), QString());
        QCOMPARE(*latest->value, newer);
        QCOMPARE(launches(), 2);
        QTRY_COMPARE(runningChildren().size(), 1);

        events.received.clear();
        auto send = start(sendText("still here")(radio));
        QTRY_VERIFY_WITH_TIMEOUT(send->done, replyDeadline);
        QCOMPARE(send->failure(), QString());
        QCOMPARE(events.lines(), QStringList{"status requests 2"});  // its own connect and this send
        auto disconnect = start(radio.disconnect());
        QTRY_VERIFY_WITH_TIMEOUT(disconnect->done, replyDeadline);
    }
};

QTEST_GUILESS_MAIN(MeshRadioTests)
#include "MeshRadioTests.moc"
