// The map rendered from fixture tiles in a local folder (offscreen with the
// software scene graph, and again on OpenGL): tiles in their places, parents
// standing in for missing children, the graticule without tiles, overlays in
// order and within the map, annotations, and the camera-change-ended signal
// once per movement. Any warning, a scene graph's among them, fails the test.
#include "Valdrun/map/BandedPainting.h"
#include "Valdrun/map/MapSurface.h"
#include "Valdrun/map/SoftwarePainterNode.h"
#include "Valdrun/map/TileGrid.h"
#include "Valdrun/map/TileLoader.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

Q_IMPORT_QML_PLUGIN(Valdrun_MapPlugin)

using namespace valdrun::map;

namespace {

// Each fixture tile is one colour that tells its level, column and row.
QColor tileColor(int z, int x, int y) { return QColor(40 + z * 50, 20 + x * 30, 20 + y * 30); }

void writeTiles(const QString& folder, int lowestZoom, int highestZoom) {
    for (int z = lowestZoom; z <= highestZoom; ++z) {
        for (int x = 0; x < (1 << z); ++x) {
            QDir().mkpath(QStringLiteral("%1/%2/%3").arg(folder).arg(z).arg(x));
            for (int y = 0; y < (1 << z); ++y) {
                QImage tile(256, 256, QImage::Format_RGB32);
                tile.fill(tileColor(z, x, y));
                QVERIFY(tile.save(QStringLiteral("%1/%2/%3/%4.png").arg(folder).arg(z).arg(x).arg(y)));
            }
        }
    }
}

// A map view of 512 × 512 over the world's centre at level 2 (world 1024 px).
const GeoRegion levelTwo{{0, 0}, 10, 180};

// `Swatch` in the test scenes: a painted square of one colour, as annotations draw.
class Swatch : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY colorChanged)

public:
    void paint(QPainter* painter) override { painter->fillRect(QRectF(0, 0, width(), height()), color_); }

signals:
    void colorChanged();

private:
    QColor color_;
};

}  // namespace

class MapViewTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void tilesAreDrawnInTheirPlaces();
    void parentTilesStandInForMissingChildren();
    void tilesMeetWithoutAGapWhileTheMapMoves();
    void withoutTilesTheBackgroundShowsAGraticule();
    void graticuleLinesRunUnbrokenTiltedAndTurned_data();
    void graticuleLinesRunUnbrokenTiltedAndTurned();
    void overlaysAreDrawnInDeclarationOrder();
    void overlaysWithNothingToDrawLeaveTheMapAsItWas_data();
    void overlaysWithNothingToDrawLeaveTheMapAsItWas();
    void overlaysJustBeyondTheMapsEdgeDrawNothingBesideIt();
    void annotationsFollowTheirCoordinates();
    void titlesOfAnnotationsAtOnePlaceStayReadable();
    void anAnnotationShownForTheFirstTimeIsDrawn();
    void aRegionSetBeforeTheViewHasASizeIsShownOnceItHasOne();
    void cameraChangeEndsOncePerProgrammaticSet();
    void cameraChangeEndsOncePerAnimation();
    void cameraChangeEndsOncePerDragAndWheelBurst();
    void pinchesZoomAndTurnAboutTheirCentre();
    void controlsZoomAndTurnBackNorth();
    void dragsThatStartOnAnAnnotationPanTheMap();
    void dragsAndTwoFingersTiltTheMapAndTheCompassLevelsIt();
    void aTiltedMapDrawsTheGroundInPerspective();
    void aTallTiltedMapShowsTheSkyAboveTheHorizon();
    void markersAreTappedWhereATiltedMapShowsThem();
    void aTapIsTheAnnotationsDrawnWhereItLands_data();
    void aTapIsTheAnnotationsDrawnWhereItLands();
    void aShapeBackAtTheCameraItWasPaintedForIsDrawnAsPainted_data();
    void aShapeBackAtTheCameraItWasPaintedForIsDrawnAsPainted();
    void paintingInBandsPaintsWhatOnePainterPaints();
    void aTranslucentLineIsLaidOnWithItsOpacityOnce_data();
    void aTranslucentLineIsLaidOnWithItsOpacityOnce();
    void aFitShowsItsRegionFlat();
    void aMapMovedWithinItsWindowDrawsItsTilesWhereItIs();

private:
    // Shows `qml` (the body of a MapView) with tiles from `tileFolder`.
    void show(const QString& tileFolder, const QByteArray& content = {}, int maximumZoom = 3);
    // Shows the scene `qml`, whose root is the map or holds it as "map";
    // `beforeShown` gets the map before the window is shown.
    void showScene(const QByteArray& qml, const std::function<void(MapSurface&)>& beforeShown = {});
    QImage grab() { return view_->grabWindow(); }

    QTemporaryDir folder_;
    std::unique_ptr<QQuickView> view_;
    MapSurface* map_ = nullptr;
};

void MapViewTests::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName("ValdrunTests");
    QCoreApplication::setApplicationName("MapViewTests");
    QVERIFY(folder_.isValid());
    writeTiles(folder_.filePath("all"), 0, 3);
    writeTiles(folder_.filePath("upToOne"), 0, 1);
    QDir().mkpath(folder_.filePath("none"));
    qmlRegisterType<Swatch>("MapTestItems", 1, 0, "Swatch");
}

void MapViewTests::init() {
    // Warnings of the scene graph come from its render thread too ("No
    // QSGTexture provided … This is wrong."); each is a fault of the map.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void MapViewTests::show(const QString& tileFolder, const QByteArray& content, int maximumZoom) {
    {
        QSettings settings;
        settings.setValue("tiles.urlTemplate",
                          QUrl::fromLocalFile(folder_.filePath(tileFolder)).toString() + "/{z}/{x}/{y}.png");
        settings.setValue("tiles.maximumZoom", maximumZoom);
        settings.setValue("tiles.attribution", "Fixture tiles");
    }
    showScene("MapView { width: 512; height: 512\n" + content + "\n}");
    QCOMPARE(map_->tiles()->attribution(), "Fixture tiles");
}

void MapViewTests::showScene(const QByteArray& qml, const std::function<void(MapSurface&)>& beforeShown) {
    view_ = std::make_unique<QQuickView>();
    view_->engine()->addImportPath("qrc:/qt/qml");
    QQmlComponent component(view_->engine());
    component.setData("import QtQuick\nimport Valdrun.Map\nimport MapTestItems\n" + qml, QUrl("qrc:/MapViewTestScene.qml"));
    QObject* root = component.create();
    QVERIFY2(root, qPrintable(component.errorString()));
    map_ = qobject_cast<MapSurface*>(root);
    if (!map_) map_ = root->findChild<MapSurface*>("map");
    QVERIFY(map_);
    if (beforeShown) beforeShown(*map_);
    view_->setContent(QUrl(), &component, root);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
}

void MapViewTests::tilesAreDrawnInTheirPlaces() {
    show("all");
    map_->setRegion(levelTwo, false);
    QCOMPARE(map_->zoomLevel(), 2.0);
    // The view shows world pixels 256…768 of 1024: tiles 1 and 2 both ways.
    const struct {
        QPoint pixel;
        QColor color;
    } expected[] = {
        {{128, 128}, tileColor(2, 1, 1)}, {{384, 128}, tileColor(2, 2, 1)},
        {{128, 384}, tileColor(2, 1, 2)}, {{384, 384}, tileColor(2, 2, 2)},
        {{250, 250}, tileColor(2, 1, 1)}, {{260, 260}, tileColor(2, 2, 2)},
    };
    for (const auto& e : expected) QTRY_COMPARE(grab().pixelColor(e.pixel), e.color);

    // Panned by half a tile to the left, the next column comes in.
    map_->setRegion(GeoRegion{{0, 45}, 10, 180}, false);
    QTRY_COMPARE(grab().pixelColor(384, 128), tileColor(2, 3, 1));
    QCOMPARE(grab().pixelColor(128, 128), tileColor(2, 2, 1));
}

void MapViewTests::parentTilesStandInForMissingChildren() {
    // Level 2 is asked for but missing: the level-1 tiles are drawn twice as large.
    show("upToOne");
    map_->setRegion(GeoRegion{{0, 0}, 10, 360}, false);
    QCOMPARE(map_->zoomLevel(), 1.0);
    QTRY_COMPARE(grab().pixelColor(128, 128), tileColor(1, 0, 0));
    QTRY_COMPARE(grab().pixelColor(384, 384), tileColor(1, 1, 1));
    QTRY_COMPARE(grab().pixelColor(384, 128), tileColor(1, 1, 0));
    QTRY_COMPARE(grab().pixelColor(128, 384), tileColor(1, 0, 1));
    map_->setRegion(levelTwo, false);
    QTRY_COMPARE(grab().pixelColor(128, 128), tileColor(1, 0, 0));
    QCOMPARE(grab().pixelColor(384, 128), tileColor(1, 1, 0));
    QCOMPARE(grab().pixelColor(128, 384), tileColor(1, 0, 1));
    QCOMPARE(grab().pixelColor(384, 384), tileColor(1, 1, 1));
    QTRY_COMPARE(map_->tiles()->requestsInFlight(), 0);
}

void MapViewTests::tilesMeetWithoutAGapWhileTheMapMoves() {
    // While a movement lasts the tiles are drawn unsmoothed, between whole
    // levels on fractions of a pixel: no line of background may show between
    // them. Many frames, for a gap shows at a few zooms and places only.
    show("all");
    std::vector<GeoRegion> regions;
    for (int i = 0; i < 200; ++i) {
        const double span = 180 / (1 + (i % 37 + 1) / 40.0);
        regions.push_back({{(i % 7) * 0.37, (i % 11) * 0.53}, span / 18, span});
    }
    // Shown once first, so that their tiles are loaded.
    for (const GeoRegion& region : regions) {
        map_->setRegion(region, false);
        grab();
        QTRY_COMPARE(map_->tiles()->requestsInFlight(), 0);
    }
    const QRgb background = qRgb(0xec, 0xe8, 0xe0);
    for (const GeoRegion& region : regions) {
        map_->setRegion(region, false);
        QVERIFY(map_->isMoving());
        const QImage frame = grab().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < frame.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            const auto* gap = std::find(row, row + frame.width(), background);
            QVERIFY2(gap == row + frame.width(),
                     qPrintable(QStringLiteral("background at %1, %2 at zoom %3")
                                    .arg(gap - row)
                                    .arg(y)
                                    .arg(map_->zoomLevel())));
        }
        QCoreApplication::processEvents();
    }
}

void MapViewTests::withoutTilesTheBackgroundShowsAGraticule() {
    show("none");
    map_->setRegion(GeoRegion{{47.37, 8.54}, 0.05, 0.05}, false);
    QTRY_COMPARE(map_->tiles()->requestsInFlight(), 0);
    const QImage image = grab();
    // Along a row: the plain background, crossed by a few meridians.
    std::map<QRgb, int> colors;
    for (int x = 0; x < 512; ++x) ++colors[image.pixel(x, 5)];
    QCOMPARE(colors.size(), 2u);
    const int lines = std::min(colors.begin()->second, colors.rbegin()->second);
    QVERIFY2(lines >= 2 && lines < 12, qPrintable(QString::number(lines)));
    QVERIFY(!map_->scaleBarText().isEmpty());
}

void MapViewTests::graticuleLinesRunUnbrokenTiltedAndTurned_data() {
    QTest::addColumn<double>("tilt");
    QTest::addColumn<double>("bearing");
    QTest::newRow("turned") << 0.0 << 30.0;
    QTest::newRow("tilted") << 60.0 << 0.0;
    QTest::newRow("tilted and turned") << 60.0 << 30.0;
    QTest::newRow("tilted a little, turned back") << 30.0 << 200.0;
}

// Along the meridian and the parallel through the view's centre, each pixel
// of the way is covered by the line, within a pixel of where the camera
// puts it: no dashes.
void MapViewTests::graticuleLinesRunUnbrokenTiltedAndTurned() {
    QFETCH(double, tilt);
    QFETCH(double, bearing);
    show("none");
    // Whole degrees: lines of every step cross at the centre.
    const GeoCoordinate crossing{47, 8};
    map_->setRegion(GeoRegion{crossing, 0.05, 0.05}, false);
    const QPointF centre(256, 256);
    // Fingers turning anticlockwise turn north to the right.
    map_->beginPinch(1, 0, centre);
    map_->updatePinch(1, -bearing, centre);
    map_->endPinch();
    map_->setTilt(tilt);
    QCOMPARE(map_->bearing(), bearing);
    QTRY_VERIFY(!map_->isMoving());
    QTRY_COMPARE(map_->tiles()->requestsInFlight(), 0);
    const QImage image = grab();
    std::map<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++colours[image.pixel(x, y)];
    const QColor background(std::ranges::max_element(colours, {}, [](const auto& entry) { return entry.second; })->first);
    // How much darker than the background the darkest pixel is whose
    // centre lies within a pixel of a point.
    const auto darknessNear = [&](const QPointF& p) {
        int darkest = 0;
        for (int y = int(std::floor(p.y())) - 1; y <= int(std::floor(p.y())) + 1; ++y) {
            for (int x = int(std::floor(p.x())) - 1; x <= int(std::floor(p.x())) + 1; ++x) {
                if (QLineF(p, QPointF(x + 0.5, y + 0.5)).length() > 1) continue;
                const QColor c = image.pixelColor(x, y);
                darkest = std::max(darkest, background.red() + background.green() + background.blue() - c.red() -
                                                c.green() - c.blue());
            }
        }
        return darkest;
    };

    const WorldPoint at = WebMercator::project(crossing);
    for (const bool meridian : {true, false}) {
        // The line on screen, through the centre, walked in half pixels
        // within 200 px of it (clear of the controls in the corners).
        const ScreenPoint a = map_->camera().toScreen(at);
        const ScreenPoint b = map_->camera().toScreen({at.x + (meridian ? 0 : 1e-4), at.y + (meridian ? 1e-4 : 0)});
        const QPointF along = QPointF(b.x - a.x, b.y - a.y) / std::hypot(b.x - a.x, b.y - a.y);
        std::vector<int> darkness;
        for (double t = -200; t <= 200; t += 0.5) darkness.push_back(darknessNear(QPointF(a.x, a.y) + t * along));
        const int line = *std::ranges::max_element(darkness);
        QVERIFY2(line > 30, qPrintable(QString::number(line)));
        const auto gap = std::ranges::find_if(darkness, [&](int d) { return 3 * d < line; });
        QVERIFY2(gap == darkness.end(), qPrintable(QString("%1: a gap %2 px from the centre")
                                                       .arg(meridian ? "meridian" : "parallel")
                                                       .arg(-200 + 0.5 * double(gap - darkness.begin()))));
    }
}

void MapViewTests::overlaysAreDrawnInDeclarationOrder() {
    show("none", R"(
        MapCircle { latitude: 0; longitude: 0; radius: 20000; color: "red"; strokeColor: "black"; lineWidth: 2 }
        MapPolyline { objectName: "line"; strokeColor: "blue"; lineWidth: 6 }
        MapAnnotation { latitude: 0; longitude: 0.25; Swatch { width: 10; height: 10; color: "lime" } }
    )");
    map_->setRegion(GeoRegion{{0, 0}, 1, 1}, false);
    auto* line = map_->findChild<QQuickItem*>("line");
    QVERIFY(line);
    line->setProperty("path", QVariant::fromValue(MapPath({{0, -0.4}, {0, 0.6}})));

    const double radius = map_->camera().pixelsForMeters(20000, 0);
    QVERIFY(radius > 50 && radius < 250);
    // Above the line inside the circle: the fill (once painted for the
    // camera, which a zoom waits for); beyond the radius: none.
    QTRY_COMPARE(grab().pixelColor(256, int(256 - radius / 2)), QColor("red"));
    const QImage image = grab();
    QVERIFY(image.pixelColor(256, int(256 - radius - 6)) != QColor("red"));
    // The line over the circle, the annotation over the line.
    QCOMPARE(image.pixelColor(256, 256), QColor("blue"));
    const QPointF pin = *map_->itemPosition({0, 0.25});
    QCOMPARE(image.pixelColor(pin.toPoint()), QColor("lime"));

    // Zoomed in, the circle grows by the metres it covers.
    map_->setRegion(GeoRegion{{0, 0}, 0.5, 0.5}, false);
    const double larger = map_->camera().pixelsForMeters(20000, 0);
    QVERIFY(larger > radius * 1.5);
    QTRY_COMPARE(grab().pixelColor(256, int(256 - (larger + radius) / 2)), QColor("red"));
}

namespace {

enum class NothingToDraw { zeroRadius, pathCleared, farOutsideAfterAZoom, hiddenAndMoved, startFarFromTheOrigin };

// Counts the pixels of `image` that are `color`.
int pixelsOf(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == color;
    return count;
}

}  // namespace

Q_DECLARE_METATYPE(NothingToDraw)

void MapViewTests::overlaysWithNothingToDrawLeaveTheMapAsItWas_data() {
    QTest::addColumn<NothingToDraw>("situation");
    QTest::newRow("a radius of 0") << NothingToDraw::zeroRadius;
    QTest::newRow("a path cleared") << NothingToDraw::pathCleared;
    QTest::newRow("far outside the view after a zoom") << NothingToDraw::farOutsideAfterAZoom;
    QTest::newRow("hidden, then moved") << NothingToDraw::hiddenAndMoved;
    QTest::newRow("a start far from (0, 0)") << NothingToDraw::startFarFromTheOrigin;
}

// A shape with nothing to draw has no picture: the map draws on without it,
// on a GPU too, and draws the shape again once there is something to draw.
void MapViewTests::overlaysWithNothingToDrawLeaveTheMapAsItWas() {
    QFETCH(NothingToDraw, situation);
    const GeoCoordinate place{52.52, 13.405};
    const GeoRegion around{place, 0.05, 0.05};
    const QByteArray shapes = QByteArrayLiteral(R"(
        MapCircle { objectName: "circle"; latitude: 52.52; longitude: 13.405; radius: 800; color: "red" }
        MapPolyline { objectName: "line"; strokeColor: "blue"; lineWidth: 6 }
    )");
    if (situation == NothingToDraw::startFarFromTheOrigin) {
        // As the mesh map starts with the region it saved: set before the
        // view has a size, the shapes placed for the camera at (0, 0) first.
        showScene("MapView {\n" + shapes + "\n}", [&](MapSurface& map) {
            map.setRegion(around, false);
            auto* line = map.findChild<QQuickItem*>("line");
            line->setProperty("path", QVariant::fromValue(MapPath({{52.50, 13.38}, {52.54, 13.43}})));
            view_->resize(512, 512);
            view_->setResizeMode(QQuickView::SizeRootObjectToView);
        });
        QTRY_VERIFY(pixelsOf(grab(), QColor("red")) > 1000);
        QTRY_VERIFY(pixelsOf(grab(), QColor("blue")) > 100);
        return;
    }

    show("none", shapes);
    map_->setRegion(around, false);
    auto* circle = map_->findChild<QQuickItem*>("circle");
    auto* line = map_->findChild<QQuickItem*>("line");
    QVERIFY(circle && line);
    line->setProperty("path", QVariant::fromValue(MapPath({{52.50, 13.38}, {52.54, 13.43}})));
    QTRY_VERIFY(pixelsOf(grab(), QColor("red")) > 1000);
    QTRY_VERIFY(pixelsOf(grab(), QColor("blue")) > 100);

    const auto drawnAgain = [&] {
        QTRY_VERIFY(pixelsOf(grab(), QColor("red")) > 1000);
        QTRY_VERIFY(pixelsOf(grab(), QColor("blue")) > 100);
    };
    switch (situation) {
    case NothingToDraw::zeroRadius:
        circle->setProperty("radius", 0.0);
        QTRY_COMPARE(pixelsOf(grab(), QColor("red")), 0);
        circle->setProperty("radius", 800.0);
        drawnAgain();
        break;
    case NothingToDraw::pathCleared:
        line->setProperty("path", QVariant::fromValue(MapPath()));
        QTRY_COMPARE(pixelsOf(grab(), QColor("blue")), 0);
        line->setProperty("path", QVariant::fromValue(MapPath({{52.50, 13.38}, {52.54, 13.43}})));
        drawnAgain();
        break;
    case NothingToDraw::farOutsideAfterAZoom:
        map_->setRegion(GeoRegion{{52.52, 14.5}, 0.01, 0.01}, true);
        QTRY_VERIFY(!map_->isMoving());
        QTRY_COMPARE(pixelsOf(grab(), QColor("red")) + pixelsOf(grab(), QColor("blue")), 0);
        map_->setRegion(around, false);
        drawnAgain();
        break;
    case NothingToDraw::hiddenAndMoved:
        circle->setVisible(false);
        line->setVisible(false);
        QTRY_COMPARE(pixelsOf(grab(), QColor("red")) + pixelsOf(grab(), QColor("blue")), 0);
        circle->setProperty("latitude", 52.53);
        line->setProperty("path", QVariant::fromValue(MapPath({{52.51, 13.38}, {52.55, 13.43}})));
        map_->setRegion(GeoRegion{{52.53, 13.405}, 0.05, 0.05}, false);
        QTRY_COMPARE(pixelsOf(grab(), QColor("red")) + pixelsOf(grab(), QColor("blue")), 0);
        circle->setVisible(true);
        line->setVisible(true);
        drawnAgain();
        break;
    case NothingToDraw::startFarFromTheOrigin:
        break;
    }
}

// The map clips what it draws: a shape painted a little beyond its edge (its
// picture reaches past the view, for pans) draws nothing on the item beside it.
void MapViewTests::overlaysJustBeyondTheMapsEdgeDrawNothingBesideIt() {
    showScene("Rectangle { width: 800; height: 512; color: 'white'\n"
              "MapView { objectName: 'map'; x: 288; width: 512; height: 512\n"
              "  MapCircle { objectName: 'circle'; radius: 20000; color: 'red' } } }");
    map_->setRegion(GeoRegion{{0, 0}, 1, 1}, false);
    const double radius = map_->camera().pixelsForMeters(20000, 0);
    QVERIFY(radius > 50 && radius < 150);
    auto* circle = map_->findChild<QQuickItem*>("circle");
    const auto centreAt = [&](double x) {
        const GeoCoordinate at = WebMercator::unproject(map_->camera().toWorld({x, 256}));
        circle->setProperty("latitude", at.latitude);
        circle->setProperty("longitude", at.longitude);
    };
    // Across the map's left edge: drawn within the map only.
    centreAt(20);
    QTRY_VERIFY(pixelsOf(grab().copy(288, 0, 512, 512), QColor("red")) > 1000);
    QCOMPARE(pixelsOf(grab().copy(0, 0, 288, 512), QColor("red")), 0);
    // Wholly beyond the edge, though within what its picture covers for
    // pans: drawn nowhere.
    centreAt(-radius - 30);
    QTRY_COMPARE(pixelsOf(grab(), QColor("red")), 0);
}

void MapViewTests::annotationsFollowTheirCoordinates() {
    show("none", R"(
        MapAnnotation { objectName: "good"; latitude: 0.1; longitude: 0.2; title: "Good"
                        Swatch { width: 20; height: 20; color: "lime" } }
        MapAnnotation { objectName: "bad"; latitude: 0; longitude: 214; title: "Bad"
                        Swatch { width: 20; height: 20; color: "lime" } }
    )");
    map_->setRegion(GeoRegion{{0, 0}, 1, 1}, false);
    auto* good = map_->findChild<QQuickItem*>("good");
    auto* bad = map_->findChild<QQuickItem*>("bad");
    QVERIFY(good && bad);
    QTRY_VERIFY(good->property("placed").toBool());
    QTRY_COMPARE(good->position(), *map_->itemPosition({0.1, 0.2}));
    QVERIFY(!bad->property("placed").toBool());
    QCOMPARE(grab().pixelColor(map_->itemPosition({0.1, 0.2})->toPoint()), QColor("lime"));

    map_->setRegion(GeoRegion{{0.1, 0.2}, 1, 1}, false);
    QTRY_COMPARE(good->position(), QPointF(256, 256));
    // Far outside the view it is not drawn, back in view it is.
    map_->setRegion(GeoRegion{{0.1, 10}, 1, 1}, false);
    QTRY_VERIFY(!good->property("placed").toBool());
    map_->setRegion(GeoRegion{{0.1, 0.5}, 1, 1}, false);
    QTRY_VERIFY(good->property("placed").toBool());
    good->setProperty("longitude", 400.0);
    QTRY_VERIFY(!good->property("placed").toBool());
}

void MapViewTests::titlesOfAnnotationsAtOnePlaceStayReadable() {
    // A marked position and the marker of the node just marked, at one place.
    show("none", R"(
        MapAnnotation { objectName: "marked"; latitude: 0.1; longitude: 0.2; title: "Marked position"
                        Swatch { width: 30; height: 30; color: "lime" } }
        MapAnnotation { objectName: "node"; latitude: 0.1; longitude: 0.2; title: "Bicycle"
                        Swatch { width: 38; height: 38; color: "orange" } }
    )");
    map_->setRegion(GeoRegion{{0, 0}, 1, 1}, false);
    auto* marked = map_->findChild<QQuickItem*>("marked");
    auto* node = map_->findChild<QQuickItem*>("node");
    QVERIFY(marked && node);
    // Placed for the settled camera.
    const QPointF at = *map_->itemPosition({0.1, 0.2});
    QTRY_COMPARE(node->position(), at);
    QCOMPARE(marked->position(), at);
    const QRectF markedTitle = marked->mapRectToItem(map_, marked->property("titleRect").toRectF());
    const QRectF nodeTitle = node->mapRectToItem(map_, node->property("titleRect").toRectF());
    QVERIFY(!markedTitle.isEmpty() && !nodeTitle.isEmpty());
    QVERIFY2(!markedTitle.intersects(nodeTitle), qPrintable(QString("%1,%2 %3x%4 and %5,%6 %7x%8")
                                                                .arg(markedTitle.x()).arg(markedTitle.y())
                                                                .arg(markedTitle.width()).arg(markedTitle.height())
                                                                .arg(nodeTitle.x()).arg(nodeTitle.y())
                                                                .arg(nodeTitle.width()).arg(nodeTitle.height())));

    // Both titles are drawn, each in its own rows below the bodies: the dark
    // text makes two bands of rows.
    const QImage image = grab();
    const auto isText = [](QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; };
    const auto rowHasText = [&](int y) {
        for (int x = int(at.x()) - 60; x <= int(at.x()) + 60; ++x)
            if (isText(image.pixelColor(x, y))) return true;
        return false;
    };
    int bands = 0;
    bool inBand = false;
    for (int y = int(at.y()) + 19; y < int(at.y()) + 80; ++y) {
        const bool text = rowHasText(y);
        if (text && !inBand) ++bands;
        inBand = text;
    }
    QCOMPARE(bands, 2);
    for (const QRectF& title : {markedTitle, nodeTitle}) {
        bool drawn = false;
        for (int y = int(title.top()); y < int(title.bottom()) && !drawn; ++y) drawn = rowHasText(y);
        QVERIFY(drawn);
    }
}

// As the marked position appears once a position is marked: an annotation
// hidden from the start, its title set while hidden, is drawn with its
// content and title as soon as it is shown.
void MapViewTests::anAnnotationShownForTheFirstTimeIsDrawn() {
    show("none", R"(
        MapAnnotation { objectName: "marked"; visible: false; latitude: 0.1; longitude: 0.2
                        Swatch { width: 30; height: 30; color: "lime" } }
    )");
    map_->setRegion(GeoRegion{{0, 0}, 1, 1}, false);
    auto* marked = map_->findChild<QQuickItem*>("marked");
    QVERIFY(marked);
    const QPoint at = map_->itemPosition({0.1, 0.2})->toPoint();
    QTRY_VERIFY(!map_->isMoving());
    QCOMPARE(pixelsOf(grab(), QColor("lime")), 0);
    marked->setProperty("title", "Marked position");

    marked->setVisible(true);
    QTRY_COMPARE(grab().pixelColor(at), QColor("lime"));
    // The title, dark text, below the content.
    const auto darkPixelsBelow = [&] {
        const QImage image = grab();
        int dark = 0;
        for (int y = at.y() + 16; y < at.y() + 34; ++y)
            for (int x = at.x() - 50; x <= at.x() + 50; ++x) {
                const QColor c = image.pixelColor(x, y);
                dark += c.red() < 90 && c.green() < 90 && c.blue() < 90;
            }
        return dark;
    };
    QTRY_VERIFY(darkPixelsBelow() > 30);
}

void MapViewTests::aRegionSetBeforeTheViewHasASizeIsShownOnceItHasOne() {
    MapSurface surface;
    QSignalSpy ended(&surface, &MapSurface::cameraChangeEnded);
    surface.setRegion(GeoRegion{{47.37, 8.54}, 0.02, 0.02}, false);
    QCOMPARE(surface.region().latitude(), 47.37);
    surface.setSize(QSizeF(400, 300));
    QVERIFY(ended.wait(1000));
    const MapRegion shown = ended.front().front().value<MapRegion>();
    QVERIFY(qAbs(shown.latitude() - 47.37) < 1e-9);
    QVERIFY(qAbs(qMin(shown.latitudeDelta(), shown.longitudeDelta()) - 0.02) < 1e-5);
}

void MapViewTests::cameraChangeEndsOncePerProgrammaticSet() {
    show("none");
    QSignalSpy ended(map_, &MapSurface::cameraChangeEnded);
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    QCOMPARE(ended.count(), 0);
    QVERIFY(ended.wait(1000));
    QCOMPARE(ended.count(), 1);
    QVERIFY(qAbs(ended.front().front().value<MapRegion>().latitude() - 10) < 1e-9);

    // Regions that are not numbers, and the same region again, move nothing:
    // the next movement's end is the next one told.
    map_->setRegion(GeoRegion{{qQNaN(), 10}, 1, 1}, false);
    map_->setRegion(GeoRegion{{10, 10}, -1, 1}, false);
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    QVERIFY(qAbs(map_->region().latitude() - 10) < 1e-9);
    map_->setRegion(GeoRegion{{20, 10}, 1, 1}, false);
    QVERIFY(ended.wait(1000));
    QCOMPARE(ended.count(), 2);
    QVERIFY(qAbs(ended.back().front().value<MapRegion>().latitude() - 20) < 1e-9);
}

void MapViewTests::cameraChangeEndsOncePerAnimation() {
    show("none");
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    QSignalSpy ended(map_, &MapSurface::cameraChangeEnded);
    QSignalSpy changed(map_, &MapSurface::cameraChanged);
    QVERIFY(ended.wait(1000));
    ended.clear();

    // A saved region restored and at once replaced by an animated fit: one movement.
    map_->setRegion(GeoRegion{{20, 20}, 1, 1}, false);
    map_->setRegion(GeoRegion{{30, 30}, 0.1, 0.1}, true);
    QVERIFY(map_->isMoving());
    QVERIFY(ended.wait(2000));
    QCOMPARE(ended.count(), 1);
    // The jump, then the animation's frames: how many of those there are
    // follows the machine's pace (a starved one may draw only the last).
    QVERIFY(changed.count() >= 2);
    const MapRegion shown = ended.front().front().value<MapRegion>();
    QVERIFY(qAbs(shown.latitude() - 30) < 1e-9);
    QVERIFY(qAbs(shown.longitude() - 30) < 1e-9);
    // Nothing more of it: the next movement's end is the next one told.
    map_->setRegion(GeoRegion{{40, 40}, 1, 1}, false);
    QVERIFY(ended.wait(1000));
    QCOMPARE(ended.count(), 2);
    QVERIFY(qAbs(ended.back().front().value<MapRegion>().latitude() - 40) < 1e-9);
}

void MapViewTests::cameraChangeEndsOncePerDragAndWheelBurst() {
    show("none");
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    QSignalSpy ended(map_, &MapSurface::cameraChangeEnded);
    QVERIFY(ended.wait(1000));
    ended.clear();

    // A click does not move the map: the drag after it ends the first movement.
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(ended.count(), 0);

    const double longitude = map_->region().longitude();
    QTest::mousePress(view_.get(), Qt::LeftButton, {}, QPoint(200, 200));
    for (int x = 210; x <= 300; x += 10) QTest::mouseMove(view_.get(), QPoint(x, 200));
    QCOMPARE(ended.count(), 0);
    QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, QPoint(300, 200));
    QCOMPARE(ended.count(), 1);
    // Dragged to the right, the map shows what lay west.
    QVERIFY(ended.front().front().value<MapRegion>().longitude() < longitude);

    ended.clear();
    const double zoom = map_->zoomLevel();
    const QPointF pointer(100, 400);
    const QPointF underBefore(map_->camera().toWorld({pointer.x(), pointer.y()}).x,
                              map_->camera().toWorld({pointer.x(), pointer.y()}).y);
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(pointer, view_->mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view_.get(), &wheel);
    }
    QCOMPARE(ended.count(), 0);
    QCOMPARE(map_->zoomLevel(), zoom + 1.5);
    const WorldPoint underAfter = map_->camera().toWorld({pointer.x(), pointer.y()});
    QVERIFY(qAbs(underAfter.x - underBefore.x()) < 1e-9 && qAbs(underAfter.y - underBefore.y()) < 1e-9);
    QVERIFY(ended.wait(1000));
    QCOMPARE(ended.count(), 1);
}

void MapViewTests::pinchesZoomAndTurnAboutTheirCentre() {
    show("none");
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    QSignalSpy ended(map_, &MapSurface::cameraChangeEnded);
    QVERIFY(ended.wait(1000));
    ended.clear();

    const double zoom = map_->zoomLevel();
    const ScreenPoint centroid{150, 320};
    const WorldPoint under = map_->camera().toWorld(centroid);
    map_->beginPinch(1, 0, QPointF(centroid.x, centroid.y));
    map_->updatePinch(1.5, 10, QPointF(centroid.x, centroid.y));
    map_->updatePinch(2, 30, QPointF(centroid.x, centroid.y));
    QCOMPARE(ended.count(), 0);
    map_->endPinch();
    QCOMPARE(ended.count(), 1);
    QVERIFY(qAbs(map_->zoomLevel() - (zoom + 1)) < 1e-9);
    // Fingers turning clockwise turn the content with them: north moves left.
    QVERIFY(qAbs(map_->bearing() - 330) < 1e-9);
    const ScreenPoint now = map_->camera().toScreen(under);
    QVERIFY(qAbs(now.x - centroid.x) < 1e-6 && qAbs(now.y - centroid.y) < 1e-6);
}

void MapViewTests::controlsZoomAndTurnBackNorth() {
    show("none");
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    QSignalSpy ended(map_, &MapSurface::cameraChangeEnded);
    QVERIFY(ended.wait(1000));
    ended.clear();

    auto* zoomIn = map_->findChild<QQuickItem*>("zoomIn");
    QVERIFY(zoomIn);
    const double zoom = map_->zoomLevel();
    QTest::mouseClick(view_.get(), Qt::LeftButton, {},
                      zoomIn->mapToScene(QPointF(zoomIn->width() / 2, zoomIn->height() / 2)).toPoint());
    QVERIFY(ended.wait(1000));
    QCOMPARE(ended.count(), 1);
    QVERIFY(qAbs(map_->zoomLevel() - (zoom + 1)) < 1e-9);

    // Turned by a right-button drag across, then back north by the compass.
    QTest::mousePress(view_.get(), Qt::RightButton, {}, QPoint(160, 400));
    for (int x = 170; x <= 260; x += 10) QTest::mouseMove(view_.get(), QPoint(x, 400));
    QTest::mouseRelease(view_.get(), Qt::RightButton, {}, QPoint(260, 400));
    QVERIFY(map_->bearing() > 10 && map_->bearing() < 350);
    auto* compass = map_->findChild<QQuickItem*>("compass");
    QVERIFY(compass);
    ended.clear();
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, compass->mapToScene(QPointF(18, 18)).toPoint());
    QVERIFY(ended.wait(1000));
    QCOMPARE(map_->bearing(), 0.0);
}

void MapViewTests::dragsThatStartOnAnAnnotationPanTheMap() {
    show("none", R"(
        MapAnnotation { objectName: "pin"; latitude: 10; longitude: 10
                        Swatch { width: 40; height: 40; color: "lime" } }
    )");
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    auto* pin = map_->findChild<QObject*>("pin");
    QSignalSpy clicked(pin, SIGNAL(clicked()));
    QSignalSpy ended(map_, &MapSurface::cameraChangeEnded);
    QVERIFY(ended.wait(1000));
    ended.clear();

    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, QPoint(256, 256));
    QCOMPARE(clicked.count(), 1);

    QTest::mousePress(view_.get(), Qt::LeftButton, {}, QPoint(256, 256));
    for (int y = 266; y <= 356; y += 10) QTest::mouseMove(view_.get(), QPoint(256, y));
    QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, QPoint(256, 356));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(ended.count(), 1);
    QVERIFY(map_->region().latitude() > 10);
}

void MapViewTests::dragsAndTwoFingersTiltTheMapAndTheCompassLevelsIt() {
    show("none");
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    QSignalSpy ended(map_, &MapSurface::cameraChangeEnded);
    QVERIFY(ended.wait(1000));
    ended.clear();
    const double bearing = map_->bearing();

    // Up with the right button leans the map back, half a degree a pixel,
    // about its centre; the movement ends once, on release.
    const MapRegion before = map_->region();
    QTest::mousePress(view_.get(), Qt::RightButton, {}, QPoint(256, 400));
    for (int y = 390; y >= 320; y -= 10) QTest::mouseMove(view_.get(), QPoint(256, y));
    QCOMPARE(ended.count(), 0);
    QTest::mouseRelease(view_.get(), Qt::RightButton, {}, QPoint(256, 320));
    QCOMPARE(ended.count(), 1);
    // (The drag starts once the pointer is 10 px from the press: 80 px in all.)
    QVERIFY2(qAbs(map_->tilt() - 40) < 1e-9, qPrintable(QString::number(map_->tilt())));
    QCOMPARE(map_->bearing(), bearing);
    QCOMPARE(map_->region(), before);

    // Down with the left button and Ctrl brings it back towards straight above.
    QTest::mousePress(view_.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(256, 200));
    for (int y = 210; y <= 240; y += 10) QTest::mouseMove(view_.get(), QPoint(256, y), -1);
    QTest::mouseRelease(view_.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(256, 240));
    QVERIFY2(qAbs(map_->tilt() - 20) < 1e-9, qPrintable(QString::number(map_->tilt())));
    QCOMPARE(map_->region(), before);
    QCOMPARE(ended.count(), 2);

    // Two fingers moving up together lean it back too; up past the limit it
    // stops at 60°.
    // The test's own touch screen, which it lets go of at its end.
    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
    QPointingDevice* touch = screen.get();
    QTest::touchEvent(view_.get(), touch).press(0, QPoint(200, 400)).press(1, QPoint(320, 400));
    for (int step = 1; step <= 30; ++step)
        QTest::touchEvent(view_.get(), touch).move(0, QPoint(200, 400 - 8 * step)).move(1, QPoint(320, 400 - 8 * step));
    QTest::touchEvent(view_.get(), touch).release(0, QPoint(200, 160)).release(1, QPoint(320, 160));
    QCOMPARE(map_->tilt(), MapCamera::maximumTilt);
    QTRY_COMPARE(ended.count(), 3);
    QCOMPARE(map_->region(), before);

    // Turned as well, then the compass: north up and flat, in one movement.
    QTest::mousePress(view_.get(), Qt::RightButton, {}, QPoint(160, 400));
    for (int x = 170; x <= 260; x += 10) QTest::mouseMove(view_.get(), QPoint(x, 400));
    QTest::mouseRelease(view_.get(), Qt::RightButton, {}, QPoint(260, 400));
    QVERIFY(map_->bearing() > 10 && map_->bearing() < 350);
    ended.clear();
    auto* compass = map_->findChild<QQuickItem*>("compass");
    auto* needle = map_->findChild<QQuickItem*>("compassNeedle");
    QVERIFY(compass && needle);
    // The needle lies on the tilted map: foreshortened to half its length.
    const QRectF upright = needle->mapRectToScene(QRectF(0, 0, needle->width(), needle->height()));
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, compass->mapToScene(QPointF(18, 18)).toPoint());
    QVERIFY(ended.wait(1000));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(map_->bearing(), 0.0);
    QCOMPARE(map_->tilt(), 0.0);
    const QRectF level = needle->mapRectToScene(QRectF(0, 0, needle->width(), needle->height()));
    QVERIFY2(level.height() > upright.height() * 1.2,
             qPrintable(QString("%1 then %2").arg(upright.height()).arg(level.height())));
}

void MapViewTests::aTiltedMapDrawsTheGroundInPerspective() {
    show("all", R"(
        MapCircle { objectName: "circle"; radius: 400000; color: "red" }
    )");
    // At level 3 over a point of tile 3/4/3: tilted, the ground near the
    // view's bottom is of level 3, the far ground of a lower level.
    const GeoCoordinate place = WebMercator::unproject({4.5 / 8, 3.5 / 8});
    map_->setRegion(GeoRegion{place, 30, 40}, false);
    auto* circle = map_->findChild<QQuickItem*>("circle");
    circle->setProperty("latitude", place.latitude);
    circle->setProperty("longitude", place.longitude);
    QTRY_COMPARE(map_->tiles()->requestsInFlight(), 0);
    const int level = TileGrid::tileZoomFor(map_->zoomLevel(), 3);
    map_->setTilt(60);
    QTRY_VERIFY(!map_->isMoving());
    QTRY_COMPARE(map_->tiles()->requestsInFlight(), 0);
    QTRY_VERIFY(pixelsOf(grab(), QColor("red")) > 100);
    // The tile under a point of the view is the one whose colour is drawn there.
    const auto groundUnder = [&](QPoint pixel) {
        return map_->camera().toWorld({double(pixel.x()), double(pixel.y())});
    };
    const QPoint near(256, 500), far(256, 120);
    const WorldPoint nearWorld = groundUnder(near), farWorld = groundUnder(far);
    const int n = 1 << level;
    const auto farIsOfALowerLevel = [&](const QImage& picture) {
        for (int z = 0; z < level; ++z) {
            const int count = 1 << z;
            const int x = ((int(std::floor(farWorld.x * count)) % count) + count) % count;
            if (picture.pixelColor(far) == tileColor(z, x, int(farWorld.y * count))) return true;
        }
        return false;
    };
    // The far tiles are asked for once the tilt has settled, which a busy
    // machine may not have begun when the first look finds none in flight.
    QTRY_VERIFY2_WITH_TIMEOUT(farIsOfALowerLevel(grab()), qPrintable(grab().pixelColor(far).name()), 30000);
    const QImage image = grab();
    QCOMPARE(image.pixelColor(near), tileColor(level, int(nearWorld.x * n) % n, int(nearWorld.y * n)));
    // The circle lies on the ground: foreshortened, lower than it is wide.
    int top = 512, bottom = -1, left = 512, right = -1;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            if (image.pixelColor(x, y) == QColor("red")) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QVERIFY2(bottom - top < 0.8 * (right - left), qPrintable(QString("%1 × %2").arg(right - left).arg(bottom - top)));
}

void MapViewTests::aTallTiltedMapShowsTheSkyAboveTheHorizon() {
    showScene("MapView { width: 300; height: 700; skyColor: '#335577' }");
    map_->setRegion(GeoRegion{{47.37, 8.54}, 0.05, 0.05}, false);
    QVERIFY(grab().pixelColor(150, 5) != QColor("#335577"));
    map_->setTilt(60);
    const double horizon = map_->camera().horizonY();
    QVERIFY2(horizon > 10, qPrintable(QString::number(horizon)));
    // Above the horizon the sky, below it the ground, no holes between.
    QTRY_COMPARE(grab().pixelColor(150, int(horizon) - 3), QColor("#335577"));
    const QImage image = grab();
    for (int y = int(horizon) + 2; y < 700; y += 7) QVERIFY(image.pixelColor(150, y) != QColor("#335577"));
}

void MapViewTests::markersAreTappedWhereATiltedMapShowsThem() {
    show("none", R"(
        MapAnnotation { objectName: "near"; latitude: 9.8; longitude: 10; Swatch { width: 20; height: 20; color: "lime" } }
        MapAnnotation { objectName: "far"; latitude: 10.4; longitude: 10.1; Swatch { width: 20; height: 20; color: "orange" } }
    )");
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    auto* near = map_->findChild<QQuickItem*>("near");
    auto* far = map_->findChild<QQuickItem*>("far");
    QSignalSpy nearClicked(near, SIGNAL(clicked()));
    QSignalSpy farClicked(far, SIGNAL(clicked()));
    QTRY_VERIFY(near->property("placed").toBool());
    const QPointF flatNear = *map_->itemPosition({9.8, 10}), flatFar = *map_->itemPosition({10.4, 10.1});

    map_->setTilt(60);
    QTRY_VERIFY(!map_->isMoving());
    const QPointF nearAt = *map_->itemPosition({9.8, 10}), farAt = *map_->itemPosition({10.4, 10.1});
    QVERIFY(QLineF(nearAt, flatNear).length() > 15 && QLineF(farAt, flatFar).length() > 15);
    QTRY_COMPARE(near->position(), nearAt);
    QTRY_COMPARE(far->position(), farAt);
    // Drawn upright at their places, at their size.
    const QImage image = grab();
    QCOMPARE(image.pixelColor(nearAt.toPoint()), QColor("lime"));
    QCOMPARE(image.pixelColor(farAt.toPoint()), QColor("orange"));
    QCOMPARE(image.pixelColor((nearAt + QPointF(8, 8)).toPoint()), QColor("lime"));
    QVERIFY(image.pixelColor((nearAt + QPointF(12, 0)).toPoint()) != QColor("lime"));
    // A tap where each is drawn selects it; where it would be flat, nothing.
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, nearAt.toPoint());
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, farAt.toPoint());
    QCOMPARE(nearClicked.count(), 1);
    QCOMPARE(farClicked.count(), 1);
    if (QLineF(flatNear, nearAt).length() > 20) {
        QTest::mouseClick(view_.get(), Qt::LeftButton, {}, flatNear.toPoint());
        QCOMPARE(nearClicked.count(), 1);
    }

    // Where the near one is drawn over the far one, declared after it, a tap
    // is the near one's.
    far->setProperty("latitude", 9.8);
    far->setProperty("longitude", 10.0);
    near->setProperty("latitude", 9.79);
    QTRY_VERIFY(map_->camera().depth(WebMercator::project({9.79, 10})) < map_->camera().depth(WebMercator::project({9.8, 10})));
    QTRY_COMPARE(far->position(), *map_->itemPosition({9.8, 10}));
    QTRY_COMPARE(near->position(), *map_->itemPosition({9.79, 10}));
    const QPointF overlap = (near->position() + far->position()) / 2;
    QCOMPARE(grab().pixelColor(overlap.toPoint()), QColor("lime"));
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, overlap.toPoint());
    QCOMPARE(nearClicked.count(), 2);
    QCOMPARE(farClicked.count(), 1);
}

void MapViewTests::aTapIsTheAnnotationsDrawnWhereItLands_data() {
    QTest::addColumn<double>("tilt");
    QTest::newRow("flat") << 0.0;
    QTest::newRow("tilted") << 40.0;
}

// A pin and, declared after it with a shape between (so each is drawn by a
// layer of its own), a larger marker a little north of it: the marker is
// drawn over the pin, though tilted the pin is the nearer. Down a line
// through both, a tap is the one whose colour is drawn where it lands.
void MapViewTests::aTapIsTheAnnotationsDrawnWhereItLands() {
    QFETCH(double, tilt);
    show("none", R"(
        MapAnnotation { objectName: "pin"; latitude: 10; longitude: 10
                        Swatch { width: 30; height: 30; color: "lime" } }
        MapPolyline { strokeColor: "blue" }
        MapAnnotation { objectName: "marker"; latitude: 10.02; longitude: 10
                        Swatch { width: 38; height: 38; color: "orange" } }
    )");
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    if (tilt != 0) map_->setTilt(tilt);
    auto* pin = map_->findChild<QQuickItem*>("pin");
    auto* marker = map_->findChild<QQuickItem*>("marker");
    QSignalSpy pinClicked(pin, SIGNAL(clicked()));
    QSignalSpy markerClicked(marker, SIGNAL(clicked()));
    QTRY_VERIFY(!map_->isMoving());
    const QPointF pinAt = *map_->itemPosition({10, 10}), markerAt = *map_->itemPosition({10.02, 10});
    QTRY_COMPARE(pin->position(), pinAt);
    QTRY_COMPARE(marker->position(), markerAt);
    QVERIFY(markerAt.y() < pinAt.y() && pinAt.y() - markerAt.y() < 15);
    if (tilt != 0)
        QVERIFY(map_->camera().depth(WebMercator::project({10, 10})) <
                map_->camera().depth(WebMercator::project({10.02, 10})));

    const QImage image = grab();
    const int x = int(markerAt.x());
    int onMarker = 0, onPinAlone = 0;
    for (int y = int(markerAt.y()) - 25; y <= int(pinAt.y()) + 20; y += 3) {
        const QColor drawn = image.pixelColor(x, y);
        const qsizetype pinBefore = pinClicked.count(), markerBefore = markerClicked.count();
        QTest::mouseClick(view_.get(), Qt::LeftButton, {}, QPoint(x, y));
        const QString where = QStringLiteral("at y %1, drawn %2").arg(y).arg(drawn.name());
        QVERIFY2(pinClicked.count() - pinBefore == (drawn == QColor("lime")), qPrintable(where));
        QVERIFY2(markerClicked.count() - markerBefore == (drawn == QColor("orange")), qPrintable(where));
        onMarker += drawn == QColor("orange") && y > markerAt.y() + 8;
        onPinAlone += drawn == QColor("lime");
    }
    // The line crossed the marker where it lies over the pin, and the pin below it.
    QVERIFY(onMarker > 0 && onPinAlone > 0);
    QCOMPARE(image.pixelColor(markerAt.toPoint()), QColor("orange"));
}

void MapViewTests::aShapeBackAtTheCameraItWasPaintedForIsDrawnAsPainted_data() {
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("tilt");
    QTest::addColumn<double>("betweenSpan");
    QTest::addColumn<double>("betweenTilt");
    QTest::newRow("tilted, tilted further and back") << 1.0 << 40.0 << 1.0 << 50.0;
    QTest::newRow("flat, tilted and back") << 1.0 << 0.0 << 1.0 << 10.0;
    QTest::newRow("tilted, a zoom step in and back out") << 1.0 << 60.0 << 0.5 << 60.0;
}

// A shape painted for a camera, shown for another in one frame (in
// perspective or scaled, as a movement shows it) and then back at that
// camera, is drawn as a fresh paint there draws it.
void MapViewTests::aShapeBackAtTheCameraItWasPaintedForIsDrawnAsPainted() {
    QFETCH(double, span);
    QFETCH(double, tilt);
    QFETCH(double, betweenSpan);
    QFETCH(double, betweenTilt);
    show("none", R"(
        MapCircle { latitude: 10; longitude: 10; radius: 30000; color: "red"; strokeColor: "black"; lineWidth: 3 }
        MapPolyline { objectName: "long"; strokeColor: "blue"; lineWidth: 5 }
        MapPolyline { objectName: "short"; strokeColor: "green"; lineWidth: 5 }
    )");
    // A line across the view and far beyond it, and one within it: while the
    // camera moves, a picture that covers what the camera shows is shown in
    // perspective or scaled, which one or the other does for each step here.
    const auto setPath = [&](const char* line, const MapPath& path) {
        map_->findChild<QQuickItem*>(line)->setProperty("path", QVariant::fromValue(path));
    };
    setPath("long", MapPath({{9.2, 8.5}, {10.6, 11.5}}));
    setPath("short", MapPath({{9.8, 9.7}, {10.1, 10.4}}));
    // As a zoom step of a tilted map: the region (shown flat), then the tilt.
    const auto showAt = [&](double spanShown, double tiltShown) {
        map_->setRegion(GeoRegion{{10, 10}, spanShown, spanShown}, false);
        if (tiltShown != 0) map_->setTilt(tiltShown);
    };
    showAt(span, tilt);
    QTRY_VERIFY(!map_->isMoving());
    QTRY_VERIFY(pixelsOf(grab(), QColor("red")) > 1000);
    const QImage painted = grab();

    showAt(betweenSpan, betweenTilt);
    QVERIFY(grab() != painted);
    showAt(span, tilt);
    QTRY_VERIFY(!map_->isMoving());
    QTRY_COMPARE(grab(), painted);
}

// The threads of the pool and the calling one, each painting bands of the
// area, paint what one painter paints over the whole of it: translucent
// pictures over each other, scaled, under the painter's own transform.
void MapViewTests::paintingInBandsPaintsWhatOnePainterPaints() {
    QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x20, 0x60, 0xe0, 0xa0));
        painter.drawEllipse(QRectF(2, 2, 36, 36));
    }
    const auto paint = [&](QImage& target, bool parallel) {
        target.fill(Qt::white);
        QPainter painter(&target);
        painter.translate(3, 5);
        paintInBands(painter, QRect(10, 10, 480, 470), parallel, [&](QPainter& band, const QRectF&) {
            band.setTransform(QTransform::fromScale(1.5, 1.5), true);
            for (int i = 0; i < 300; ++i) band.drawImage(QPointF((i * 37) % 300, (i * 53) % 300), picture);
        });
    };
    QImage whole(512, 512, QImage::Format_RGB32);
    paint(whole, false);
    QImage banded(512, 512, QImage::Format_RGB32);
    // Again and again: the threads take the bands in another order each time.
    for (int run = 0; run < 20; ++run) {
        paint(banded, true);
        QCOMPARE(banded, whole);
    }
}

void MapViewTests::aTranslucentLineIsLaidOnWithItsOpacityOnce_data() {
    QTest::addColumn<bool>("zoomingIn");
    QTest::addColumn<bool>("whereItCrossesItself");
    QTest::newRow("as painted") << false << false;
    QTest::newRow("scaled while a zoom lasts") << true << false;
    QTest::newRow("where it crosses itself") << false << true;
}

// Within a translucent line, the map shows the tile under it blended with
// the line's colour at the colour's opacity, as a painter blends them: once,
// also where the line crosses itself and while a zoom shows its picture
// scaled.
void MapViewTests::aTranslucentLineIsLaidOnWithItsOpacityOnce() {
    QFETCH(bool, zoomingIn);
    QFETCH(bool, whereItCrossesItself);
    show("all", R"(MapPolyline { objectName: "line"; strokeColor: "#c70a84ff"; lineWidth: 6 })");
    // Across the view's centre, then back across itself at 10.2° east.
    map_->findChild<QQuickItem*>("line")->setProperty(
        "path", QVariant::fromValue(MapPath({{10, 9.6}, {10, 10.4}, {10.2, 10.2}, {9.8, 10.2}})));
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    QTRY_VERIFY(!map_->isMoving());
    QTRY_COMPARE(map_->tiles()->requestsInFlight(), 0);
    const QPoint centre(256, 256);
    QImage image = grab();
    // One tile lies under the whole view.
    const QColor under = image.pixelColor(centre - QPoint(0, 40));
    QCOMPARE(image.pixelColor(centre + QPoint(40, 60)), under);

    QImage expected(1, 1, QImage::Format_RGB32);
    expected.fill(under);
    {
        QImage stroke(1, 1, QImage::Format_ARGB32_Premultiplied);
        stroke.fill(QColor(0x0a, 0x84, 0xff));
        QPainter painter(&expected);
        painter.setOpacity(QColor("#c70a84ff").alphaF());
        painter.drawImage(0, 0, stroke);
    }
    QPoint at = centre;
    if (whereItCrossesItself) at = map_->itemPosition({10, 10.2})->toPoint();
    if (zoomingIn) {
        // The frame that shows the zoom: the movement lasts until the event
        // loop turns.
        map_->setRegion(GeoRegion{{10, 10}, 0.5, 0.5}, false);
        image = grab();
        QVERIFY(map_->isMoving());
    }
    // A graphics API blends in floating point: within a step of rounding.
    const int tolerance = drawsWithSoftware(view_.get()) ? 0 : 1;
    const QColor drawn = image.pixelColor(at);
    const QColor want = expected.pixelColor(0, 0);
    QVERIFY2(std::abs(drawn.red() - want.red()) <= tolerance && std::abs(drawn.green() - want.green()) <= tolerance &&
                 std::abs(drawn.blue() - want.blue()) <= tolerance,
             qPrintable(QString("%1, not %2").arg(drawn.name(), want.name())));
}

void MapViewTests::aFitShowsItsRegionFlat() {
    show("none");
    map_->setRegion(GeoRegion{{10, 10}, 1, 1}, false);
    map_->setTilt(45);
    QSignalSpy ended(map_, &MapSurface::cameraChangeEnded);
    QVERIFY(ended.wait(1000));
    ended.clear();
    // The region a tilted map reports is the one it shows flat.
    const MapRegion tilted = map_->region();
    QVERIFY(qAbs(tilted.latitude() - 10) < 1e-9);

    map_->setRegion(GeoRegion{{20, 20}, 0.5, 0.5}, true);
    QVERIFY(ended.wait(2000));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(map_->tilt(), 0.0);
    const MapRegion shown = ended.front().front().value<MapRegion>();
    QVERIFY(qAbs(shown.latitude() - 20) < 1e-9 && qAbs(shown.longitude() - 20) < 1e-9);
    QVERIFY2(qAbs(qMin(shown.latitudeDelta(), shown.longitudeDelta()) - 0.5) < 1e-3,
             qPrintable(QString("%1 %2").arg(shown.latitudeDelta()).arg(shown.longitudeDelta())));
}

void MapViewTests::aMapMovedWithinItsWindowDrawsItsTilesWhereItIs() {
    {
        QSettings settings;
        settings.setValue("tiles.urlTemplate",
                          QUrl::fromLocalFile(folder_.filePath("all")).toString() + "/{z}/{x}/{y}.png");
        settings.setValue("tiles.maximumZoom", 3);
    }
    showScene("Rectangle { width: 800; height: 512; color: 'white'\n"
              "MapView { objectName: 'map'; width: 512; height: 512 } }");
    map_->setRegion(levelTwo, false);
    QTRY_COMPARE(grab().pixelColor(128, 128), tileColor(2, 1, 1));
    QTRY_COMPARE(grab().pixelColor(384, 384), tileColor(2, 2, 2));

    // Moved to the right, as a split view lays out its columns, and then
    // moved on: the tiles go with it, within its bounds.
    map_->setX(288);
    QTRY_COMPARE(grab().pixelColor(288 + 128, 128), tileColor(2, 1, 1));
    QCOMPARE(grab().pixelColor(288 + 384, 384), tileColor(2, 2, 2));
    QCOMPARE(grab().pixelColor(100, 100), QColor("white"));
    map_->setRegion(GeoRegion{{0, 45}, 10, 180}, false);
    QTRY_COMPARE(grab().pixelColor(288 + 384, 128), tileColor(2, 3, 1));
    QCOMPARE(grab().pixelColor(288 + 128, 384), tileColor(2, 2, 2));
    QCOMPARE(grab().pixelColor(100, 100), QColor("white"));
}

QTEST_MAIN(MapViewTests)
#include "MapViewTests.moc"
