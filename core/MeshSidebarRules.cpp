/*
 * Decides what the mesh sidebar shows: which main area applies for the node and port counts, each
 * section's title, and the node list's rows. meshSidebarRows appends rows section by section, so
 * the vector's order is the display order. The guarded and base rows appear only when their number
 * is known and found in input.nodes, while the directlyHeard and otherMesh rows are taken as
 * given.
 */
#include "core/MeshSidebarRules.h"

#include <algorithm>

namespace valdrun::core {

MeshSidebarContent meshSidebarContent(std::size_t nodeCount, std::size_t portCount) {
    // Nodes take precedence even when ports are listed; the port count matters only when nodeCount
    // is zero.
    if (nodeCount > 0) return MeshSidebarContent::nodes;
    return portCount > 0 ? MeshSidebarContent::ports : MeshSidebarContent::noPorts;
}

std::string_view meshSidebarSectionTitle(MeshSidebarSection section) {
    switch (section) {
    case MeshSidebarSection::activeBaseStation: return "Active base station";
    case MeshSidebarSection::guardedDevice: return "Guarded device";
    case MeshSidebarSection::directlyHeard: return "Nearby · directly heard";
    case MeshSidebarSection::meshNodes: return "Mesh nodes";
    case MeshSidebarSection::base: return "Base";
    case MeshSidebarSection::emptyMesh: return "";
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return "";
}

std::vector<MeshSidebarRow> meshSidebarRows(const MeshSidebarInput& input) {
    using Kind = MeshSidebarRow::Kind;
    // True only when a number is given and some node in input.nodes carries it; an absent number
    // is never listed.
    const auto listed = [&](std::optional<std::uint32_t> number) {
        return number && std::any_of(input.nodes.begin(), input.nodes.end(),
                                     [&](const MeshNode& node) { return node.number() == *number; });
    };

    std::vector<MeshSidebarRow> rows;
    if (input.connected) rows.push_back({MeshSidebarSection::activeBaseStation, Kind::baseStation});
    if (listed(input.guardedNode)) {
        rows.push_back({MeshSidebarSection::guardedDevice, Kind::node, *input.guardedNode});
    }
    for (const MeshNode& node : input.directlyHeard) {
        rows.push_back({MeshSidebarSection::directlyHeard, Kind::node, node.number()});
    }
    for (const MeshNode& node : input.otherMesh) {
        rows.push_back({MeshSidebarSection::meshNodes, Kind::node, node.number()});
    }
    // This is the only row built with isBase set to true.
    if (listed(input.localNode)) rows.push_back({MeshSidebarSection::base, Kind::node, *input.localNode, true});
    // The notice appears when the base's own node is the only one reported. For example, nodes
    // holding just node 7 with localNode 7 gives the notice, while an empty node list or an
    // unknown local number gives none.
    const bool onlyTheBase = input.localNode && !input.nodes.empty() &&
                             std::all_of(input.nodes.begin(), input.nodes.end(), [&](const MeshNode& node) {
                                 return node.number() == *input.localNode;
                             });
    if (onlyTheBase) rows.push_back({MeshSidebarSection::emptyMesh, Kind::notice});
    return rows;
}

}  // namespace valdrun::core
