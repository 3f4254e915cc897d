#pragma once

#include "Valdrun/map/GeoTypes.h"

#include <QString>

#include <functional>
#include <vector>

class QQuickWindow;

namespace benchmark {
class State;
}

namespace valdrun::map {
class MapSurface;
}

// Frame times of a map in a window, for the map benchmarks: each frame
// is the input that moves the camera and the window's render of it. Every
// measure takes its frames in turns from two views: the map with its full
// load and the same map without overlays (the bare map), so that both see the
// same machine; it reports the medians of both and their ratio.
namespace valdrun::map::benchmarks {

// A map and the window that shows it.
struct ShownMap {
    QQuickWindow& window;
    MapSurface& map;
};

// One solid tile per level (0 to 19) in `folder`, which every tile of that
// level reads; returns the URL template that serves them.
QString writeSolidTiles(const QString& folder);

// Renders `window` until `map` has stopped moving and every tile it wants
// has arrived.
void settle(QQuickWindow& window, MapSurface& map);

// Frames of a drag over `region`, back and forth over 200 px, so that the
// tiles stay those already loaded.
void measurePan(::benchmark::State& state, const ShownMap& full, const ShownMap& bare, const GeoRegion& region);

// Frames of zoom steps between `region` and half its spans, both loaded first.
void measureZoomSteps(::benchmark::State& state, const ShownMap& full, const ShownMap& bare, const GeoRegion& region);

// The same frames with both maps tilted by `tilt` degrees, taken in turns
// with those of a third, the bare map flat (`flatBare`): besides what the
// overlays add, what the tilt costs the bare map (reportFlatBare).
void measureTiltedPan(::benchmark::State& state, const ShownMap& full, const ShownMap& bare, const ShownMap& flatBare,
                      const GeoRegion& region, double tilt);
void measureTiltedZoomSteps(::benchmark::State& state, const ShownMap& full, const ShownMap& bare,
                            const ShownMap& flatBare, const GeoRegion& region, double tilt);

// Frames of the full map after `repaint` (a change that makes it paint an
// overlay anew), against drag frames of the bare map as `measurePan` takes them.
void measureRepaint(::benchmark::State& state, const ShownMap& full, const ShownMap& bare, const GeoRegion& region,
                    const std::function<void()>& repaint);

// Reports the medians and 90th percentiles of both views' frames
// (milliseconds) and the ratio of the medians, full to bare.
void reportFrames(::benchmark::State& state, std::vector<double>& full, std::vector<double>& bare);

// Reports the median of the flat bare map's frames and the ratio of the
// tilted bare map's median to it (call after reportFrames).
void reportFlatBare(::benchmark::State& state, std::vector<double>& flatBare);

// The main function of a map benchmark program called `name`: runs its
// benchmarks on both scene graphs, each in a process of its own, with the
// test mode's folders and settings: the software one offscreen, and the
// OpenGL one on an X display of its own (Xvfb with Mesa, through
// run-on-gl-display.sh). The results name their scene graph. With
// `--scene-graph=software` or `--scene-graph=opengl` (an X display already
// there) it runs on that one alone. `finish` runs while the application
// object still exists.
int runOnBothSceneGraphs(int argc, char** argv, const QString& name, const std::function<void()>& finish = {});

}  // namespace valdrun::map::benchmarks
