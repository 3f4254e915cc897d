#pragma once

#include "core/MeshPosition.h"

namespace valdrun::core::MeshMath {

// Great-circle distance in metres by the haversine formula on a sphere of radius
// 6,371,000 m; only latitude and longitude take part. The guard compares these
// results exactly, so the arithmetic is fixed (see the source).
double distanceMeters(const MeshPosition& from, const MeshPosition& to);

// Whether the position can lie on Earth: a latitude within ±90° and a
// longitude within ±180°, both finite. Distances from any other position mean
// nothing (an overflowing latitude makes the haversine NaN).
bool hasValidCoordinates(const MeshPosition& position);

}  // namespace valdrun::core::MeshMath
