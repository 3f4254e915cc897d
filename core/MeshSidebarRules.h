#pragma once

#include "core/MeshNode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace valdrun::core {

// What the Meshtastic sidebar's main area shows, the first that applies:
// the node list while the mesh has reported a node, else the USB devices to
// verify while any is listed, else the notice that no radio was found.
enum class MeshSidebarContent { noPorts, ports, nodes };
MeshSidebarContent meshSidebarContent(std::size_t nodeCount, std::size_t portCount);

// The sections of the node list, in the order they are shown.
enum class MeshSidebarSection {
    activeBaseStation,  // the connected port, with its Disconnect button
    guardedDevice,
    directlyHeard,
    meshNodes,
    base,       // the base radio's own node
    emptyMesh,  // the notice that no remote node was heard; untitled
};
std::string_view meshSidebarSectionTitle(MeshSidebarSection section);

// One row of the node list: the base station's port, a node, or the notice.
struct MeshSidebarRow {
    enum class Kind { baseStation, node, notice };

    MeshSidebarSection section;
    Kind kind;
    std::uint32_t nodeNumber = 0;  // rows of kind `node`
    bool isBase = false;           // the base radio's own node: no badge for being heard, no menu

    friend bool operator==(const MeshSidebarRow&, const MeshSidebarRow&) = default;
};

// The node list's rows, section by section; a section whose condition fails
// is left out. `directlyHeard` and `otherMesh` are the model's two sidebar
// lists (without the base radio's node and the guarded node).
struct MeshSidebarInput {
    const std::vector<MeshNode>& nodes;
    const std::vector<MeshNode>& directlyHeard;
    const std::vector<MeshNode>& otherMesh;
    bool connected = false;  // a port is connected
    std::optional<std::uint32_t> localNode;
    std::optional<std::uint32_t> guardedNode;
};
std::vector<MeshSidebarRow> meshSidebarRows(const MeshSidebarInput& input);

}  // namespace valdrun::core
