// The model's creation and start-up: its settings as an earlier run left them,
// the stored history and messages, and whether it connects by itself.

#include "Valdrun/model/tests/EventLines.h"
#include "Valdrun/model/tests/ModelRig.h"
#include "Valdrun/tests/doubles/StoreFileBeyondItsBound.h"
#include "Valdrun/tests/doubles/UnreadableStoreFile.h"

#include "Valdrun/model/MeshRecordValues.h"

#include "core/AtomicFile.h"
#include "core/MeshMessage.h"
#include "core/MeshPosition.h"
#include "core/StoreBounds.h"
#include "core/StoredModelSettings.h"

#include "jsonwire/JsonWire.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <fstream>
#include <optional>

using valdrun::ValdrunModel;
using valdrun::core::GuardProfile;
using valdrun::core::MeshMessage;
using valdrun::core::MeshPosition;
using valdrun::testing::ModelRig;
using valdrun::testing::runningChildren;
using valdrun::testing::runningChildrenText;
using valdrun::testing::StoreFileBeyondItsBound;
using valdrun::testing::UnreadableStoreFile;
using valdrun::testing::writeStoreFile;
namespace lines = valdrun::testing::lines;
using namespace std::chrono_literals;

namespace {

// Milliseconds that any wait in this file may last, unless it is multiplied.
constexpr int deadline = 5000;  // ms

// Has a fixed id and fixed values, so its encoding in parkedBytes() and the mark the model loads
// compare equal across runs.
const MeshPosition parked(*jsonwire::Uuid::parse("744C99DC-153C-4F47-B070-D07FA498D2FA"), 2882400001u, 52.52, 13.405,
                          38, jsonwire::Instant{1'700'000'000s});

QByteArray parkedBytes() {
    return QByteArray::fromStdString(*valdrun::core::StoredModelSettings::encodeParkedPosition(parked));
}

// Start-up has settled once the connection state leaves "Connecting…", whether or not it then
// connects.
bool startupDone(const ValdrunModel& model) { return model.connectionState() != QStringLiteral("Connecting…"); }

}  // namespace

class ModelStartupTests : public QObject {
    Q_OBJECT

private slots:
    void settingsAtStartup_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QVariant>("guarded");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariantMap>("storedAfter");  // an invalid value: the key is absent

        // An invalid QVariant: as the expected guarded node it means none, and in storedAfter it
        // means the key must be absent.
        const QVariant absent;
        // With nothing stored, the default radius of 75 m is written back, while the profile and
        // the guarded node stay unwritten.
        QTest::newRow("nothing stored") << QVariantMap{} << 75.0 << "general" << absent << "No position marked"
                                        << QVariantMap{{"parkingRadius", "75"}, {"guardProfile", absent},
                                                       {"guardedNode", absent}};
        // A zero radius is not accepted: 75 m is used and stored over it.
        QTest::newRow("radius 0") << QVariantMap{{"parkingRadius", "0"}} << 75.0 << "general" << absent
                                  << "No position marked" << QVariantMap{{"parkingRadius", "75"}};
        QTest::newRow("radius 180") << QVariantMap{{"parkingRadius", "180"}} << 180.0 << "general" << absent
                                    << "No position marked" << QVariantMap{{"parkingRadius", "180"}};
        // Fractions are kept and stored back as "42.5".
        QTest::newRow("radius 42.5") << QVariantMap{{"parkingRadius", "42.5"}} << 42.5 << "general" << absent
                                     << "No position marked" << QVariantMap{{"parkingRadius", "42.5"}};
        // Not-a-number, negative and infinite radii all fall back to 75 m, as zero does.
        QTest::newRow("radius not a number") << QVariantMap{{"parkingRadius", "nan"}} << 75.0 << "general" << absent
                                             << "No position marked" << QVariantMap{{"parkingRadius", "75"}};
        QTest::newRow("radius negative") << QVariantMap{{"parkingRadius", "-20"}} << 75.0 << "general" << absent
                                         << "No position marked" << QVariantMap{{"parkingRadius", "75"}};
        QTest::newRow("radius infinite") << QVariantMap{{"parkingRadius", "inf"}} << 75.0 << "general" << absent
                                         << "No position marked" << QVariantMap{{"parkingRadius", "75"}};
        QTest::newRow("profile bicycle") << QVariantMap{{"guardProfile", "bicycle"}} << 75.0 << "bicycle" << absent
                                         << "No position marked" << QVariantMap{{"guardProfile", "bicycle"}};
        // Profile names are case-sensitive: "Bicycle" is no profile, so general applies, but the
        // stored text is left untouched.
        QTest::newRow("profile with a capital") << QVariantMap{{"guardProfile", "Bicycle"}} << 75.0 << "general"
                                                << absent << "No position marked"
                                                << QVariantMap{{"guardProfile", "Bicycle"}};
        // A legacy bikeNode becomes the guarded node with the bicycle profile, both written under
        // the new keys, while bikeNode itself stays.
        QTest::newRow("legacy bike node") << QVariantMap{{"bikeNode", "1234"}} << 75.0 << "bicycle" << QVariant(1234u)
                                          << "No position marked"
                                          << QVariantMap{{"guardedNode", "1234"}, {"guardProfile", "bicycle"},
                                                         {"bikeNode", "1234"}};
        // A bikeNode that is no node number is ignored and writes nothing.
        QTest::newRow("legacy bike node not a number")
            << QVariantMap{{"bikeNode", "-1"}} << 75.0 << "general" << absent << "No position marked"
            << QVariantMap{{"guardedNode", absent}, {"guardProfile", absent}};
        // A stored guardedNode takes precedence: bikeNode is not used, and the stored general
        // profile stands.
        QTest::newRow("guarded and legacy node")
            << QVariantMap{{"guardedNode", "77"}, {"bikeNode", "1234"}, {"guardProfile", "general"}} << 75.0
            << "general" << QVariant(77u) << "No position marked"
            << QVariantMap{{"guardedNode", "77"}, {"guardProfile", "general"}};
        // The largest unsigned 32-bit value is still accepted as a node number.
        QTest::newRow("guarded node at the top of the range") << QVariantMap{{"guardedNode", "4294967295"}} << 75.0
                                                              << "general" << QVariant(4294967295u)
                                                              << "No position marked" << QVariantMap{};
        // One past that range is no node number; the bikeNode beside it is not used as a fallback,
        // the text stays as stored and no profile is written.
        QTest::newRow("guarded node beyond the range")
            << QVariantMap{{"guardedNode", "4294967296"}, {"bikeNode", "1234"}} << 75.0 << "general" << absent
            << "No position marked" << QVariantMap{{"guardedNode", "4294967296"}, {"guardProfile", absent}};
        // A negative guardedNode is ignored in the same way.
        QTest::newRow("guarded node negative") << QVariantMap{{"guardedNode", "-5"}} << 75.0 << "general" << absent
                                               << "No position marked" << QVariantMap{};
        // A stored mark loads and arms the guard, and its bytes are left as stored.
        QTest::newRow("marked position") << QVariantMap{{"parkedPosition", parkedBytes()}} << 75.0 << "general"
                                         << absent << "Armed · waiting for movement"
                                         << QVariantMap{{"parkedPosition", parkedBytes()}};
        // Bytes that do not decode as a position leave the guard unarmed, and the setting is kept
        // as it was.
        QTest::newRow("marked position damaged")
            << QVariantMap{{"parkedPosition", QByteArray("{\"id\":1}")}} << 75.0 << "general" << absent
            << "No position marked" << QVariantMap{{"parkedPosition", QByteArray("{\"id\":1}")}};
    }

    void settingsAtStartup() {
        QFETCH(QVariantMap, stored);
        QFETCH(double, radius);
        QFETCH(QString, profile);
        QFETCH(QVariant, guarded);
        QFETCH(QString, status);
        QFETCH(QVariantMap, storedAfter);

        ModelRig rig;
        // Written before start(), as an earlier run would have left them.
        rig.storeSettings(stored);
        auto& model = rig.start();
        QCOMPARE(model.parkingRadius(), radius);
        QCOMPARE(model.property("guardProfile").toString(), profile);
        QCOMPARE(model.property("guardedNodeID"), guarded);
        QCOMPARE(model.parkingStatus(), status);
        // A mark is expected only when one was stored and the status shows it loaded, which
        // excludes the damaged row.
        QCOMPARE(model.parkedPosition().has_value(), stored.contains("parkedPosition") && status != "No position marked");
        if (model.parkedPosition()) QCOMPARE(*model.parkedPosition(), parked);
        QVERIFY(model.knownBaseNames().isEmpty());

        // Reloads from the file, so the comparisons see what the model wrote to disk.
        rig.settings.sync();
        for (auto it = storedAfter.begin(); it != storedAfter.end(); ++it) {
            const QVariant value = rig.settings.value(it.key());
            // Presence must match: an invalid expected value demands an absent key.
            QCOMPARE(value.isValid(), it.value().isValid());
            // Compared as text, the way a new process reads an INI file.
            if (it.value().isValid()) QCOMPARE(value.toString(), it.value().toString());
        }
        // Lets start-up settle before the rig stops the model.
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
    }

    // Written in one run, read in the next as text.
    void settingsSurviveARestart() {
        ModelRig rig;
        auto& first = rig.start();
        first.setParkingRadius(230.5);
        first.setGuardProfile(GuardProfile::bicycle);
        // 4000000000 exceeds the signed 32-bit maximum, so the number must survive the INI round
        // trip as unsigned.
        first.setGuarded(4000000000u);
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(first), deadline);
        rig.stop();

        // Plain numbers in the file, which a new process reads back as text.
        QFile file(rig.settings.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ini = file.readAll();
        // Stored as bare numbers, not as typed values.
        QVERIFY(ini.contains("guardedNode=4000000000\n"));
        QVERIFY(ini.contains("parkingRadius=230.5\n"));
        // A second model on the same file reads all three values back.
        auto& second = rig.start();
        QCOMPARE(second.parkingRadius(), 230.5);
        QCOMPARE(second.guardProfile(), GuardProfile::bicycle);
        QVERIFY(second.guardedNodeID() == 4000000000u);
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(second), deadline);
    }

    void baseNamesAtStartup() {
        {
            ModelRig rig;
            // Base names map port paths to names and are passed through as stored.
            rig.storeSettings({{"meshtasticBaseNames", QVariantMap{{"/dev/ttyUSB0", "Base"}, {"/dev/ttyACM1", "Roof"}}}});
            auto& model = rig.start();
            QCOMPARE(model.knownBaseNames(), (QMap<QString, QString>{{"/dev/ttyUSB0", "Base"}, {"/dev/ttyACM1", "Roof"}}));
            QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        }
        // A map with one non-text value, a lone string and a list are each rejected whole: the
        // valid entry beside the bad one is dropped too.
        for (const QVariant& wrong : {QVariant(QVariantMap{{"/dev/ttyUSB0", "Base"}, {"/dev/ttyACM1", 5}}),
                                      QVariant(QStringLiteral("Base")), QVariant(QStringList{"a", "b"})}) {
            ModelRig rig;
            rig.storeSettings({{"meshtasticBaseNames", wrong}});
            auto& model = rig.start();
            QVERIFY(model.knownBaseNames().isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        }
    }

    void startsConnectingAndWaitingForTheRadio() {
        ModelRig rig;
        auto& model = rig.start();
        // Read right after construction, before start-up has settled.
        QCOMPARE(model.connectionState(), QStringLiteral("Connecting…"));
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Waiting for radio…"));
        // Until the radio reports, the channel list holds only the primary channel 0.
        QCOMPARE(model.channels(), (std::map<std::uint32_t, QString>{{0, "Primary"}}));
        QCOMPARE(model.selectedSettingsTab(), ValdrunModel::SettingsTab::general);
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
    }

    void restoresHistoryAndMessages() {
        ModelRig rig;
        const auto at = jsonwire::Instant{1'700'000'000s};
        std::vector<MeshPosition> positions;
        // Three positions of node 7, each one degree of latitude and one minute apart.
        for (int i = 0; i < 3; ++i) {
            positions.emplace_back(jsonwire::Uuid::random(), 7, 52.0 + i, 13.0, std::nullopt, at + i * 60s);
        }
        std::vector<MeshMessage> messages{
            MeshMessage(jsonwire::Uuid::random(), 11, 7, 0xFFFFFFFF, 0, "first", at, false),
            MeshMessage(jsonwire::Uuid::random(), 12, 9, 7, 1, "second", at + 5s, true)};
        // Written in the stores' own format before the model starts, so the model loads them.
        writeStoreFile(rig.positionsFile(), positions);
        writeStoreFile(rig.messagesFile(), messages);

        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        QCOMPARE(model.history(), positions);
        QCOMPARE(model.messages(), messages);
        // The Qt properties expose the same records as lists of variants.
        QCOMPARE(model.property("history").toList().size(), 3);
        QCOMPARE(model.property("messages").toList().at(1).value<valdrun::MeshMessageValue>().text(),
                 QStringLiteral("second"));
    }

    void damagedStoresGiveEmptyListsAndStartUpGoesOn() {
        ModelRig rig;
        std::filesystem::create_directories(rig.meshFolder());
        // Truncated JSON, and text that is not JSON at all.
        std::ofstream(rig.positionsFile()) << "[{\"broken\":";
        std::ofstream(rig.messagesFile()) << "not json";
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        QVERIFY(model.history().empty());
        QVERIFY(model.messages().empty());
        // No port is plugged, so after loading nothing connects.
        QCOMPARE(model.connectionState(), QStringLiteral("USB radio not connected"));
    }

    // A store's file that is there but cannot be read is told at start, as
    // a failed save of that store is told, on standard error and in the
    // window, where it stays past the connection attempts, also a failed
    // one, until the user dismisses it. It counts as that store's failure:
    // the saves that then fail are not told again, while it is on show
    // saying so. The file is left as it is.
    void anUnreadableStoreIsToldOnceAtStart_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("startFails");  // the remembered port holds no radio; the user connects then
        // The store's path holds a folder or a FIFO: it exists, but cannot be read as a file.
        QTest::newRow("positions: a folder") << "positions.json" << int(UnreadableStoreFile::Kind::folder) << false;
        QTest::newRow("messages: a FIFO") << "messages.json" << int(UnreadableStoreFile::Kind::fifo) << false;
        QTest::newRow("messages: a FIFO, the start's connection failing")
            << "messages.json" << int(UnreadableStoreFile::Kind::fifo) << true;
    }
    void anUnreadableStoreIsToldOnceAtStart() {
        QFETCH(QString, store);
        QFETCH(int, kind);
        QFETCH(bool, startFails);
        ModelRig rig;
        // This build's Tarnwick finds no radio behind the port, a plain file;
        // the stand-in bridge connects.
        if (!startFails) rig.useEventBridge();
        // The remembered port is a plain file, so the start tries to connect to it.
        rig.storeSettings({{"serialPort", rig.plugPort("ttyUSB0")}});
        const auto file = rig.meshFolder() / store.toStdString();
        const UnreadableStoreFile unreadable(file, UnreadableStoreFile::Kind(kind));
        const bool messages = store == "messages.json";
        const QString told = unreadable.toldAtStart(messages ? "new messages" : "new positions");
        // The notice is expected exactly once; any other warning naming the file fails the test,
        // so a repeated notice would show.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(told));
        QTest::failOnWarning(QRegularExpression(QRegularExpression::escape(QString::fromStdString(file.string()))));

        auto& model = rig.start();
        if (startFails) {
            // Here the real bridge finds no radio; the notice must survive the failed connection
            // before the event bridge is chosen and connecting is tried again.
            QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("USB connection failed"), deadline);
            QCOMPARE(model.errorMessage(), std::optional(told));
            rig.useEventBridge();
            model.connect();
        }
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), deadline);
        QCOMPARE(model.errorMessage(), std::optional(told));
        // Counts changes to the shown message from here on.
        QSignalSpy alerts(&model, &ValdrunModel::errorMessageChanged);
        // Saves to both stores: the other one's is written, this one's fails
        // and leaves the file as it is.
        const auto at = jsonwire::Instant{1'700'000'000s};
        const auto message = [&](std::uint32_t packet, const std::string& text) {
            return lines::message(MeshMessage(jsonwire::Uuid::random(), packet, 7, 0xFFFFFFFF, 0, text, at, false));
        };
        const auto node = [&](double latitude) {
            return lines::node(lines::meshNode(7, "Bike", MeshPosition(jsonwire::Uuid::random(), 7, latitude, 13.4,
                                                                       std::nullopt, at)));
        };
        // One message and one node position: a save to each store.
        rig.feed({message(1, "While unreadable"), node(52.5)});
        const auto other = rig.meshFolder() / (messages ? "positions.json" : "messages.json");
        // The other store's file appearing shows that both saves have run.
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::is_regular_file(other), deadline);
        QVERIFY(unreadable.leftAsItIs());
        if (messages) {
            // A message the user sends is the user's own: its failed save is
            // told, each time, beside the notice.
            const QString sentTold = "Your message was sent, but it was not saved. " + unreadable.told() +
                                     " It is kept until a save works; it is lost if Valdrun quits before.";
            // Each send adds its own text after the notice, separated by a blank line; clearing
            // the message removes only that part.
            for (const QString text : {"From the composer", "Once more"}) {
                QTest::ignoreMessage(QtWarningMsg, qPrintable(sentTold));
                model.sendMessage(text);
                QTRY_COMPARE_WITH_TIMEOUT(model.errorMessage(), std::optional(told + "\n\n" + sentTold), deadline);
                model.setErrorMessage(std::nullopt);  // the notice stays
                QCOMPARE(model.errorMessage(), std::optional(told));
            }
            QVERIFY(unreadable.leftAsItIs());
            // The sends changed the message, so only later changes are counted.
            alerts.clear();
        }
        // Readable again: its next save, written with the one kept, comes
        // after the failed one's completion, which told nothing.
        std::filesystem::remove_all(file);
        rig.feed({message(2, "Readable again"), node(52.6)});
        // Waits for that save to create the file.
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::is_regular_file(file), deadline);
        // Delivers any pending change signals before they are counted.
        QCoreApplication::processEvents();
        QCOMPARE(alerts.count(), 0);  // the start's was the only one
        QCOMPARE(model.errorMessage(), std::optional(told));
        // The notice goes only when it is dismissed.
        model.dismissErrorMessage();
        QVERIFY(!model.errorMessage());
    }

    // A data home whose name is not UTF-8 is not taken through a QString
    // anywhere, so nothing swaps it for another: the stores use it as
    // named, and the bridge lookup, which cannot, leaves it out. The start
    // says so, on standard error and in the window, naming it with every
    // byte visible and where the bridge is looked for instead.
    void aDataHomeNamedInBytesThatAreNotUtf8IsToldAtStart() {
        ModelRig rig;
        // Appends a newline and two bytes that are not valid UTF-8 to the data folder's name.
        const QByteArray home = qgetenv("XDG_DATA_HOME") + "\n\xff\xfe";
        qputenv("XDG_DATA_HOME", home);
        // The shown name is the readable part, followed by its last three bytes written as
        // escapes, the newline as \n.
        const QString shown = QString::fromUtf8(home.left(home.size() - 3)) + "\\n\\xff\\xfe";
        const QString told = "The data folder " + shown +
                             " has a name that is not UTF-8. Valdrun keeps its files there, as named, but does not "
                             "look for the bridge program in " +
                             shown +
                             "/Corvane Valdrun/Bridge: it looks in $CORVANE_TARNWICK_PATH, beside the program and "
                             "in /usr/local/bin and /usr/bin instead.";
        QTest::ignoreMessage(QtWarningMsg, qPrintable(told));
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        // The same text is shown in the window once start-up settles.
        QCOMPARE(model.errorMessage(), std::optional(told));
    }

    // What the start tells of the stores' files stays on show past the
    // connection to the remembered port, also when that fails (the port
    // holds no radio, or the bridge cannot open it) and when it is tried
    // again, until the user dismisses it. With both files told, one alert
    // names both, positions first.
    void startNoticesStayPastAFailedConnectionUntilDismissed_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("bothBeyond");
        QTest::newRow("positions beyond, a port holding no radio") << "no radio" << false;
        QTest::newRow("positions beyond, a port the bridge cannot open") << "not openable" << false;
        QTest::newRow("both beyond, a port holding no radio") << "no radio" << true;
    }
    void startNoticesStayPastAFailedConnectionUntilDismissed() {
        QFETCH(QString, port);
        QFETCH(bool, bothBeyond);
        ModelRig rig;  // with this build's Tarnwick
        // A plain file, or a folder (as /dev/serial/by-id is one).
        QDir(rig.portFolder()).mkpath(QStringLiteral("by-id"));
        // A plain file holds no radio; a link to the folder gives a port the bridge cannot open.
        const QString path = port == "no radio" ? rig.plugPort(QStringLiteral("ttyUSB0"))
                                                : rig.plugPort(QStringLiteral("ttyUSB0"), rig.portFolder() + "/by-id");
        rig.storeSettings({{"serialPort", path}});
        using valdrun::core::BoundBreach;
        namespace StoreBounds = valdrun::core::StoreBounds;
        // A positions file with a record beyond the record-value bound; its expected warning is
        // registered next.
        const StoreFileBeyondItsBound positions(rig.positionsFile(), BoundBreach::recordValues, StoreBounds::positions,
                                                "{}");
        QTest::ignoreMessage(QtWarningMsg, positions.toldPattern());
        // Only the both-beyond row also puts the messages file beyond its bound.
        std::optional<StoreFileBeyondItsBound> messages;
        if (bothBeyond) {
            messages.emplace(rig.messagesFile(), BoundBreach::recordValues, StoreBounds::messages, "{}");
            QTest::ignoreMessage(QtWarningMsg, messages->toldPattern());
        }

        auto& model = rig.start();
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("USB connection failed"), deadline);
        // Both notices share one message, positions first, separated by a blank line.
        const QString told = messages ? positions.told() + "\n\n" + messages->told() : positions.told();
        QCOMPARE(model.errorMessage(), std::optional(told));

        QSignalSpy attempts(&model, &ValdrunModel::connectingChanged);
        model.connect();
        // A retry emits connectingChanged twice, as it begins and as it ends.
        QTRY_COMPARE_WITH_TIMEOUT(attempts.count(), 2, deadline);  // begun and ended
        QCOMPARE(model.connectionState(), QStringLiteral("USB connection failed"));
        QCOMPARE(model.errorMessage(), std::optional(told));

        model.dismissErrorMessage();
        QVERIFY(!model.errorMessage());
        // The remembered port is kept despite the failures.
        QCOMPARE(rig.settings.value("serialPort").toString(), path);  // tried again at the next start
    }

    // A store's file beyond the store's bound, whoever left it, is kept
    // aside whole at start and told once, on standard error and in the
    // window, naming the limit it broke and where it went; it stays on show
    // until the user dismisses it. It counts as no failure: the store saves
    // what comes next, which the next start reads back, and a failure of
    // that store, also of the first save after the start, is told, beside it.
    void aStoreFileBeyondItsBoundIsKeptAsideAndTheStoreSavesAgain_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("breach");
        QTest::addColumn<int>("blockedSave");  // the save after the start that finds the file's place blocked
        // Each row names the limit broken: one record too many, one record too large, or one byte
        // too many.
        QTest::newRow("positions: a record too many")
            << "positions.json" << int(valdrun::core::BoundBreach::records) << 2;
        QTest::newRow("messages: a record too large")
            << "messages.json" << int(valdrun::core::BoundBreach::recordValues) << 2;
        QTest::newRow("messages: a byte too many") << "messages.json" << int(valdrun::core::BoundBreach::bytes) << 2;
        // Blocking the first save instead of the second checks that a failure right after the
        // start is told as well.
        QTest::newRow("positions: a record too large, its place blocked at the first save")
            << "positions.json" << int(valdrun::core::BoundBreach::recordValues) << 1;
    }
    void aStoreFileBeyondItsBoundIsKeptAsideAndTheStoreSavesAgain() {
        QFETCH(QString, store);
        QFETCH(int, breach);
        QFETCH(int, blockedSave);
        ModelRig rig;
        rig.useEventBridge();
        rig.storeSettings({{"serialPort", rig.plugPort("ttyUSB0")}});
        const bool positions = store == "positions.json";
        const auto file = rig.meshFolder() / store.toStdString();
        const auto at = jsonwire::Instant{1'700'000'000s};
        const auto storedPosition = MeshPosition(jsonwire::Uuid::random(), 7, 52.4, 13.4, std::nullopt, at);
        // Builds a file past the chosen bound of the store, with a stored position's JSON line as
        // the record content.
        const StoreFileBeyondItsBound beyond(
            file, valdrun::core::BoundBreach(breach),
            positions ? valdrun::core::StoreBounds::positions : valdrun::core::StoreBounds::messages,
            jsonwire::encodeLine(storedPosition.toJson()).value());
        const QRegularExpression namesTheFile(QRegularExpression::escape(QString::fromStdString(file.string())));
        QTest::ignoreMessage(QtWarningMsg, beyond.toldPattern());
        // Only the blocked save's warning may also name the file; it is allowed when it comes.
        QTest::failOnWarning(namesTheFile);

        auto& model = rig.start();
        // It reads as many records as the store holds before it finds one
        // more: on a loaded machine, under the sanitizers, that takes a while.
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), 6 * deadline);
        QVERIFY(beyond.keptAside());
        const QString told = beyond.told();
        QCOMPARE(model.errorMessage(), std::optional(told));
        // The file's records are not loaded: both lists start empty.
        QVERIFY(model.history().empty() && model.messages().empty());
        QSignalSpy alerts(&model, &ValdrunModel::errorMessageChanged);

        // Two saves to each store. While its place is blocked the file is
        // set by, and put back afterwards: the store writes what it held
        // back with its next save, or as it ends.
        std::vector<std::string> texts;
        std::vector<MeshPosition> sentPositions;
        for (int save = 1; save <= 2; ++save) {
            const bool blocked = save == blockedSave;
            // Where the file is moved while its place is blocked.
            auto setBy = file;
            setBy += ".set-by";
            if (blocked) {
                QTest::ignoreMessage(QtWarningMsg, namesTheFile);
                if (std::filesystem::exists(file)) std::filesystem::rename(file, setBy);
                // A folder with content at the file's path makes the save there fail.
                std::filesystem::create_directories(file / "inside");
            }
            texts.push_back(blocked ? "Blocked" : "Saved");
            sentPositions.emplace_back(jsonwire::Uuid::random(), 7, 52.5 + save * 0.1, 13.4, std::nullopt, at);
            const auto messageID = jsonwire::Uuid::random();
            rig.feed({lines::message(MeshMessage(messageID, std::uint32_t(save), 7, 0xFFFFFFFF, 0,
                                                 texts.back(), at, false)),
                      lines::node(lines::meshNode(7, "Bike", sentPositions.back()))});
            if (blocked) {
                // The blocked save's failure is told once, after the notice.
                QTRY_COMPARE_WITH_TIMEOUT(alerts.count(), 1, deadline);
                const QString shown = model.errorMessage().value_or(QString());
                // The shown text must be the notice, a blank line, then a failure text naming the
                // file.
                QVERIFY2(shown.startsWith(told + "\n\n") &&
                             shown.mid(told.size()).contains(QString::fromStdString(file.string())),
                         qPrintable(shown));
                // Unblocks the place and puts back any earlier file, so the next save or the
                // store's end writes the held-back record.
                std::filesystem::remove_all(file);
                if (std::filesystem::exists(setBy)) std::filesystem::rename(setBy, file);
            } else {
                // The load left an empty list in the file's place: the save
                // is done once the file holds its record.
                const auto savedID = (positions ? sentPositions.back().id() : messageID).toString();
                QTRY_VERIFY_WITH_TIMEOUT(
                    valdrun::core::AtomicFile::read(file).value_or("").find(savedID) != std::string::npos, deadline);
                QCoreApplication::processEvents();
                // With blockedSave 1, the second save still sees the one alert from the first;
                // with blockedSave 2, the first save sees none.
                QCOMPARE(alerts.count(), save > blockedSave ? 1 : 0);
            }
            // Saving never touches the file kept aside.
            QVERIFY(beyond.keptAside());
        }
        model.dismissErrorMessage();
        QVERIFY(!model.errorMessage());

        // Stopping ends the store, which writes anything still held back; the restart then reads
        // both records.
        rig.stop();
        auto& restarted = rig.start();
        QTRY_COMPARE_WITH_TIMEOUT(restarted.connectionState(), QStringLiteral("Connected"), deadline);
        // The new file is within its bound, so the restart shows no notice.
        QVERIFY(!restarted.errorMessage());
        if (positions) {
            QCOMPARE(restarted.history().size(), std::size_t(2));
            QCOMPARE(restarted.history().front().id(), sentPositions.front().id());
            QCOMPARE(restarted.history().back().id(), sentPositions.back().id());
        } else {
            QCOMPARE(restarted.messages().size(), std::size_t(2));
            QCOMPARE(restarted.messages().front().text(), texts.front());
            QCOMPARE(restarted.messages().back().text(), texts.back());
        }
    }

    void withoutARememberedPortNothingConnects_data() {
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("selected");

        // No port: nothing to connect to. Two ports and none remembered: the user must choose. One
        // port: it is preselected but not connected. A remembered port that is gone: the user
        // chooses among the ports present.
        QTest::newRow("no port") << QStringList{} << QString() << "USB radio not connected" << QString();
        QTest::newRow("two ports") << QStringList{"ttyACM0", "ttyUSB0"} << QString() << "Choose a USB radio in Settings"
                                   << QString();
        QTest::newRow("one port") << QStringList{"ttyUSB0"} << QString() << "Choose a USB radio in Settings"
                                  << "ttyUSB0";
        QTest::newRow("remembered port gone") << QStringList{"ttyACM0", "ttyUSB0"} << "/dev/ttyUSB7"
                                              << "Choose a USB radio in Settings" << QString();
    }

    void withoutARememberedPortNothingConnects() {
        QFETCH(QStringList, ports);
        QFETCH(QString, remembered);
        QFETCH(QString, connection);
        QFETCH(QString, selected);

        ModelRig rig;
        rig.useEventBridge();
        QStringList paths;
        for (const auto& port : ports) paths << rig.plugPort(port);
        // Only the last row remembers a port, and that port is not plugged.
        if (!remembered.isEmpty()) rig.storeSettings({{"serialPort", remembered}});
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);
        QCOMPARE(model.connectionState(), connection);
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Choose a USB radio in Settings."));
        QCOMPARE(model.availablePorts(), paths);
        QCOMPARE(model.selectedPort(), selected.isEmpty() ? QString() : QDir(rig.portFolder()).filePath(selected));
        QVERIFY(!model.connectedPort());
        // No request reached any bridge, and the next check shows that no bridge process runs.
        QCOMPARE(rig.requestLog(), QStringList{});
        QVERIFY2(runningChildren().isEmpty(), runningChildrenText().constData());
        // The remembered port stays for a later start.
        QCOMPARE(rig.settings.value("serialPort").toString(), remembered);
    }

    // The remembered port is connected once the history and messages are in.
    void connectsToTheRememberedPortAfterLoading() {
        ModelRig rig;
        rig.useEventBridge();
        // One stored position, so the history must already hold 1 entry when connecting begins.
        writeStoreFile(rig.positionsFile(), std::vector<MeshPosition>{parked});
        rig.plugPort("ttyACM0");
        const QString port = rig.plugPort("ttyUSB0");
        rig.storeSettings({{"serialPort", port}});

        auto& model = rig.start();
        std::optional<std::size_t> historyWhenConnecting;
        // Notes the history size as soon as the radio settings state reaches "Checking the
        // selected radio…".
        QObject::connect(&model, &ValdrunModel::radioSettingsStateChanged, &model, [&] {
            if (model.radioSettingsState() == QStringLiteral("Checking the selected radio…")) {
                historyWhenConnecting = model.history().size();
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(model.connectionState(), QStringLiteral("Connected"), deadline);
        QCOMPARE(historyWhenConnecting, std::optional<std::size_t>(1));
        QVERIFY(model.connectedPort() == port);
        QCOMPARE(model.selectedPort(), port);
        QCOMPARE(model.radioSettingsState(), QStringLiteral("Connected · waiting for radio settings"));
        // Exactly one request went to the bridge: the connect command.
        QCOMPARE(rig.requestLog().size(), 1);
        QVERIFY(rig.requestLog().at(0).contains("\"command\":\"connect\""));
    }

    // Every assignment announces itself, also of an equal value, and the two
    // stored ones are stored at once.
    void assignmentsNotifyEveryTime() {
        ModelRig rig;
        auto& model = rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(startupDone(model), deadline);

        QSignalSpy radius(&model, &ValdrunModel::parkingRadiusChanged);
        // Setting an equal value still emits, and the radius is stored immediately.
        model.setParkingRadius(120);
        model.setParkingRadius(120);
        QCOMPARE(radius.count(), 2);
        QCOMPARE(rig.settings.value("parkingRadius").toDouble(), 120.0);

        QSignalSpy profile(&model, &ValdrunModel::guardProfileChanged);
        QVERIFY(model.setProperty("guardProfile", "bicycle"));
        QVERIFY(model.setProperty("guardProfile", "bicycle"));
        // setProperty still returns true for an unknown profile name; the value and the signal are
        // skipped, which leaves two emissions.
        QVERIFY(model.setProperty("guardProfile", "Bicycle"));  // not a profile: ignored
        QCOMPARE(profile.count(), 2);
        QCOMPARE(rig.settings.value("guardProfile").toString(), QStringLiteral("bicycle"));

        QSignalSpy selected(&model, &ValdrunModel::selectedNodeIDChanged);
        QVERIFY(model.setProperty("selectedNodeID", 42));
        QVERIFY(model.setProperty("selectedNodeID", 42));
        QVERIFY(model.selectedNodeID() == 42u);
        // An invalid QVariant clears the selection; with 42 set twice that makes three emissions,
        // since the -1 is skipped.
        QVERIFY(model.setProperty("selectedNodeID", QVariant()));
        QVERIFY(!model.selectedNodeID());
        QVERIFY(model.setProperty("selectedNodeID", -1));  // no node number: ignored
        QCOMPARE(selected.count(), 3);

        QSignalSpy recipient(&model, &ValdrunModel::messageRecipientChanged);
        // 4294967295.0 converts to the largest node number; 1.5 is not whole and is skipped, so
        // there is one emission.
        QVERIFY(model.setProperty("messageRecipient", 4294967295.0));
        QVERIFY(model.messageRecipient() == 0xFFFFFFFFu);
        QVERIFY(model.setProperty("messageRecipient", 1.5));
        QCOMPARE(recipient.count(), 1);

        QSignalSpy channel(&model, &ValdrunModel::messageChannelChanged);
        model.setMessageChannel(2);
        model.setMessageChannel(2);
        QCOMPARE(channel.count(), 2);

        QSignalSpy tab(&model, &ValdrunModel::selectedSettingsTabChanged);
        // The tab enum is set through the property system.
        QVERIFY(model.setProperty("selectedSettingsTab", QVariant::fromValue(ValdrunModel::SettingsTab::base)));
        QCOMPARE(model.selectedSettingsTab(), ValdrunModel::SettingsTab::base);
        QCOMPARE(tab.count(), 1);

        QSignalSpy error(&model, &ValdrunModel::errorMessageChanged);
        model.setErrorMessage(QStringLiteral("Boom"));
        QCOMPARE(model.property("errorMessage").toString(), QStringLiteral("Boom"));
        QVERIFY(model.setProperty("errorMessage", QVariant()));
        QVERIFY(!model.errorMessage());
        // Dismissing emits even when no message is shown, so setting, clearing and dismissing make
        // three.
        model.dismissErrorMessage();
        QCOMPARE(error.count(), 3);
    }
};

QTEST_GUILESS_MAIN(ModelStartupTests)
#include "ModelStartupTests.moc"
