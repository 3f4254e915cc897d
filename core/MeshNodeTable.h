#pragma once

#include "core/MeshNode.h"
#include "core/MeshPosition.h"
#include "core/TextFolding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace valdrun::core {

// The display order of nodes: the guarded node first, then all others by long
// name in the localized standard order. Nodes whose long names are the same
// keep the order they are given in (a stable sort).
bool compareNodesForDisplay(const MeshNode& a, const MeshNode& b, std::optional<std::uint32_t> guarded,
                            const text::LocalizedStandardComparator& names);

// The mesh's nodes of one connection: the last record received for each node
// number, and the same records in display order (see compareNodesForDisplay;
// among equal long names, ascending node numbers), which is what a stable
// sort of the records taken in node-number order gives.
//
// Each record's collation key is computed once, when the record arrives, so
// that keeping the order of a large table stays cheap.
class MeshNodeTable {
public:
    // `locale` as for text::LocalizedStandardComparator; empty: the process's.
    explicit MeshNodeTable(const std::string& locale = {});

    // Replaces the record of node.number() whole (fields are not merged) and
    // puts the table in display order for `guarded`. Returns the position of
    // the record replaced, if it had one.
    std::optional<MeshPosition> upsert(MeshNode node, std::optional<std::uint32_t> guarded);
    // Puts the table in display order for `guarded`; none orders by long name only.
    void sortForDisplay(std::optional<std::uint32_t> guarded);
    void clear();

    // In display order as of the last upsert or sort.
    const std::vector<MeshNode>& nodes() const { return nodes_; }
    const MeshNode* find(std::uint32_t number) const;
    std::size_t size() const { return nodes_.size(); }

    // "Everyone" for the broadcast address; else the node's long name, else its
    // short name, else the number as "!%08x". Only an empty name counts as
    // missing: a name of blanks is shown as it is.
    std::string displayName(std::uint32_t number) const;

    // The sidebar's lists, in display order, leaving out the base radio and
    // the guarded node: the nodes heard directly within the last hour, and
    // all the others (heard through the mesh, or not lately).
    std::vector<MeshNode> directlyHeardNodes(std::optional<std::uint32_t> localNode,
                                             std::optional<std::uint32_t> guarded, jsonwire::Instant now) const;
    std::vector<MeshNode> otherMeshNodes(std::optional<std::uint32_t> localNode, std::optional<std::uint32_t> guarded,
                                         jsonwire::Instant now) const;

    // How recently a node must have been heard to count as heard at all.
    static constexpr double nearbyWindowSeconds = 3600;

private:
    // Whether display position i comes before a node with this number and key.
    bool before(std::size_t i, std::uint32_t number, const std::string& key) const;
    std::vector<MeshNode> sidebarNodes(std::optional<std::uint32_t> localNode, std::optional<std::uint32_t> guarded,
                                       jsonwire::Instant now, bool directlyHeard) const;

    text::LocalizedStandardComparator names_;
    std::unordered_map<std::uint32_t, std::size_t> positions_;  // number → index in nodes_
    std::vector<MeshNode> nodes_;                               // display order
    std::vector<std::string> keys_;                             // each node's long-name sort key
    std::optional<std::uint32_t> orderedFor_;                   // the guarded node nodes_ is ordered for
};

}  // namespace valdrun::core
