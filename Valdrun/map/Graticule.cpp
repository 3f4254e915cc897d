#include "Valdrun/map/Graticule.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>

namespace valdrun::map {

namespace {

// The steps the view's centre takes, coarsest first.
constexpr std::array steps{30.0, 20.0, 10.0, 5.0,   2.0,   1.0,    0.5,    0.2,    0.1,
                           0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005, 0.0002, 0.0001};
// Far ahead on a tilted view, at a low zoom, lines may lie this far apart
// (a whole multiple of both 20° and 30°).
constexpr double farthestStep = 60;

// The steps drawn, finest first: the one for the view's centre, then each
// coarser step that is a whole multiple of the last, so that the lines of a
// coarser step are lines of every finer one too.
std::vector<double> stepsOutwards(double pixelsPerDegree, double minimumSpacing) {
    std::size_t finest = 0;
    for (std::size_t i = 0; i < steps.size() && steps[i] * pixelsPerDegree >= minimumSpacing; ++i) finest = i;
    std::vector<double> chain{steps[finest]};
    for (std::size_t i = finest; i-- > 0;) {
        const double ratio = steps[i] / chain.back();
        if (std::abs(ratio - std::round(ratio)) < 1e-6) chain.push_back(steps[i]);
    }
    chain.push_back(farthestStep);
    return chain;
}

using Polygon = std::vector<WorldPoint>;

// The part of a convex polygon of the ground no deeper than `limit`; the
// depth (the homography's weight) is affine on the ground.
Polygon withinDepth(const Polygon& polygon, const Homography& toView, double limit) {
    Polygon kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const WorldPoint& a = polygon[i];
        const WorldPoint& b = polygon[(i + 1) % polygon.size()];
        const double aBeyond = toView.weight(a.x, a.y) - limit, bBeyond = toView.weight(b.x, b.y) - limit;
        if (aBeyond <= 0) kept.push_back(a);
        if ((aBeyond <= 0) != (bBeyond <= 0)) {
            const double t = aBeyond / (aBeyond - bBeyond);
            kept.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    return kept;
}

// The greatest depth at which lines `pixels` apart on the ground (at the
// scale of the view's centre) may lie `spacing` pixels apart on screen. At
// a depth w of at least 1, within the view's width, the view stretches a
// ground distance at most √(1 + cos² + (width·sin / 2·focal length)²) / w
// times (the tilt's perspective, see MapCamera); twice that, since the
// line beside may lie a little nearer.
double depthReach(const MapCamera& camera, double pixels, double spacing) {
    const double lean = camera.state().tilt * std::numbers::pi / 180;
    const double across = camera.width() * std::sin(lean) / (2 * camera.focalLength());
    const double stretch = std::sqrt(1 + std::cos(lean) * std::cos(lean) + across * across);
    return std::max(1.0, 2 * stretch * pixels / spacing);
}

// The world coordinate of a meridian (x) or a parallel (y) at `degrees`.
double worldCoordinate(bool meridian, double degrees) {
    return meridian ? (degrees + 180) / 360 : WebMercator::project({degrees, 0}).y;
}

// Where the meridian (x = at) or parallel (y = at) crosses a convex
// polygon, as the range of the other coordinate, within the world's height
// along a meridian; none where it does not.
std::optional<std::pair<double, double>> spanOn(const Polygon& polygon, bool meridian, double at) {
    // Convex: the line meets the edges at most twice.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const WorldPoint& a = polygon[i];
        const WorldPoint& b = polygon[(i + 1) % polygon.size()];
        const double aAcross = meridian ? a.x : a.y, bAcross = meridian ? b.x : b.y;
        if ((aAcross - at) * (bAcross - at) > 0 || aAcross == bAcross) continue;
        const double t = (at - aAcross) / (bAcross - aAcross);
        const double along = meridian ? a.y + t * (b.y - a.y) : a.x + t * (b.x - a.x);
        low = std::min(low, along);
        high = std::max(high, along);
    }
    if (meridian) {
        low = std::max(low, 0.0);
        high = std::min(high, 1.0);
    }
    if (!(low < high)) return std::nullopt;
    return std::pair{low, high};
}

// The distance in view pixels from a view point to the view's image of a
// meridian or parallel: the world line l maps to l·H⁻¹, since a view point
// q lies on it where H⁻¹·q lies on l.
class ViewLine {
public:
    ViewLine(const Homography& toWorld, bool meridian, double at) {
        const auto& m = toWorld.m;
        const std::size_t row = meridian ? 0 : 3;
        a_ = m[row] - at * m[6];
        b_ = m[row + 1] - at * m[7];
        c_ = m[row + 2] - at * m[8];
        const double norm = std::hypot(a_, b_);
        a_ /= norm;
        b_ /= norm;
        c_ /= norm;
    }

    double distance(const ScreenPoint& p) const { return std::abs(a_ * p.x + b_ * p.y + c_); }

private:
    double a_ = 0, b_ = 0, c_ = 0;
};

ScreenPoint between(const ScreenPoint& a, const ScreenPoint& b, double t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// The ground the view shows and how the view shows it, for every step's lines.
struct Ground {
    explicit Ground(const MapCamera& camera)
        : camera(camera), toView(camera.worldToScreen()), toWorld(toView.inverted()) {
        const std::array corners = camera.visibleGround();
        polygon.assign(corners.begin(), corners.end());
        const auto [north, south] = std::ranges::minmax(polygon, {}, &WorldPoint::y);
        const double northLatitude = WebMercator::unproject({0, std::max(0.0, north.y)}).latitude;
        const double southLatitude = WebMercator::unproject({0, std::min(1.0, south.y)}).latitude;
        poleward = std::max(std::abs(northLatitude), std::abs(southLatitude));
    }

    const MapCamera& camera;
    Homography toView;
    Homography toWorld;
    Polygon polygon;
    // The largest latitude, north or south, on the ground.
    double poleward = 0;
};

// Adds the lines of one kind (meridians or parallels) at `step` that no
// coarser step (`coarser` times as large, or none when 0) draws, each over
// the part of it where the lines beside it lie at least `spacing` away.
void addLines(Graticule& graticule, const Ground& ground, bool meridian, double step, std::int64_t coarser,
              double spacing) {
    // Beyond the depth where lines this far apart crowd, the ground needs no look.
    double groundPixels = step * ground.camera.worldSize() / 360;
    if (!meridian) {
        // Parallels lie farther apart towards the poles.
        const double poleward = std::min(ground.poleward + step, WebMercator::maximumLatitude);
        groundPixels /= std::cos(poleward * std::numbers::pi / 180);
    }
    const Polygon near =
        withinDepth(ground.polygon, ground.toView, depthReach(ground.camera, groundPixels, spacing));
    if (near.size() < 3) return;

    double first = 0, last = 0;
    if (meridian) {
        const auto [west, east] = std::ranges::minmax(near, {}, &WorldPoint::x);
        first = west.x * 360 - 180;
        last = east.x * 360 - 180;
    } else {
        const auto [north, south] = std::ranges::minmax(near, {}, &WorldPoint::y);
        first = WebMercator::unproject({0, std::min(1.0, south.y)}).latitude;
        last = WebMercator::unproject({0, std::max(0.0, north.y)}).latitude;
    }
    for (auto k = std::int64_t(std::ceil(first / step)); double(k) * step <= last; ++k) {
        if (coarser != 0 && k % coarser == 0) continue;
        const double degrees = double(k) * step;
        const double at = worldCoordinate(meridian, degrees);
        const auto span = spanOn(near, meridian, at);
        if (!span) continue;
        const auto onLine = [&](double along) {
            return meridian ? ground.toView.map(at, along) : ground.toView.map(along, at);
        };
        const ScreenPoint from = onLine(span->first), to = onLine(span->second);
        // The distance to a line beside is affine along this one (both are
        // straight in the view and meet only beyond the horizon), so the
        // part far enough from both is one stretch.
        double low = 0, high = 1;
        for (const double beside : {degrees - step, degrees + step}) {
            if (!meridian && std::abs(beside) > WebMercator::maximumLatitude) continue;
            const ViewLine line(ground.toWorld, meridian, worldCoordinate(meridian, beside));
            const double fromDistance = line.distance(from), toDistance = line.distance(to);
            if (fromDistance < spacing && toDistance < spacing)
                high = 0;
            else if (fromDistance < spacing)
                low = std::max(low, (spacing - fromDistance) / (toDistance - fromDistance));
            else if (toDistance < spacing)
                high = std::min(high, (fromDistance - spacing) / (fromDistance - toDistance));
        }
        if (low < high) graticule.lines.push_back({meridian, at, between(from, to, low), between(from, to, high)});
    }
}

}  // namespace

Graticule graticuleFor(const MapCamera& camera, double minimumSpacing) {
    Graticule graticule;
    if (camera.width() <= 0 || camera.height() <= 0) return graticule;
    const std::vector<double> chain = stepsOutwards(camera.worldSize() / 360, minimumSpacing);
    graticule.stepDegrees = chain.front();
    const Ground ground(camera);
    // A flat view's lines lie exactly the minimum apart at some zooms.
    const double spacing = minimumSpacing * (1 - 1e-9);
    for (const bool meridian : {true, false}) {
        for (std::size_t level = 0; level < chain.size(); ++level) {
            const std::int64_t coarser = level + 1 < chain.size() ? std::llround(chain[level + 1] / chain[level]) : 0;
            addLines(graticule, ground, meridian, chain[level], coarser, spacing);
        }
    }
    return graticule;
}

}  // namespace valdrun::map
