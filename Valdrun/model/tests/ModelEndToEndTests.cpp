// The model's main paths as a user meets them: the real radio client starts
// the real Tarnwick bridge of this build, which talks to a radio on a
// pseudo-terminal that answers by itself.

#include "Valdrun/model/tests/ModelRig.h"

#include "Tarnwick/tests/RadioMessages.h"
#include "Tarnwick/tests/ScriptedRadio.h"

#include "core/RadioSettings.h"

#include <QtTest>

using valdrun::ValdrunModel;
using valdrun::core::ModemPreset;
using valdrun::core::RadioSettings;
using valdrun::core::Region;
using valdrun::testing::ModelRig;
using valdrun::testing::runningChildren;
using valdrun::testing::runningChildrenText;
using namespace std::chrono_literals;

namespace {

constexpr int connectDeadline = 10000;  // ms
constexpr int deadline = 5000;
constexpr std::uint32_t base = 0x1234ABCD;
constexpr std::uint32_t relay = 0x42;

ScriptedRadio::Configuration radioWithNodes() {
    ScriptedRadio::Configuration configuration;
    configuration.localNode = base;
    configuration.nodes = {radiomessages::node(base, " Roof Base ", "RB"),
                           radiomessages::node(relay, "Harbour Relay", "HR")};
    configuration.channels = {{0, "LongFast"}, {1, "Team"}};
    return configuration;
}

bool hasText(const std::vector<meshtastic::ToRadio>& frames, const std::string& text) {
    return std::any_of(frames.begin(), frames.end(), [&](const meshtastic::ToRadio& frame) {
        return frame.has_packet() && frame.packet().decoded().payload() == text;
    });
}

}  // namespace

class ModelEndToEndTests : public QObject {
    Q_OBJECT

private slots:
    void aSessionWithTheBaseRadio() {
        ScriptedRadio radio(radioWithNodes());
        ModelRig rig;
        rig.useTarnwick();
        const QString port = rig.plugPort("ttyUSB0", QString::fromStdString(radio.path()));
        rig.storeSettings({{"serialPort", port}});

        // Start-up connects to the port of the last session by itself.
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(model.connectedPort() == port && model.nodes().size() == 2, connectDeadline);
        // The bridge's "nodes loaded" status and its connected reply come in
        // either order; the later one shows.
        QTRY_VERIFY_WITH_TIMEOUT(model.connectionState() == QStringLiteral("Connected · nodes loaded") ||
                                     model.connectionState() == QStringLiteral("Connected"),
                                 deadline);
        QVERIFY(model.localNodeID() == base);
        QCOMPARE(model.nodes().size(), 2U);
        QCOMPARE(model.displayName(relay), QStringLiteral("Harbour Relay"));
        QCOMPARE(model.channels(), (std::map<std::uint32_t, QString>{{0, "LongFast"}, {1, "Team"}}));
        QTRY_VERIFY_WITH_TIMEOUT(model.loraConfig().has_value(), deadline);
        QCOMPARE(model.loraConfig()->region, Region::eu868);
        QCOMPARE(model.knownBaseNames().value(port), QStringLiteral("Roof Base"));
        QVERIFY(model.selectedNodeID().has_value());

        // A message from the mesh.
        radio.sendText(relay, "Anyone at the harbour?");
        QTRY_COMPARE_WITH_TIMEOUT(model.messages().size(), 1U, deadline);
        QCOMPARE(model.messages()[0].sender(), relay);
        QCOMPARE(rig.notifier.posted.size(), 1);
        QCOMPARE(rig.notifier.posted[0].title, QStringLiteral("Harbour Relay"));
        QCOMPARE(rig.notifier.posted[0].body, QStringLiteral("Anyone at the harbour?"));

        // A position report moves the node and lengthens the history.
        radio.sendPosition(relay, 525200000, 134050000, 1'700'000'060);
        QTRY_COMPARE_WITH_TIMEOUT(model.history().size(), 1U, deadline);
        QCOMPARE(model.history()[0].nodeNumber(), relay);
        QCOMPARE(model.history()[0].latitude(), 525200000 * 1e-7);

        // A direct answer.
        model.setMessageRecipient(relay);
        model.sendMessage(QStringLiteral("  On my way \n"));
        QTRY_VERIFY_WITH_TIMEOUT(hasText(radio.received(), "On my way"), deadline);
        QTRY_COMPARE_WITH_TIMEOUT(model.messages().size(), 2U, deadline);
        const auto& sent = model.messages()[1];
        QVERIFY(sent.isOutgoing());
        QCOMPARE(sent.sender(), base);
        QCOMPARE(sent.recipient(), relay);
        QVERIFY(sent.packetID() != 0);
        for (const auto& frame : radio.received()) {
            if (frame.has_packet() && frame.packet().decoded().payload() == "On my way") {
                QCOMPARE(frame.packet().id(), sent.packetID());
                QCOMPARE(frame.packet().to(), relay);
            }
        }

        // Read the settings, then apply new ones, read back 3 s later.
        model.requestRadioSettings();
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Reading from radio…"));
        QTRY_COMPARE_WITH_TIMEOUT(model.radioSettingsState(), QStringLiteral("Loaded from radio"), deadline);
        RadioSettings wanted = *model.loraConfig();
        wanted.modemPreset = ModemPreset::mediumFast;
        wanted.hopLimit = 5;
        model.applyRadioSettings(wanted);
        QTRY_COMPARE_WITH_TIMEOUT(radio.settingsWrites().size(), 1U, deadline);
        QCOMPARE(radio.settingsWrites()[0].modem_preset(), meshtastic::Config::LoRaConfig::MEDIUM_FAST);
        QCOMPARE(radio.settingsWrites()[0].hop_limit(), 5U);
        QTRY_COMPARE_WITH_TIMEOUT(model.loraConfig(), std::optional(wanted), deadline);
        QTRY_VERIFY_WITH_TIMEOUT(rig.clock.activeTimerCount() > 0, deadline);
        rig.clock.advance(3s);
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Reading from radio…"));
        QTRY_COMPARE_WITH_TIMEOUT(model.radioSettingsState(), QStringLiteral("Loaded from radio"), deadline);
        QCOMPARE(model.loraConfig(), std::optional(wanted));

        // The radio is unplugged: the bridge says so and the model forgets it.
        radio.unplug();
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("USB radio not connected"), deadline);
        QCOMPARE(model.radioSettingsState(),
                 QStringLiteral("The base station is disconnected. Activate it again in the Meshtastic sidebar."));
        QVERIFY(!model.connectedPort());
        QVERIFY(model.nodes().empty());
        QCOMPARE(model.messages().size(), 2U);

        model.disconnect();
        QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), runningChildrenText().constData(), deadline);
        QVERIFY(!radio.fault());
    }

    // A silent device: the bridge gives up after its own wait and says why.
    void aDeviceThatIsNoRadio() {
        ScriptedRadio::Configuration configuration;
        configuration.answersConfiguration = false;
        ScriptedRadio radio(configuration);
        ModelRig rig;
        rig.useTarnwick();
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(model.connectionState() != QStringLiteral("Connecting…"), deadline);
        model.connect(rig.plugPort("ttyACM0", QString::fromStdString(radio.path())));
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("USB connection failed"), 12000);
        QCOMPARE(model.radioSettingsState(), QStringLiteral("The selected device did not answer as a Meshtastic radio."));
        QVERIFY(!model.errorMessage());
        QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), runningChildrenText().constData(), deadline);
    }

    // Quitting while a connect still waits for the radio: the model goes at
    // once, the waiting request ends with it (under the sanitizer's leak check
    // nothing of it stays allocated) and the bridge ends by itself.
    void quittingWhileAConnectWaits() {
        ScriptedRadio::Configuration silent;
        silent.answersConfiguration = false;
        ScriptedRadio radio(silent);
        ModelRig rig;
        rig.useTarnwick();
        const QString port = rig.plugPort("ttyUSB0", QString::fromStdString(radio.path()));
        rig.storeSettings({{"serialPort", port}});
        auto& model = rig.start();  // connects to the port of the last session
        QTRY_VERIFY_WITH_TIMEOUT(!radio.received().empty(), connectDeadline);
        QCOMPARE(model.connectionState(), QStringLiteral("Connecting…"));
        rig.stop();
    }
};

QTEST_GUILESS_MAIN(ModelEndToEndTests)
#include "ModelEndToEndTests.moc"
