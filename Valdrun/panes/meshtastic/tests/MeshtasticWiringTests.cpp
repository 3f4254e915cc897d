// Quick Test checks of the Meshtastic panes' wiring: a menu item, a key or a
// click reaches the model. Each test file gets a harness (`harness`) that
// makes the model, fed with a mesh by a stand-in bridge, and one main window's
// scene over it.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtQuickTest>

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/model/tests/EventLines.h"
#include "Valdrun/model/tests/ModelRig.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/tests/doubles/ChildProcesses.h"
#include "Valdrun/ui/WindowEngine.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/tests/AccessibleNames.h"
#include "Valdrun/windows/tests/QmlWarnings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <chrono>
#include <memory>

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

// The application over a stand-in bridge, made afresh for each test function.
class MeshHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint32 baseNode READ baseNumber CONSTANT)
    Q_PROPERTY(quint32 hikerNode READ hikerNumber CONSTANT)
    Q_PROPERTY(quint32 bikeNode READ bikeNumber CONSTANT)
    Q_PROPERTY(QVariant messageRecipient READ messageRecipient)
    Q_PROPERTY(QVariant guardedNode READ guardedNode)
    Q_PROPERTY(QVariant selectedNode READ selectedNode)
    Q_PROPERTY(QStringList sentTexts READ sentTexts)
    Q_PROPERTY(QString modelError READ modelError)
    Q_PROPERTY(int messageCount READ messageCount)
    Q_PROPERTY(double parkingRadius READ parkingRadius)
    Q_PROPERTY(QVariant movementNode READ movementNode)

public:
    using QObject::QObject;

    static constexpr quint32 baseNode = 0x1234ABCD;
    static constexpr quint32 hikerNode = 0xABCD0002;
    static constexpr quint32 bikeNode = 0xABCD0001;
    static quint32 baseNumber() { return baseNode; }
    static quint32 hikerNumber() { return hikerNode; }
    static quint32 bikeNumber() { return bikeNode; }

    // A new model connected to a mesh of three, and a main window's scene.
    Q_INVOKABLE valdrun::MainWindowScene* meshScene() {
        reset();
        rig_ = std::make_unique<ModelRig>();
        rig_->startConnected();
        rig_->feed({lines::localNode(baseNode), lines::node(lines::meshNode(baseNode, "Base")),
                    lines::node(lines::meshNode(hikerNode, "Hiker <b>Anna</b>", std::nullopt, rig_->clock.now())),
                    lines::node(lines::meshNode(bikeNode, "Bicycle", std::nullopt, rig_->clock.now(), 2u))});
        return makeScene();
    }

    // A new model connected to a radio that has heard no other node yet.
    Q_INVOKABLE valdrun::MainWindowScene* baseOnlyScene() {
        reset();
        rig_ = std::make_unique<ModelRig>();
        rig_->startConnected();
        rig_->feed({lines::localNode(baseNode), lines::node(lines::meshNode(baseNode, "Base"))});
        return makeScene();
    }

    // A new model that lists one USB port and is not connected, and a main
    // window's scene; the port leads to a stand-in bridge.
    Q_INVOKABLE valdrun::MainWindowScene* portsScene() {
        reset();
        rig_ = std::make_unique<ModelRig>();
        rig_->useEventBridge();
        rig_->plugPort(QStringLiteral("ttyUSB0"));
        auto& model = rig_->start();
        if (!QTest::qWaitFor([&] { return model.connectionState() != QStringLiteral("Connecting…"); }, 10000)) {
            return nullptr;
        }
        return makeScene();
    }

    // Another USB serial device appears in the port folder (found at the next scan).
    Q_INVOKABLE void plugPort(const QString& name) { rig_->plugPort(name); }

    // The mesh reports a node by these names, heard now through one hop.
    Q_INVOKABLE void reportNode(quint32 number, const QString& longName, const QString& shortName = {}) {
        auto node = lines::meshNode(number, longName.toStdString(), std::nullopt, rig_->clock.now(), 1u);
        node.setShortName(shortName.toStdString());
        rig_->feed({lines::node(node)});
    }

    // The connected radio reports its mesh.
    Q_INVOKABLE void reportMesh() {
        rig_->feed({lines::localNode(baseNode), lines::node(lines::meshNode(baseNode, "Base")),
                    lines::node(lines::meshNode(hikerNode, "Hiker <b>Anna</b>", std::nullopt, rig_->clock.now()))});
    }

    // The hiker reports two positions of the last hour.
    Q_INVOKABLE void hikerMoves() {
        const auto now = rig_->clock.now();
        const auto at = [&](double latitude, std::chrono::minutes ago) {
            return core::MeshPosition(jsonwire::Uuid::random(), hikerNode, latitude, 13.405, std::nullopt, now - ago);
        };
        rig_->feed({lines::node(lines::meshNode(hikerNode, "Hiker <b>Anna</b>", at(52.52, std::chrono::minutes(30)), now)),
                    lines::node(lines::meshNode(hikerNode, "Hiker <b>Anna</b>", at(52.53, std::chrono::minutes(5)), now))});
    }

    // Ends the model and its bridge; the rig checks that with the test's
    // verification, so this runs while a test function does.
    Q_INVOKABLE void reset() {
        scene_.reset();
        app_.reset();
        rig_.reset();
    }

    // A message from the hiker to everyone arrives.
    Q_INVOKABLE void receive(const QString& text) {
        rig_->feed({lines::message(core::MeshMessage(jsonwire::Uuid::random(), ++packet_, hikerNode,
                                                     core::broadcastNodeNumber, 0, text.toStdString(),
                                                     rig_->clock.now(), false))});
    }

    // The radio reports channels 0 and 1 without names, as it does by default.
    Q_INVOKABLE void reportUnnamedChannels() {
        rig_->feed({lines::channel(0, std::string()), lines::channel(1, std::string())});
    }

    // What a screen reader is told of an item, and the controls under
    // `root` whose names are missing or read "&&" (through Qt's
    // accessibility interfaces).
    Q_INVOKABLE QString accessibleName(QObject* item) const { return testing::accessibleName(item); }
    Q_INVOKABLE QStringList badlyNamedControls(QObject* root) const { return testing::badlyNamedControls(root); }

    Q_INVOKABLE void guard(quint32 number) { rig_->model().setGuarded(number); }
    // Disconnects as the user does, and returns once the bridge has ended:
    // the model lets it go over the next event loop turns, and until then
    // the stand-in bridge still takes a message.
    Q_INVOKABLE void disconnectRadio() {
        rig_->model().disconnect();
        QTRY_VERIFY2_WITH_TIMEOUT(runningChildren().isEmpty(), runningChildrenText().constData(), 10000);
    }

    double parkingRadius() const { return rig_->model().parkingRadius(); }
    QVariant movementNode() const { return scene_ ? optional(scene_->state().map().movementNodeID()) : QVariant(); }
    QVariant messageRecipient() const { return optional(rig_->model().messageRecipient()); }
    QVariant guardedNode() const { return optional(rig_->model().guardedNodeID()); }
    QVariant selectedNode() const { return optional(rig_->model().selectedNodeID()); }
    int messageCount() const { return static_cast<int>(rig_->model().messages().size()); }
    QString modelError() const { return rig_->model().errorMessage().value_or(QString()); }
    // The texts of the messages the bridge was asked to send.
    QStringList sentTexts() const {
        QStringList texts;
        for (const auto& line : rig_->requestLog()) {
            const auto request = QJsonDocument::fromJson(line.toUtf8()).object();
            if (request.value("command").toString() == QStringLiteral("sendText")) {
                texts << request.value("text").toString();
            }
        }
        return texts;
    }

private:
    valdrun::MainWindowScene* makeScene() {
        app_ = std::make_unique<AppScenes>(rig_->model(), rig_->settings, rig_->clock);
        scene_ = std::make_unique<MainWindowScene>(*app_, rig_->model(), rig_->settings, app_->clock());
        // Handed to QML, which would otherwise take it as its own to collect.
        QQmlEngine::setObjectOwnership(scene_.get(), QQmlEngine::CppOwnership);
        return scene_.get();
    }

    static QVariant optional(std::optional<std::uint32_t> value) { return value ? QVariant(*value) : QVariant(); }

    // The scene goes before the application it belongs to, both before the model.
    std::unique_ptr<ModelRig> rig_;
    std::unique_ptr<AppScenes> app_;
    std::unique_ptr<MainWindowScene> scene_;
    std::uint32_t packet_ = 0;
};

class MeshWiringSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        prepareWindowEngine(*engine);
        failOnQmlWarnings(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), new MeshHarness(engine));
    }
};

VALDRUN_QUICK_TEST_MAIN(MeshtasticWiringTests, MeshWiringSetup)
#include "MeshtasticWiringTests.moc"
