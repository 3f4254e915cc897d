#pragma once

#include <cstdint>
#include <optional>

namespace valdrun::core {

// How recently and how directly a node was heard.
class MeshNodeReachability {
public:
    enum class Kind {
        mesh,           // heard within the window, through the mesh
        directlyHeard,  // heard within the window with a hop count of 0
        stale,          // never heard, or not within the window
    };

    // `hops` is absent when the radio reported no hop count.
    static MeshNodeReachability mesh(std::optional<std::uint32_t> hops) { return {Kind::mesh, hops}; }
    static MeshNodeReachability directlyHeard() { return {Kind::directlyHeard, std::nullopt}; }
    static MeshNodeReachability stale() { return {Kind::stale, std::nullopt}; }

    Kind kind() const { return kind_; }
    // The hop count of a `mesh` value; always absent for the other kinds.
    std::optional<std::uint32_t> hops() const { return hops_; }

    friend bool operator==(const MeshNodeReachability&, const MeshNodeReachability&) = default;

private:
    MeshNodeReachability(Kind kind, std::optional<std::uint32_t> hops) : kind_(kind), hops_(hops) {}

    Kind kind_;
    std::optional<std::uint32_t> hops_;
};

}  // namespace valdrun::core
