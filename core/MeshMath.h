#pragma once

#include "core/MeshPosition.h"

namespace valdrun::core::MeshMath {

// Great-circle distance in metres by the haversine formula on a sphere of radius
// 6,371,000 m; only latitude and longitude take part. The guard compares these
// results exactly, so the arithmetic is fixed (see the source).
double distanceMeters(const MeshPosition& from, const MeshPosition& to);

}  // namespace valdrun::core::MeshMath
