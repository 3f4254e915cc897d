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

// Frame times of a map rendered offscreen, for the map benchmarks: each frame
// is the input that moves the camera and the window's render of it.
namespace valdrun::map::benchmarks {

// One solid tile per level (0 to 19) in `folder`, which every tile of that
// level reads; returns the URL template that serves them.
QString writeSolidTiles(const QString& folder);

// Renders `window` until `map` has stopped moving and every tile it wants
// has arrived.
void settle(QQuickWindow& window, MapSurface& map);

// Frames of a drag over `region`, back and forth over 200 px, so that the
// tiles stay those already loaded.
void measurePan(::benchmark::State& state, QQuickWindow& window, MapSurface& map, const GeoRegion& region);

// Frames of zoom steps between `region` and half its spans, both loaded first.
void measureZoomSteps(::benchmark::State& state, QQuickWindow& window, MapSurface& map, const GeoRegion& region);

// Reports the median and the 90th percentile of `frames` (milliseconds).
void reportFrames(::benchmark::State& state, std::vector<double>& frames);

// The main function of a map benchmark program called `name`: runs its
// benchmarks offscreen, with the test mode's folders and settings; `finish`
// runs while the application object still exists.
int runOffscreen(int argc, char** argv, const QString& name, const std::function<void()>& finish = {});

}  // namespace valdrun::map::benchmarks
