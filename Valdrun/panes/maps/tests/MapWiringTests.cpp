// Quick Test checks of the maps' wiring: pressing a node's marker selects the
// node, the mesh map's first fit reaches the map and the region it settles on
// is saved, the notice follows the positions, the Bluetooth last-seen map
// starts at its place, and both maps' skies follow the theme. Each test file
// gets a harness (`harness`) over the model that a stand-in bridge feeds.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtQuickTest>

#include <QGuiApplication>
#include <QPalette>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/map/TileLoader.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/maps/BluetoothLastSeenCamera.h"
#include "Valdrun/panes/maps/tests/MapRig.h"
#include "Valdrun/ui/WindowEngine.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/tests/QmlWarnings.h"
#include "Valdrun/windows/tests/Screenshot.h"

#include <memory>

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

class MapHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint32 bikeNode READ bikeNumber CONSTANT)
    Q_PROPERTY(quint32 hikerNode READ hikerNumber CONSTANT)
    Q_PROPERTY(QVariant selectedNode READ selectedNode)
    Q_PROPERTY(bool hasSavedRegion READ hasSavedRegion)
    Q_PROPERTY(double savedLatitude READ savedLatitude)
    Q_PROPERTY(double savedLongitude READ savedLongitude)
    Q_PROPERTY(double savedLatitudeDelta READ savedLatitudeDelta)
    Q_PROPERTY(double savedLongitudeDelta READ savedLongitudeDelta)

public:
    using QObject::QObject;

    static constexpr quint32 bikeNode = 0xABCD0001;
    static constexpr quint32 hikerNode = 0xABCD0002;
    static quint32 bikeNumber() { return bikeNode; }
    static quint32 hikerNumber() { return hikerNode; }

    // A new model and a main window's scene; with `positioned`, the bicycle
    // and the hiker have reported positions 0.01° apart.
    Q_INVOKABLE valdrun::MainWindowScene* meshScene(bool positioned) {
        reset();
        maps_ = std::make_unique<MapRig>();
        if (positioned) {
            reportPosition(bikeNode, 52.50, 13.40);
            reportPosition(hikerNode, 52.51, 13.41);
        }
        scene_ = &maps_->openScene();
        scene_->state().windowShown();
        return scene_;
    }

    // The application's tiles (from an empty local folder).
    Q_INVOKABLE QObject* tiles() {
        if (!maps_) maps_ = std::make_unique<MapRig>();
        return maps_->app().tiles();
    }

    // The region a last-seen map starts at, around a place.
    Q_INVOKABLE static valdrun::map::MapRegion regionAround(double latitude, double longitude) {
        return BluetoothLastSeenCamera::initialRegion(latitude, longitude);
    }

    // A region saved as an earlier window left it.
    Q_INVOKABLE void saveRegion(double latitude, double longitude, double latitudeDelta, double longitudeDelta) {
        scene_->state().map().saveMapRegion(latitude, longitude, latitudeDelta, longitudeDelta);
    }

    Q_INVOKABLE void reportPosition(quint32 number, double latitude, double longitude) {
        maps_->report(number, number == bikeNode ? "Bicycle" : "Hiker", "",
                      positionOf(number, latitude, longitude, maps_->now()));
    }

    // Guards the node (as a bicycle) and marks its position, as "Mark
    // Current Position" does.
    Q_INVOKABLE void guardAndMark(quint32 number) {
        ValdrunModel& model = maps_->model();
        model.setGuardProfile(core::GuardProfile::bicycle);
        model.setGuarded(number);
        model.markGuardedPosition();
    }

    // The application's palette as a light or a dark desktop sets it, which
    // the theme follows; the test's own palette comes back with reset().
    Q_INVOKABLE void useDarkPalette(bool dark) {
        QGuiApplication::setPalette(dark ? darkPalette() : QPalette(QColor(0xef, 0xef, 0xef)));
    }

    // Ends the model and its bridge; the rig checks that with the test's
    // verification, so this runs while a test function does.
    Q_INVOKABLE void reset() {
        scene_ = nullptr;
        maps_.reset();
        QGuiApplication::setPalette(palette_);
    }

    QVariant selectedNode() const {
        const auto selected = maps_->model().selectedNodeID();
        return selected ? QVariant(*selected) : QVariant();
    }
    bool hasSavedRegion() const { return scene_->state().map().hasSavedMapRegion(); }
    double savedLatitude() const { return scene_->state().map().savedMapLatitude(); }
    double savedLongitude() const { return scene_->state().map().savedMapLongitude(); }
    double savedLatitudeDelta() const { return scene_->state().map().savedMapLatitudeDelta(); }
    double savedLongitudeDelta() const { return scene_->state().map().savedMapLongitudeDelta(); }

private:
    const QPalette palette_ = QGuiApplication::palette();
    std::unique_ptr<MapRig> maps_;
    MainWindowScene* scene_ = nullptr;  // the rig's
};

class MapWiringSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        prepareWindowEngine(*engine);
        failOnQmlWarnings(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), new MapHarness(engine));
    }
};

VALDRUN_QUICK_TEST_MAIN(MapWiringTests, MapWiringSetup)
#include "MapWiringTests.moc"
