#pragma once

#include <QRect>
#include <QRectF>

#include <functional>

class QPainter;

namespace valdrun::map {

// Paints `area` (in the painter's coordinates without a transform of its
// own) with `paint`, when `parallel` in horizontal bands on the threads of
// the global thread pool and the calling one at once. The software scene
// graph paints on one thread, and blending hundreds of small pictures, or a
// large one scaled, costs by the pixel; the painter itself spreads over
// threads only its large fills (such as the tiles). Waking the threads
// takes about a tenth of a millisecond: worth it for large work only.
//
// `paint` gets a painter clipped to its band, with the painter's device
// transform, opacity, composition mode and hints, and the band in the
// coordinates of `area`; it combines its transforms with the painter's
// (setTransform(transform, true), translate) and only reads anything but
// the painter. Bands meet on whole device pixels, and pictures are blended
// pixel by pixel, so the bands paint what painting `area` at once paints;
// this is done where the painter paints no image of its own.
void paintInBands(QPainter& painter, const QRect& area, bool parallel,
                  const std::function<void(QPainter&, const QRectF&)>& paint);

}  // namespace valdrun::map
