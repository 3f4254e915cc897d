/*
 * Supplies one PrintTo overload per result type, so a failed expectation prints the result's kind
 * with its fields. gtest finds PrintTo by argument-dependent lookup, so these overloads must stay
 * in the namespace that declares the types.
 */
#pragma once

// Readable gtest failure output for the core's result types.

#include "core/BicycleMovementDetector.h"
#include "core/MeshNodeReachability.h"

#include <ostream>

namespace valdrun::core {

inline void PrintTo(const MeshNodeReachability& value, std::ostream* out) {
    switch (value.kind()) {
    case MeshNodeReachability::Kind::mesh:
        *out << "mesh(hops: ";
        // An absent hop count prints as "none" instead of being dereferenced.
        if (value.hops()) *out << *value.hops(); else *out << "none";
        *out << ")";
        break;
    case MeshNodeReachability::Kind::directlyHeard: *out << "directlyHeard"; break;
    case MeshNodeReachability::Kind::stale: *out << "stale"; break;
    }
}

inline void PrintTo(const BicycleMovementResult& value, std::ostream* out) {
    switch (value.kind()) {
    case BicycleMovementResult::Kind::inside: *out << "inside(" << value.distance() << ")"; break;
    case BicycleMovementResult::Kind::confirming:
        *out << "confirming(" << value.distance() << ", " << value.count() << ", " << value.required() << ")";
        break;
    case BicycleMovementResult::Kind::moved: *out << "moved(" << value.distance() << ")"; break;
    case BicycleMovementResult::Kind::ignored: *out << "ignored"; break;
    }
}

}  // namespace valdrun::core
