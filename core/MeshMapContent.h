#pragma once

#include "core/GuardProfile.h"
#include "core/MeshNode.h"
#include "core/MeshPosition.h"

#include "jsonwire/Instant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace valdrun::core {

// What the mesh map draws, from the model's state. Nothing is kept between
// calls: each view refresh asks again.

// The position of every node that has one, in the nodes' order (the display
// order): what the map frames when it fits its camera to the mesh.
std::vector<MeshPosition> positionedMeshtasticDevices(const std::vector<MeshNode>& nodes);

// One node's marker on the map.
struct MeshMapMarker {
    std::uint32_t number = 0;
    // The long name, else the short name, isolated where it could reorder
    // the text around it (isolatedName); a node with neither has no title.
    std::string title;
    double latitude = 0;
    double longitude = 0;
    // The theme colour of its disc: orange for the guarded node, else blue.
    std::string_view colour;
    // The white symbol on the disc: the guard profile's for the guarded node,
    // else "location.fill".
    std::string_view symbol;

    friend bool operator==(const MeshMapMarker&, const MeshMapMarker&) = default;
};

// A marker for every node that has a position, in the nodes' order (later
// markers are drawn above earlier ones).
std::vector<MeshMapMarker> meshMapMarkers(const std::vector<MeshNode>& nodes, std::optional<std::uint32_t> guardedNode,
                                          GuardProfile profile);

// The movement path the map draws: the node's positions of the 24 hours
// before `now`, earliest first, when there are at least two of them; else
// none (also without a node).
std::vector<MeshPosition> meshMapMovementPath(std::optional<std::uint32_t> movementNode,
                                              const std::vector<MeshPosition>& history, jsonwire::Instant now);

}  // namespace valdrun::core
