/*
 * Keeps a connection's node records in display order together with an index from node number to
 * position, so lookups go through a hash map and lists need no sorting when drawn. nodes_ and
 * keys_ are parallel vectors kept in step by every change, and positions_ maps each number to its
 * index in both. upsert inserts by binary search when the guarded node is the one the table is
 * already ordered for, and otherwise falls back to sortForDisplay, which rebuilds order and index
 * from scratch.
 */
#include "core/MeshNodeTable.h"

#include "core/MeshMessage.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>

namespace valdrun::core {

bool compareNodesForDisplay(const MeshNode& a, const MeshNode& b, std::optional<std::uint32_t> guarded,
                            const text::LocalizedStandardComparator& names) {
    // The guarded node goes before every other node; without one, or when neither side is guarded,
    // the long names decide.
    if (guarded && a.number() == *guarded) return true;
    if (guarded && b.number() == *guarded) return false;
    return names.compare(a.longName(), b.longName()) < 0;
}

MeshNodeTable::MeshNodeTable(const std::string& locale) : names_(locale) {}

namespace {

// The place of a node in display order; a total order, so the incremental
// insertion below gives the same list as a stable sort by node number first.
std::tuple<bool, const std::string&, std::uint32_t> rank(std::uint32_t number, const std::string& key,
                                                         std::optional<std::uint32_t> guarded) {
    // false sorts before true, so the guarded node comes first; the number breaks ties between
    // equal keys, and since the table holds each number once, no two entries rank equal.
    return {guarded != number, key, number};
}

}  // namespace

bool MeshNodeTable::before(std::size_t i, std::uint32_t number, const std::string& key) const {
    return rank(nodes_[i].number(), keys_[i], orderedFor_) < rank(number, key, orderedFor_);
}

std::optional<MeshPosition> MeshNodeTable::upsert(MeshNode node, std::optional<std::uint32_t> guarded) {
    const std::uint32_t number = node.number();
    std::string key = names_.sortKey(node.longName());
    std::optional<MeshPosition> previous;
    // Indices below firstMoved keep their entries; when the node is new, only the insertion point
    // can shift anything.
    std::size_t firstMoved = nodes_.size();
    if (const auto it = positions_.find(number); it != positions_.end()) {
        const std::size_t old = it->second;
        previous = nodes_[old].position();
        nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(old));
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(old));
        positions_.erase(it);
        firstMoved = old;
    }

    // A different guarded node changes which entry comes first, so the whole order is rebuilt;
    // sortForDisplay also records the new guarded node and refills positions_.
    if (guarded != orderedFor_) {
        nodes_.push_back(std::move(node));
        keys_.push_back(std::move(key));
        sortForDisplay(guarded);
        return previous;
    }

    // Binary search for the first entry that does not come before the node.
    std::size_t low = 0, high = nodes_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (before(middle, number, key)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(low), std::move(node));
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(low), std::move(key));
    // Erasing at old shifts later entries down and inserting at low shifts them up, so only
    // indices from the smaller of the two are stale: with old 5 and low 2, entries from 2 onward
    // are renumbered while 0 and 1 keep theirs.
    firstMoved = std::min(firstMoved, low);
    for (std::size_t i = firstMoved; i < nodes_.size(); ++i) positions_[nodes_[i].number()] = i;
    return previous;
}

void MeshNodeTable::sortForDisplay(std::optional<std::uint32_t> guarded) {
    orderedFor_ = guarded;
    std::vector<std::size_t> order(nodes_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // std::sort is not stable, but rank is a total order over distinct node numbers, so the result
    // is the same either way.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return rank(nodes_[a].number(), keys_[a], guarded) < rank(nodes_[b].number(), keys_[b], guarded);
    });
    std::vector<MeshNode> nodes;
    std::vector<std::string> keys;
    nodes.reserve(order.size());
    keys.reserve(order.size());
    // Moving through the index permutation keeps each node beside its own key.
    for (const std::size_t i : order) {
        nodes.push_back(std::move(nodes_[i]));
        keys.push_back(std::move(keys_[i]));
    }
    nodes_ = std::move(nodes);
    keys_ = std::move(keys);
    positions_.clear();
    for (std::size_t i = 0; i < nodes_.size(); ++i) positions_[nodes_[i].number()] = i;
}

void MeshNodeTable::clear() {
    positions_.clear();
    nodes_.clear();
    keys_.clear();
}

const MeshNode* MeshNodeTable::find(std::uint32_t number) const {
    const auto it = positions_.find(number);
    // The pointer is into nodes_, so any later upsert, sort or clear may leave it dangling.
    return it == positions_.end() ? nullptr : &nodes_[it->second];
}

std::string MeshNodeTable::displayName(std::uint32_t number) const {
    // Checked before the lookup, so a node recorded under the broadcast number is still shown as
    // Everyone.
    if (number == broadcastNodeNumber) return "Everyone";
    if (const MeshNode* node = find(number)) return nodeName(*node);
    return nodeNumberText(number);
}

std::vector<MeshNode> MeshNodeTable::sidebarNodes(std::optional<std::uint32_t> localNode,
                                                  std::optional<std::uint32_t> guarded, jsonwire::Instant now,
                                                  bool directlyHeard) const {
    std::vector<MeshNode> kept;
    for (const MeshNode& node : nodes_) {
        // An empty optional compares unequal to every number, so without a base radio or guarded
        // node nothing is skipped on its account.
        if (node.number() == localNode || node.number() == guarded) continue;
        const bool heardDirectly =
            node.reachability(now, nearbyWindowSeconds).kind() == MeshNodeReachability::Kind::directlyHeard;
        if (heardDirectly == directlyHeard) kept.push_back(node);
    }
    return kept;
}

std::vector<MeshNode> MeshNodeTable::directlyHeardNodes(std::optional<std::uint32_t> localNode,
                                                        std::optional<std::uint32_t> guarded,
                                                        jsonwire::Instant now) const {
    return sidebarNodes(localNode, guarded, now, true);
}

std::vector<MeshNode> MeshNodeTable::otherMeshNodes(std::optional<std::uint32_t> localNode,
                                                    std::optional<std::uint32_t> guarded,
                                                    jsonwire::Instant now) const {
    return sidebarNodes(localNode, guarded, now, false);
}

}  // namespace valdrun::core
