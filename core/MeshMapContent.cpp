/*
 * Builds the mesh map's data anew on each call from nodes and position history: the positions to
 * frame, one marker per positioned node with its colour and symbol, and the movement path of one
 * node.
 */
#include "core/MeshMapContent.h"

#include "core/MeshPositionHistory.h"
#include "core/NameIsolation.h"

namespace valdrun::core {

std::vector<MeshPosition> positionedMeshtasticDevices(const std::vector<MeshNode>& nodes) {
    std::vector<MeshPosition> positions;
    for (const MeshNode& node : nodes) {
        if (node.position()) positions.push_back(*node.position());
    }
    return positions;
}

std::vector<MeshMapMarker> meshMapMarkers(const std::vector<MeshNode>& nodes, std::optional<std::uint32_t> guardedNode,
                                          GuardProfile profile) {
    std::vector<MeshMapMarker> markers;
    for (const MeshNode& node : nodes) {
        if (!node.position()) continue;
        // Comparing the optional with a number is false when no node is guarded, so then every
        // marker is blue.
        const bool guarded = guardedNode == node.number();
        // An empty long name falls back to the short name before isolation.
        markers.push_back({node.number(), isolatedName(node.longName().empty() ? node.shortName() : node.longName()),
                           node.position()->latitude(), node.position()->longitude(), guarded ? "orange" : "blue",
                           guarded ? systemImage(profile) : "location.fill"});
    }
    return markers;
}

std::vector<MeshPosition> meshMapMovementPath(std::optional<std::uint32_t> movementNode,
                                              const std::vector<MeshPosition>& history, jsonwire::Instant now) {
    if (!movementNode) return {};
    auto path = MeshPositionHistory::recentMovementPositions(*movementNode, history, now);
    // A single position cannot form a line, so fewer than two gives no path at all.
    if (path.size() < 2) return {};
    return path;
}

}  // namespace valdrun::core
