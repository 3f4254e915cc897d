#pragma once

#include "jsonwire/JsonWire.h"

#include <cstdint>
#include <optional>

namespace valdrun::core {

// How a record writes and reads its instants. The bridge protocol and the
// application's position file use ISO 8601 text; the saved marked position uses
// seconds since 1 January 2001, as the monitors' files do.
enum class InstantCoding { iso8601, secondsSinceReferenceDate };

// One position report of a mesh node. Its fields are fixed at creation; two
// reports of the same place and time with different identifiers are different
// positions.
class MeshPosition {
public:
    MeshPosition(jsonwire::Uuid id, std::uint32_t nodeNumber, double latitude, double longitude,
                 std::optional<std::int32_t> altitude, jsonwire::Instant timestamp);

    const jsonwire::Uuid& id() const { return id_; }
    std::uint32_t nodeNumber() const { return nodeNumber_; }
    double latitude() const { return latitude_; }
    double longitude() const { return longitude_; }
    std::optional<std::int32_t> altitude() const { return altitude_; }
    jsonwire::Instant timestamp() const { return timestamp_; }

    // The position record's JSON object: `id`, `nodeNumber`, `latitude`,
    // `longitude`, `timestamp`, and `altitude` only when present.
    jsonwire::Json toJson(InstantCoding instants = InstantCoding::iso8601) const;
    // Throws jsonwire::DecodeError when a required key is missing or null, or a
    // value has the wrong type or range.
    static MeshPosition fromJson(const jsonwire::Json& object, InstantCoding instants = InstantCoding::iso8601);

    // Doubles compare numerically, so a NaN coordinate equals nothing.
    friend bool operator==(const MeshPosition&, const MeshPosition&) = default;

private:
    jsonwire::Uuid id_;
    std::uint32_t nodeNumber_;
    double latitude_;
    double longitude_;
    std::optional<std::int32_t> altitude_;
    jsonwire::Instant timestamp_;
};

}  // namespace valdrun::core

// Nested in other records (a node's position) with ISO 8601 instants.
template <>
struct jsonwire::Codec<valdrun::core::MeshPosition> {
    static valdrun::core::MeshPosition decode(const Json& v) { return valdrun::core::MeshPosition::fromJson(v); }
    static Json encode(const valdrun::core::MeshPosition& v) { return v.toJson(); }
};
