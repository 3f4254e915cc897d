#include "Valdrun/map/Graticule.h"
#include "Valdrun/map/LineInView.h"
#include "Valdrun/map/MapCamera.h"
#include "Valdrun/map/RegionFit.h"
#include "Valdrun/map/ScaleBar.h"
#include "Valdrun/map/TileGrid.h"
#include "Valdrun/map/TileUrlTemplate.h"
#include "Valdrun/map/TitleStacking.h"
#include "Valdrun/map/WebMercator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace valdrun::map;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

MapCamera cameraOfSize(double width, double height, CameraState state = {}) {
    MapCamera camera;
    camera.setViewport(width, height);
    camera.setState(state);
    return camera;
}

}  // namespace

TEST(WebMercator, coordinatesBecomePixelsAndBackAtSeveralZooms) {
    struct Case {
        GeoCoordinate coordinate;
        double zoom;
        WorldPoint pixel;
    } cases[] = {
        {{0, 0}, 0, {128, 128}},
        {{0, 0}, 1, {256, 256}},
        {{0, 90}, 2, {768, 512}},
        {{0, -180}, 3, {0, 1024}},
        {{WebMercator::maximumLatitude, -180}, 4, {0, 0}},
        {{-WebMercator::maximumLatitude, 180}, 0, {256, 256}},
        // Half a level: the world is 256 × √2 pixels wide.
        {{0, 0}, 0.5, {128 * std::sqrt(2.0), 128 * std::sqrt(2.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coordinate.latitude << "," << c.coordinate.longitude << " z" << c.zoom);
        const WorldPoint pixel = WebMercator::toPixel(c.coordinate, c.zoom);
        EXPECT_NEAR(pixel.x, c.pixel.x, 1e-6);
        EXPECT_NEAR(pixel.y, c.pixel.y, 1e-6);
        const GeoCoordinate back = WebMercator::fromPixel(pixel, c.zoom);
        EXPECT_NEAR(back.latitude, c.coordinate.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.coordinate.longitude, 1e-9);
    }
}

TEST(WebMercator, placesKnownTilesAndClampsThePoles) {
    // London is in tile 511/340 at level 10, Sydney in 1884/1228 at level 11.
    const WorldPoint london = WebMercator::toPixel({51.5074, -0.1278}, 10);
    EXPECT_EQ(int(london.x / 256), 511);
    EXPECT_EQ(int(london.y / 256), 340);
    const WorldPoint sydney = WebMercator::toPixel({-33.8688, 151.2093}, 11);
    EXPECT_EQ(int(sydney.x / 256), 1884);
    EXPECT_EQ(int(sydney.y / 256), 1228);
    // Beyond the projection's edge a latitude lands on the edge.
    EXPECT_NEAR(WebMercator::toPixel({89.9, 0}, 5).y, 0, 1e-9);
    EXPECT_NEAR(WebMercator::toPixel({-90, 0}, 5).y, WebMercator::worldSize(5), 1e-9);
}

TEST(WebMercator, wrapsLongitudes) {
    const double cases[][2] = {{190, -170}, {-190, 170}, {180, -180}, {-180, -180}, {540, -180}, {214, -146}, {0, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(WebMercator::wrapLongitude(c[0]), c[1]) << c[0];
}

TEST(WebMercator, metresBecomeCirclePixels) {
    struct Case {
        double meters, latitude, zoom, pixels;
    } cases[] = {
        {156543.03392804097, 0, 0, 1},  // one pixel at the equator at level 0
        {75, 0, 16, 31.3967},
        {75, 60, 16, 62.7934},          // twice as many pixels where a degree is half as long
        {500, 52.5, 18, 1375.40},
        {25, -33.9, 14.5, 4.45817},
    };
    for (const Case& c : cases) {
        const MapCamera camera = cameraOfSize(256, 256, {{0.5, 0.5}, c.zoom, 0});
        EXPECT_NEAR(camera.pixelsForMeters(c.meters, c.latitude), c.pixels, c.pixels * 1e-4)
            << c.meters << " m at " << c.latitude << "°, z" << c.zoom;
    }
}

TEST(MapCamera, screenAndWorldConvertBothWaysUnderRotation) {
    for (const double bearing : {0.0, 30.0, 90.0, 271.5}) {
        const MapCamera camera = cameraOfSize(640, 480, {{0.3, 0.4}, 5.25, bearing});
        const ScreenPoint center = camera.toScreen(camera.state().center);
        EXPECT_NEAR(center.x, 320, 1e-9);
        EXPECT_NEAR(center.y, 240, 1e-9);
        std::vector<WorldPoint> worlds;
        for (const ScreenPoint p : {ScreenPoint{0, 0}, ScreenPoint{640, 17}, ScreenPoint{100.5, 479}}) {
            worlds.push_back(camera.toWorld(p));
            const ScreenPoint back = camera.toScreen(worlds.back());
            EXPECT_NEAR(back.x, p.x, 1e-6);
            EXPECT_NEAR(back.y, p.y, 1e-6);
        }
        // Many points at once, as one at a time.
        const std::vector<ScreenPoint> many = camera.toScreen(worlds);
        ASSERT_EQ(many.size(), worlds.size());
        for (std::size_t i = 0; i < worlds.size(); ++i) {
            EXPECT_NEAR(many[i].x, camera.toScreen(worlds[i]).x, 1e-9);
            EXPECT_NEAR(many[i].y, camera.toScreen(worlds[i]).y, 1e-9);
        }
    }
    // With east at the top, a point east of the centre is drawn above it.
    const MapCamera east = cameraOfSize(640, 480, {{0.5, 0.5}, 3, 90});
    const ScreenPoint p = east.toScreen({0.51, 0.5});
    EXPECT_NEAR(p.x, 320, 1e-9);
    EXPECT_LT(p.y, 240);
}

TEST(MapCamera, gesturesKeepThePointUnderThePointer) {
    MapCamera camera = cameraOfSize(800, 600, {{0.52, 0.33}, 12.3, 20});
    const ScreenPoint pointer{123, 456};
    const WorldPoint under = camera.toWorld(pointer);

    camera.zoomBy(1.7, pointer);
    EXPECT_NEAR(camera.state().zoom, 14.0, 1e-12);
    ScreenPoint now = camera.toScreen(under);
    EXPECT_NEAR(now.x, pointer.x, 1e-6);
    EXPECT_NEAR(now.y, pointer.y, 1e-6);

    camera.rotateBy(-45, pointer);
    EXPECT_NEAR(camera.state().bearing, 335, 1e-9);
    now = camera.toScreen(under);
    EXPECT_NEAR(now.x, pointer.x, 1e-6);
    EXPECT_NEAR(now.y, pointer.y, 1e-6);

    camera.panBy(30, -12);
    now = camera.toScreen(under);
    EXPECT_NEAR(now.x, pointer.x + 30, 1e-6);
    EXPECT_NEAR(now.y, pointer.y - 12, 1e-6);
}

// The tilts and bearings the tilted camera's conversions are checked at.
struct Lean {
    double tilt, bearing;
};
constexpr Lean leans[] = {{0, 0}, {0, 200}, {30, 0}, {30, 45}, {60, 0}, {60, 117}, {60, 300}};

TEST(MapCamera, tiltedCamerasConvertBothWays) {
    for (const Lean lean : leans) {
        SCOPED_TRACE(testing::Message() << "tilt " << lean.tilt << " bearing " << lean.bearing);
        const MapCamera camera = cameraOfSize(800, 600, {{0.52, 0.33}, 12.3, lean.bearing, lean.tilt});
        const Homography toView = camera.worldToScreen();
        const double top = std::max(0.0, camera.farLineY());
        for (const ScreenPoint p : {ScreenPoint{400, 300}, ScreenPoint{0, top}, ScreenPoint{800, top},
                                    ScreenPoint{0, 600}, ScreenPoint{800, 600}, ScreenPoint{123.5, 456}}) {
            const auto world = camera.groundAt(p);
            ASSERT_TRUE(world);
            for (const ScreenPoint back : {camera.toScreen(*world), toView.map(world->x, world->y)}) {
                EXPECT_NEAR(back.x, p.x, 1e-6);
                EXPECT_NEAR(back.y, p.y, 1e-6);
            }
            EXPECT_TRUE(camera.isOnDrawnGround(*world));
        }
        // The centre keeps its place and its scale; tilted, the ground at the
        // bottom is nearer than the centre and that at the top farther.
        const ScreenPoint centre = camera.toScreen(camera.state().center);
        EXPECT_NEAR(centre.x, 400, 1e-9);
        EXPECT_NEAR(centre.y, 300, 1e-9);
        EXPECT_NEAR(camera.depth(camera.state().center), 1, 1e-12);
        const double bottom = camera.depth(*camera.groundAt({400, 600}));
        const double farthest = camera.depth(*camera.groundAt({400, top}));
        if (lean.tilt == 0) {
            EXPECT_EQ(bottom, 1);
            EXPECT_EQ(farthest, 1);
        } else {
            EXPECT_LT(bottom, 1);
            EXPECT_GT(farthest, 1);
        }
    }
}

TEST(MapCamera, theHorizonAndTheFarLine) {
    // Flat, neither is in view; leaning back, the horizon comes down towards
    // the view, on a tall view into it at the largest tilt.
    EXPECT_LT(cameraOfSize(800, 600, {{0.5, 0.5}, 12, 0, 0}).horizonY(), -1e9);
    const MapCamera wide = cameraOfSize(800, 600, {{0.5, 0.5}, 12, 0, 60});
    EXPECT_LT(wide.horizonY(), 0);
    const MapCamera tall = cameraOfSize(500, 1000, {{0.5, 0.5}, 12, 0, 60});
    const double horizon = tall.horizonY();
    EXPECT_GT(horizon, 0);
    EXPECT_FALSE(tall.groundAt({250, horizon - 1}));
    ASSERT_TRUE(tall.groundAt({250, horizon + 1}));
    // Between the horizon and the far line the ground is there, not drawn.
    EXPECT_GT(tall.farLineY(), horizon);
    EXPECT_LT(tall.farLineY(), horizon + 10);
    EXPECT_FALSE(tall.isOnDrawnGround(*tall.groundAt({250, (horizon + tall.farLineY()) / 2})));
    EXPECT_NEAR(tall.depth(*tall.groundAt({250, tall.farLineY()})), tall.farDepth(), 1e-6 * tall.farDepth());
    // Behind the camera nothing is drawn.
    const WorldPoint behind{0.5, 0.5 + 2 * tall.focalLength() / tall.worldSize()};
    EXPECT_LT(tall.depth(behind), 0);
    EXPECT_FALSE(tall.isOnDrawnGround(behind));
    // At a low zoom the far line comes nearer: a few worlds across at most.
    const MapCamera low = cameraOfSize(1000, 1000, {{0.5, 0.5}, 3, 0, 60});
    const std::array ground = low.visibleGround();
    EXPECT_LE(ground[1].x - ground[0].x, 4 + 1e-9);
}

TEST(MapCamera, theViewsCornersMapToTheGroundsTrapezoid) {
    for (const Lean lean : leans) {
        SCOPED_TRACE(testing::Message() << "tilt " << lean.tilt << " bearing " << lean.bearing);
        const MapCamera camera = cameraOfSize(800, 600, {{0.52, 0.33}, 12.3, lean.bearing, lean.tilt});
        const std::array ground = camera.visibleGround();
        const double top = std::max(0.0, camera.farLineY());
        const ScreenPoint corners[] = {{0, top}, {800, top}, {800, 600}, {0, 600}};
        for (int i = 0; i < 4; ++i) {
            const ScreenPoint p = camera.toScreen(ground[i]);
            EXPECT_NEAR(p.x, corners[i].x, 1e-6);
            EXPECT_NEAR(p.y, corners[i].y, 1e-6);
        }
        // The far and near edges are parallel; the far edge is the longer by
        // the ratio of the depths (the same flat).
        const auto length = [](WorldPoint a, WorldPoint b) { return std::hypot(a.x - b.x, a.y - b.y); };
        const double far = length(ground[0], ground[1]), near = length(ground[3], ground[2]);
        const double cross = (ground[1].x - ground[0].x) * (ground[2].y - ground[3].y) -
                             (ground[1].y - ground[0].y) * (ground[2].x - ground[3].x);
        EXPECT_NEAR(cross / (far * near), 0, 1e-9);
        EXPECT_NEAR(far / near, camera.depth(ground[0]) / camera.depth(ground[3]), 1e-9);
        if (lean.tilt > 0) {
            EXPECT_GT(far, 1.5 * near);
        }
    }
}

TEST(MapCamera, tiltedGesturesKeepThePointUnderThePointer) {
    for (const Lean lean : leans) {
        SCOPED_TRACE(testing::Message() << "tilt " << lean.tilt << " bearing " << lean.bearing);
        MapCamera camera = cameraOfSize(800, 600, {{0.52, 0.33}, 12.3, lean.bearing, lean.tilt});
        // A drag from low in the view up towards the far ground: the ground
        // point under the pointer stays under it at every step.
        ScreenPoint pointer{300, 550};
        const WorldPoint grabbed = *camera.groundAt(pointer);
        for (int step = 0; step < 10; ++step) {
            const ScreenPoint next{pointer.x + 13, pointer.y - 31};
            ASSERT_TRUE(camera.drag(pointer, next));
            pointer = next;
            const ScreenPoint now = camera.toScreen(grabbed);
            EXPECT_NEAR(now.x, pointer.x, 1e-6);
            EXPECT_NEAR(now.y, pointer.y, 1e-6);
        }
        const WorldPoint under = *camera.groundAt(pointer);
        camera.zoomBy(-0.8, pointer);
        ScreenPoint now = camera.toScreen(under);
        EXPECT_NEAR(now.x, pointer.x, 1e-6);
        EXPECT_NEAR(now.y, pointer.y, 1e-6);
        camera.rotateBy(25, pointer);
        now = camera.toScreen(under);
        EXPECT_NEAR(now.x, pointer.x, 1e-6);
        EXPECT_NEAR(now.y, pointer.y, 1e-6);
        EXPECT_EQ(camera.state().tilt, lean.tilt);
    }
    // Above the far line the ground gives no hold: a drag there moves nothing.
    MapCamera tall = cameraOfSize(500, 1000, {{0.5, 0.5}, 12, 0, 60});
    const CameraState before = tall.state();
    EXPECT_FALSE(tall.drag({250, tall.farLineY() - 1}, {250, 500}));
    EXPECT_EQ(tall.state(), before);
}

TEST(MapCamera, tiltStaysWithinItsRangeAboutTheCentre) {
    MapCamera camera = cameraOfSize(800, 600, {{0.52, 0.33}, 12.3, 20, 0});
    const CameraState flat = camera.state();
    camera.tiltBy(25);
    EXPECT_EQ(camera.state().tilt, 25);
    camera.tiltBy(100);
    EXPECT_EQ(camera.state().tilt, MapCamera::maximumTilt);
    EXPECT_EQ(camera.state().center, flat.center);
    EXPECT_EQ(camera.state().zoom, flat.zoom);
    EXPECT_EQ(camera.state().bearing, flat.bearing);
    camera.tiltBy(-200);
    EXPECT_EQ(camera.state(), flat);
    camera.setState({{0.5, 0.5}, 3, 0, notANumber});
    EXPECT_EQ(camera.state().tilt, 0);

    // What a tilted camera reports is the region it shows flat; the camera
    // for a region is flat; an animation levels the tilt with the rest.
    camera.setState({{0.52, 0.33}, 12.3, 20, 60});
    MapCamera level = camera;
    level.tiltBy(-60);
    EXPECT_EQ(camera.region(), level.region());
    EXPECT_EQ(camera.cameraFor(camera.region())->tilt, 0);
    EXPECT_NEAR(interpolate(camera.state(), level.state(), 0.25).tilt, 45, 1e-12);
}

TEST(MapCamera, regionsAreClampedToWhatTheMapCanShow) {
    const MapCamera camera = cameraOfSize(480, 400);
    struct Case {
        const char* name;
        GeoRegion region;
        double latitude, longitude;  // expected centre
        double zoom;                 // expected zoom, notANumber: not checked
    } cases[] = {
        {"ordinary", {{47.37, 8.54}, 0.02, 0.02}, 47.37, 8.54, notANumber},
        {"longitude east of 180 wraps", {{10, 190}, 1, 1}, 10, -170, notANumber},
        {"longitude west of -180 wraps", {{10, -214}, 1, 1}, 10, 146, notANumber},
        {"zero spans zoom in as far as allowed", {{1, 2}, 0, 0}, 1, 2, MapCamera::maximumZoom},
        {"spans larger than the world zoom out as far as allowed", {{0, 0}, 180, 400}, 0, 0, camera.minimumZoom()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = camera.cameraFor(c.region);
        ASSERT_TRUE(state);
        const GeoCoordinate center = WebMercator::unproject(state->center);
        EXPECT_NEAR(center.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(WebMercator::wrapLongitude(center.longitude), c.longitude, 1e-9);
        if (!std::isnan(c.zoom)) {
            EXPECT_DOUBLE_EQ(state->zoom, c.zoom);
        }
    }

    // A centre beyond the projection's edge is held where the view still
    // shows only the world.
    const auto polar = camera.cameraFor({{95, 0}, 1, 1});
    ASSERT_TRUE(polar);
    EXPECT_NEAR(polar->center.y, 200 / WebMercator::worldSize(polar->zoom), 1e-12);
    EXPECT_LT(WebMercator::unproject(polar->center).latitude, WebMercator::maximumLatitude);
}

TEST(MapCamera, regionsThatAreNotNumbersAreRefused) {
    const MapCamera camera = cameraOfSize(480, 400);
    const GeoRegion cases[] = {
        {{notANumber, 0}, 1, 1},      {{0, notANumber}, 1, 1},       {{0, 0}, notANumber, 1}, {{0, 0}, 1, notANumber},
        {{infinity, 0}, 1, 1}, {{0, 0}, infinity, 1}, {{0, 0}, -1, 1},  {{0, 0}, 1, -0.5},
    };
    for (const GeoRegion& region : cases)
        EXPECT_FALSE(camera.cameraFor(region)) << region.center.latitude << " " << region.latitudeDelta;
}

TEST(MapCamera, showsSmallSpansAndReportsTheRegionItShows) {
    MapCamera camera = cameraOfSize(480, 400);
    // A 0.002° fit of a node's movement is shown, not clamped.
    camera.setState(*camera.cameraFor({{59.91, 10.75}, 0.002, 0.002}));
    GeoRegion shown = camera.region();
    EXPECT_NEAR(shown.center.latitude, 59.91, 1e-9);
    EXPECT_NEAR(shown.center.longitude, 10.75, 1e-9);
    EXPECT_NEAR(std::min(shown.latitudeDelta, shown.longitudeDelta), 0.002, 1e-7);
    EXPECT_LT(std::max(shown.latitudeDelta, shown.longitudeDelta), 0.006);

    // The reported region sets the same camera again (a saved region comes
    // back as it was), at any latitude and rotation.
    for (const CameraState state : {CameraState{{0.5, 0.5}, 3, 0}, CameraState{{0.53, 0.31}, 11.7, 0},
                                    CameraState{{0.9, 0.2}, 16.2, 40}, CameraState{{0.1, 0.7}, 8, 0}}) {
        camera.setState(state);
        const auto again = camera.cameraFor(camera.region());
        ASSERT_TRUE(again);
        EXPECT_NEAR(again->zoom, state.zoom, 1e-9);
        EXPECT_NEAR(again->center.x, state.center.x, 1e-12);
        EXPECT_NEAR(again->center.y, state.center.y, 1e-12);
        EXPECT_DOUBLE_EQ(again->bearing, state.bearing);
    }
}

TEST(MapCamera, animationsTakeTheShorterWayRound) {
    const CameraState from{{0.95, 0.5}, 4, 350};
    const CameraState to{{0.05, 0.5}, 6, 10};
    const CameraState half = interpolate(from, to, 0.5);
    EXPECT_NEAR(half.center.x, 1.0, 1e-12);
    EXPECT_NEAR(half.zoom, 5, 1e-12);
    EXPECT_NEAR(half.bearing, 0, 1e-9);
    EXPECT_EQ(interpolate(from, to, 0), from);
}

TEST(RegionFit, framesPositionsWithAMinimumSpan) {
    struct Case {
        const char* name;
        std::vector<GeoCoordinate> positions;
        double minimumSpan;
        GeoRegion region;
    } cases[] = {
        {"one node", {{47.5, 8.25}}, 0.02, {{47.5, 8.25}, 0.02, 0.02}},
        {"two nodes 0.1° apart in longitude", {{47.5, 8.2}, {47.5, 8.3}}, 0.02, {{47.5, 8.25}, 0.02, 0.145}},
        {"a movement path", {{10.0, 20.0}, {10.001, 20.0005}, {10.0005, 20.001}}, 0.002,
         {{10.0005, 20.0005}, 0.002, 0.002}},
        {"extent times 1.45", {{-1, -2}, {1, 2}}, 0.02, {{0, 0}, 2.9, 5.8}},
        {"no wrap across 180°", {{0, 179}, {0, -179}}, 0.02, {{0, 0}, 0.02, 358 * 1.45}},
        {"positions that cannot be drawn are left out",
         {{notANumber, 1}, {47.5, 8.25}, {0, 214}, {95, 0}, {0, infinity}}, 0.02, {{47.5, 8.25}, 0.02, 0.02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto region = fitRegion(c.positions, c.minimumSpan);
        ASSERT_TRUE(region);
        EXPECT_NEAR(region->center.latitude, c.region.center.latitude, 1e-12);
        EXPECT_NEAR(region->center.longitude, c.region.center.longitude, 1e-12);
        EXPECT_NEAR(region->latitudeDelta, c.region.latitudeDelta, 1e-12);
        EXPECT_NEAR(region->longitudeDelta, c.region.longitudeDelta, 1e-12);
    }
    EXPECT_FALSE(fitRegion({}, 0.02));
    const std::vector<GeoCoordinate> undrawable{{notANumber, notANumber}, {0, -214}};
    EXPECT_FALSE(fitRegion(undrawable, 0.02));
}

TEST(TileGrid, choosesTheTilesOfTheView) {
    // 512 × 512 at level 2 over the world's centre: the four middle tiles,
    // the centre's own first.
    const MapCamera middle = cameraOfSize(512, 512, {{0.5, 0.5}, 2, 0});
    auto slots = TileGrid::visibleTiles(middle, 2);
    ASSERT_EQ(slots.size(), 4u);
    std::vector<TileKey> keys;
    for (const TileSlot& s : slots) keys.push_back(s.key);
    std::ranges::sort(keys);
    EXPECT_EQ(keys, (std::vector<TileKey>{{2, 1, 1}, {2, 1, 2}, {2, 2, 1}, {2, 2, 2}}));

    // A region around London at about level 10 includes London's tile, and
    // nothing beyond the view.
    MapCamera london = cameraOfSize(300, 200);
    london.setState(*london.cameraFor({{51.5074, -0.1278}, 0.15, 0.15}));
    const int level = TileGrid::tileZoomFor(london.state().zoom, 19);
    EXPECT_EQ(level, 10);
    slots = TileGrid::visibleTiles(london, level);
    EXPECT_EQ(slots.front().key, (TileKey{10, 511, 340}));
    EXPECT_LE(slots.size(), 6u);

    // A view wider than the world draws its copies, all from the one tile.
    const MapCamera wide = cameraOfSize(1024, 256, {{0.5, 0.5}, 0, 0});
    slots = TileGrid::visibleTiles(wide, 0);
    ASSERT_EQ(slots.size(), 5u);
    for (const TileSlot& s : slots) EXPECT_EQ(s.key, (TileKey{0, 0, 0}));
    EXPECT_EQ(slots.front().column, 0);

    // West of 180° W the columns wrap to the world's east.
    const MapCamera dateLine = cameraOfSize(256, 256, {{0.0, 0.5}, 3, 0});
    slots = TileGrid::visibleTiles(dateLine, 3);
    ASSERT_EQ(slots.size(), 4u);
    for (const TileSlot& s : slots) EXPECT_EQ(s.key.x, s.column < 0 ? 7 : 0);

    // Turning the view brings in the tiles at its corners.
    EXPECT_GT(TileGrid::visibleTiles(cameraOfSize(512, 512, {{0.5, 0.5}, 3, 45}), 3).size(),
              TileGrid::visibleTiles(cameraOfSize(512, 512, {{0.5, 0.5}, 3, 0}), 3).size());
}

TEST(TileGrid, tiltedViewsTakeFarTilesFromLowerLevels) {
    for (const Lean lean : leans) {
        for (const auto& [width, height] : {std::pair{800.0, 600.0}, std::pair{1200.0, 500.0}, std::pair{500.0, 1000.0}}) {
            SCOPED_TRACE(testing::Message() << "tilt " << lean.tilt << " bearing " << lean.bearing << " " << width
                                            << "×" << height);
            const MapCamera camera = cameraOfSize(width, height, {WebMercator::project({47.37, 8.54}), 14.2, lean.bearing, lean.tilt});
            const int level = TileGrid::tileZoomFor(camera.state().zoom, 19);
            const auto slots = TileGrid::visibleTiles(camera, level);
            MapCamera flat = camera;
            flat.tiltBy(-90);
            const auto flatSlots = TileGrid::visibleTiles(flat, level);
            // About twice the tiles of the flat view at most (the nearer
            // half of the view alone shows more ground than the flat view,
            // all of it at the full level).
            EXPECT_LE(double(slots.size()), 2.75 * double(flatSlots.size()));
            // The tile under the centre is of the level asked for; the
            // farther a tile, the lower its level.
            const WorldPoint centre = camera.state().center;
            const auto underCentre = std::ranges::find_if(slots, [&](const TileSlot& slot) {
                const WorldPoint origin = TileGrid::slotOrigin(slot);
                const double side = 1.0 / (1 << slot.key.z);
                return centre.x >= origin.x && centre.x < origin.x + side && centre.y >= origin.y &&
                       centre.y < origin.y + side;
            });
            ASSERT_NE(underCentre, slots.end());
            EXPECT_EQ(underCentre->key.z, level);
            const std::array ground = camera.visibleGround();
            const WorldPoint farMiddle{(ground[0].x + ground[1].x) / 2, (ground[0].y + ground[1].y) / 2};
            for (const TileSlot& slot : slots) {
                const WorldPoint origin = TileGrid::slotOrigin(slot);
                const double side = 1.0 / (1 << slot.key.z);
                if (farMiddle.x >= origin.x && farMiddle.x < origin.x + side && farMiddle.y >= origin.y &&
                    farMiddle.y < origin.y + side && camera.depth(farMiddle) >= 2) {
                    EXPECT_LT(slot.key.z, level);
                }
            }
            // Together they cover the ground the view shows, each point once.
            for (const double fx : {0.02, 0.3, 0.5, 0.77, 0.98}) {
                for (const double fy : {0.01, 0.2, 0.5, 0.9, 0.99}) {
                    const double top = std::max(0.0, camera.farLineY());
                    const WorldPoint p = *camera.groundAt({fx * width, top + fy * (height - top)});
                    const auto covering = std::ranges::count_if(slots, [&](const TileSlot& slot) {
                        const WorldPoint origin = TileGrid::slotOrigin(slot);
                        const double side = 1.0 / (1 << slot.key.z);
                        return p.x >= origin.x && p.x < origin.x + side && p.y >= origin.y && p.y < origin.y + side;
                    });
                    EXPECT_EQ(covering, 1) << fx << "," << fy;
                }
            }
        }
    }
}

TEST(TileGrid, levelsAndAncestors) {
    const double zooms[][3] = {{2.4, 19, 2}, {2.5, 19, 3}, {0, 19, 0}, {21.3, 19, 19}, {-1, 19, 0}, {5, 3, 3}};
    for (const auto& z : zooms) EXPECT_EQ(TileGrid::tileZoomFor(z[0], int(z[1])), int(z[2])) << z[0];

    const AncestorPart part = TileGrid::ancestorPart({3, 5, 6}, 2);
    EXPECT_EQ(part.ancestor, (TileKey{1, 1, 1}));
    EXPECT_DOUBLE_EQ(part.x, 0.25);
    EXPECT_DOUBLE_EQ(part.y, 0.5);
    EXPECT_DOUBLE_EQ(part.size, 0.25);
    EXPECT_EQ(TileGrid::ancestorPart({2, 3, 1}, 5).ancestor, (TileKey{0, 0, 0}));
    EXPECT_NE((TileKey{1, 0, 1}).packed(), (TileKey{1, 1, 0}).packed());
}

TEST(ScaleBar, picksRoundMetricLengths) {
    struct Case {
        double metersPerPixel, maximum, pixels;
        const char* text;
    } cases[] = {
        {1, 100, 100, "100 m"}, {2.3887, 100, 83.72, "200 m"}, {12.5, 100, 80, "1 km"},
        {0.037, 100, 54.05, "2 m"}, {700, 100, 71.43, "50 km"}, {0.001, 100, 1000, "1 m"},
    };
    for (const Case& c : cases) {
        const ScaleBar bar = scaleBarFor(c.metersPerPixel, c.maximum);
        EXPECT_EQ(bar.text, c.text) << c.metersPerPixel;
        EXPECT_NEAR(bar.pixels, c.pixels, 0.01) << c.metersPerPixel;
    }
    EXPECT_EQ(scaleBarFor(notANumber, 100).text, "");
    EXPECT_EQ(scaleBarFor(0, 100).text, "");
}

TEST(TileUrlTemplate, fillsLevelColumnAndRow) {
    EXPECT_EQ(tileUrl("https://tile.openstreetmap.org/{z}/{x}/{y}.png", {12, 2148, 1436}),
              "https://tile.openstreetmap.org/12/2148/1436.png");
    EXPECT_EQ(tileUrl("file:///srv/tiles/{z}-{y}-{x}-{z}", {1, 0, 1}), "file:///srv/tiles/1-1-0-1");
    EXPECT_EQ(tileUrl("{q}/{z", {1, 0, 1}), "{q}/{z");
}

TEST(Graticule, spacesRoundDegreesAcrossTheView) {
    const MapCamera camera = cameraOfSize(800, 600, {WebMercator::project({47.37, 8.54}), 12, 0});
    const Graticule graticule = graticuleFor(camera);
    EXPECT_DOUBLE_EQ(graticule.stepDegrees, 0.05);
    const auto meridians = std::ranges::count(graticule.lines, true, &GraticuleLine::meridian);
    EXPECT_GE(meridians, 5);
    EXPECT_GE(std::ssize(graticule.lines) - meridians, 2);
    // Flat, each line crosses the whole view.
    for (const GraticuleLine& line : graticule.lines) {
        if (line.meridian) {
            EXPECT_DOUBLE_EQ(line.from.x, line.to.x);
            EXPECT_DOUBLE_EQ(std::abs(line.to.y - line.from.y), 600);
        } else {
            EXPECT_DOUBLE_EQ(line.from.y, line.to.y);
            EXPECT_DOUBLE_EQ(std::abs(line.to.x - line.from.x), 800);
        }
    }
    EXPECT_DOUBLE_EQ(graticuleFor(cameraOfSize(800, 600, {{0.5, 0.5}, 2, 0})).stepDegrees, 30);
}

namespace {

double distanceToSegment(const ScreenPoint& p, const GraticuleLine& line) {
    const double dx = line.to.x - line.from.x, dy = line.to.y - line.from.y;
    const double t = std::clamp(((p.x - line.from.x) * dx + (p.y - line.from.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(line.from.x + t * dx - p.x, line.from.y + t * dy - p.y);
}

// The degrees of a meridian's (world x) or a parallel's (world y) world coordinate.
double degreesOf(bool meridian, double at) {
    return meridian ? at * 360 - 180 : WebMercator::unproject({0, at}).latitude;
}

}  // namespace

// Tilted, the ground far ahead shrinks on screen: its lines take coarser
// steps there and leave out what would crowd, at every size, tilt and
// bearing. (Spaced by the centre's scale and drawn up to the far line, a
// tall view at 60° drew about a thousand lines of each kind.)
TEST(Graticule, keepsItsLinesApartOnScreenAtEveryTiltAndBearing) {
    constexpr double spacing = 96;
    struct Case {
        double width, height, zoom;
        GeoCoordinate center;
    } cases[] = {
        {800, 600, 14.2, {47.37, 8.54}}, {500, 1000, 14.2, {47.37, 8.54}}, {360, 900, 9.5, {-33.9, 151.2}},
        {1600, 500, 17.7, {69.65, 18.96}}, {400, 400, 3, {0, 179.9}},      {300, 1200, 21.5, {47.37, 8.54}},
    };
    for (const Case& c : cases) {
        for (const double tilt : {0.0, 30.0, 60.0}) {
            for (const double bearing : {0.0, 37.0, 90.0, 200.0}) {
                SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " z" << c.zoom << " tilt " << tilt
                                                << " bearing " << bearing);
                const MapCamera camera =
                    cameraOfSize(c.width, c.height, {WebMercator::project(c.center), c.zoom, bearing, tilt});
                const Graticule graticule = graticuleFor(camera, spacing);
                const double step = graticule.stepDegrees;

                // Lines of a kind start at least the spacing apart on the
                // view's edge.
                const auto meridians = std::ranges::count(graticule.lines, true, &GraticuleLine::meridian);
                const double most = 2 * (c.width + c.height) / spacing + 2;
                EXPECT_LE(meridians, most);
                EXPECT_LE(std::ssize(graticule.lines) - meridians, most);

                // Each line on whole steps, within the view; nowhere along
                // it (its ends, where it was cut, and its middle) does
                // another line of its kind come nearer than the spacing.
                const double top = std::max(0.0, camera.farLineY()) - 1e-6;
                const auto inView = [&](const ScreenPoint& p) {
                    return p.x > -1e-6 && p.x < c.width + 1e-6 && p.y > top && p.y < c.height + 1e-6;
                };
                int offSteps = 0, outside = 0;
                double closest = infinity;
                for (const GraticuleLine& line : graticule.lines) {
                    const double multiple = degreesOf(line.meridian, line.at) / step;
                    offSteps += std::abs(multiple - std::round(multiple)) > 1e-6;
                    outside += !inView(line.from) || !inView(line.to);
                    for (const GraticuleLine& other : graticule.lines) {
                        if (&other == &line || other.meridian != line.meridian) continue;
                        for (const double t : {0.0, 0.5, 1.0}) {
                            const ScreenPoint p{line.from.x + t * (line.to.x - line.from.x),
                                                line.from.y + t * (line.to.y - line.from.y)};
                            closest = std::min(closest, distanceToSegment(p, other));
                        }
                    }
                }
                EXPECT_EQ(offSteps, 0);
                EXPECT_EQ(outside, 0);
                EXPECT_GE(closest, spacing * (1 - 1e-6));

                // Along the view's bottom edge, the nearest ground, every
                // line of the centre's step is drawn, as flat.
                const WorldPoint left = camera.toWorld({0, c.height}), right = camera.toWorld({c.width, c.height});
                for (const bool meridian : {true, false}) {
                    const double a = degreesOf(meridian, meridian ? left.x : left.y);
                    const double b = degreesOf(meridian, meridian ? right.x : right.y);
                    const auto crossing = std::lround(std::abs(std::floor(a / step) - std::floor(b / step)));
                    const auto reaching = std::ranges::count_if(graticule.lines, [&](const GraticuleLine& line) {
                        return line.meridian == meridian && std::max(line.from.y, line.to.y) > c.height - 1e-6;
                    });
                    EXPECT_EQ(reaching, crossing) << (meridian ? "meridians" : "parallels");
                }
            }
        }
    }
}

TEST(TitleStacking, titlesOfOnePlaceStackBelowTheirBodies) {
    // A pin (30 px, a long title) and a marker (48 px, a short title) drawn
    // over it; titles 13 px high, 2 px apart.
    const auto pin = [](double x, double y) { return AnnotationBox{{x, y}, 30, 30, 90, 13}; };
    const auto marker = [](double x, double y) { return AnnotationBox{{x, y}, 48, 48, 40, 13}; };
    struct Case {
        const char* name;
        std::vector<AnnotationBox> boxes;
        std::vector<double> shifts;
    } cases[] = {
        // The pin's title would lie on the marker's body: it goes below the marker's title.
        {"same place", {pin(100, 100), marker(100, 100)}, {24, 0}},
        // Nudged apart, the marker's body still covers the pin's title.
        {"overlapping bodies", {pin(100, 100), marker(125, 115)}, {39, 0}},
        // Three at one place make a column, the topmost one's title first.
        {"three", {marker(100, 100), pin(100, 100), marker(100, 100)}, {30, 24, 0}},
        // Bodies that do not overlap leave the titles where they are, even
        // where they meet.
        {"apart", {pin(100, 100), marker(150, 100)}, {0, 0}},
        {"titles meet", {pin(100, 100), pin(131, 100)}, {0, 0}},
        // Overlapping bodies whose titles stay clear of each other.
        {"side by side", {marker(100, 100), marker(140, 100)}, {0, 0}},
        // Without a title nothing moves, and a body still pushes others' titles.
        {"untitled", {pin(100, 100), AnnotationBox{{100, 100}, 48, 48, 0, 0}}, {9, 0}},
        {"none", {}, {}},
    };
    // A crowd at one place stacks in one column, however many there are.
    std::vector<AnnotationBox> crowd(40, marker(100, 100));
    std::vector<double> column(40);
    for (std::size_t i = 0; i < column.size(); ++i) column[i] = double(column.size() - 1 - i) * 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> shifts = stackedTitleShifts(c.boxes, 2);
        ASSERT_EQ(shifts.size(), c.shifts.size());
        for (std::size_t i = 0; i < shifts.size(); ++i) EXPECT_DOUBLE_EQ(shifts[i], c.shifts[i]) << i;
    }
    EXPECT_EQ(stackedTitleShifts(crowd, 2), column);
}

TEST(LineInView, keepsAVertexAPixelAndTheRunsInTheArea) {
    using Points = std::vector<ScreenPoint>;
    const ViewArea area{0, 0, 100, 100};
    struct Case {
        const char* name;
        Points points;
        std::vector<Points> runs;
    } cases[] = {
        {"one pixel's points are one vertex", {{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.2}, {5, 5}}, {{{0.1, 0.1}, {5, 5}}}},
        {"the last point stays the end", {{0, 0}, {5, 5}, {5.5, 5.2}}, {{{0, 0}, {5.5, 5.2}}}},
        // Scattered about a spot, the points add the pixels they reach once.
        {"a spot", {{10.2, 10.2}, {11.3, 10.4}, {10.6, 10.9}, {11.1, 10.2}, {10.4, 11.6}, {10.9, 10.1}, {20, 10}},
         {{{10.2, 10.2}, {11.3, 10.4}, {10.4, 11.6}, {20, 10}}}},
        {"a line within a pixel", {{3.2, 3.2}, {3.8, 3.7}}, {{{3.2, 3.2}, {3.8, 3.7}}}},
        {"cut where it leaves the area",
         {{-50, -50}, {-40, -50}, {10, 10}, {20, 20}, {200, 200}, {300, 300}, {50, 50}, {60, 60}},
         {{{-40, -50}, {10, 10}, {20, 20}, {200, 200}}, {{300, 300}, {50, 50}, {60, 60}}}},
        {"wholly outside", {{-10, -10}, {-20, 50}, {-5, 120}}, {}},
        {"one point", {{10, 10}}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Points> runs = lineInView(c.points, area);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r) {
            ASSERT_EQ(runs[r].size(), c.runs[r].size()) << r;
            for (std::size_t i = 0; i < runs[r].size(); ++i) {
                EXPECT_EQ(runs[r][i].x, c.runs[r][i].x) << r << "," << i;
                EXPECT_EQ(runs[r][i].y, c.runs[r][i].y) << r << "," << i;
            }
        }
    }
}
