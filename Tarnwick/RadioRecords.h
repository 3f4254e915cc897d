#pragma once

// The radio's own records (node database entries, positions, device metrics)
// turned into the bridge's value records. Pure functions: "now" is passed in.

#include "Tarnwick/ValueRecords.h"
#include "Tarnwick/proto/meshtastic.pb.h"

#include <cstdint>
#include <optional>

namespace tarnwick {

// A node the radio has not described yet: its number, empty texts, nothing else.
NodeValue blankNode(std::uint32_t number);

// The bridge's record of the radio's node database entry.
NodeValue nodeValue(const meshtastic::NodeInfo& info, jsonwire::Instant now);

// Which of the position's own times stamp the report when `timestamp` is 0.
enum class PositionClock {
    timestampOrTime,  // a position packet: `timestamp`, else `time`, else now
    timestampOnly,    // a node database entry: `timestamp`, else now
};

// A position report, or nothing when the position lacks either coordinate
// (presence counts, not value: 0 is a coordinate on the equator).
std::optional<PositionValue> positionValue(const meshtastic::Position& position, std::uint32_t nodeNumber,
                                           PositionClock clock, jsonwire::Instant now);

// A float from the radio as the bridge keeps it: a value that is not finite has
// no JSON form and would make every later line about its node undeliverable, so
// it counts as not reported.
std::optional<float> finiteOrAbsent(float value);

// Seconds since 1970-01-01 UTC, as the radio counts time.
jsonwire::Instant instantFromUnixSeconds(std::uint32_t seconds);

}  // namespace tarnwick
