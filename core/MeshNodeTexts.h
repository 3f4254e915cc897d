#pragma once

#include "core/GuardProfile.h"
#include "core/MeshNode.h"
#include "core/PaneSymbols.h"

#include "jsonwire/Instant.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace valdrun::core {

// The texts and symbols by which the Meshtastic panes show one node: its row
// in the sidebar and its inspector. Colours are the theme's colour names.

// The guarded node, while the guard's profile is the bicycle.
bool isGuardedBicycle(std::uint32_t number, std::optional<std::uint32_t> guardedNode, GuardProfile profile);

// The row's leading symbol: an orange bicycle for the guarded bicycle, a blue
// connector for the base radio, else a blue tag.
ColouredSymbol nodeRowIcon(bool isBike, bool isBase);

// The row's battery text after the last-heard text: "· 87%" up to 100, "· Powered"
// above (the radio reports external power as 101); none without a level.
std::optional<std::string> nodeRowBatteryText(std::optional<std::uint32_t> batteryLevel);

// The row's badge, at most one: green waves for a node heard directly within
// the last hour (never on the base radio's row), else the position symbol
// when the node has a position.
std::optional<SymbolBadge> nodeRowBadge(const MeshNode& node, bool isBase, jsonwire::Instant now);

// The row's last-heard text without a last-seen time.
inline constexpr std::string_view notSeen = "Not seen";

// The inspector's texts. The node's names in them are isolated where they
// could reorder the text around them (isolatedName).
namespace NodeInspectorTexts {
inline constexpr std::string_view notReported = "Not reported";

// An orange profile symbol for the guarded node, else a blue tag.
ColouredSymbol icon(bool isGuarded, GuardProfile profile);
// The long name, or "Meshtastic node" (the short name is the subtitle's).
std::string title(const MeshNode& node);
// "BK · !abcd0001", or only the number without a short name.
std::string subtitle(const MeshNode& node);
// "87%" up to 100, "External power" above.
std::string power(std::optional<std::uint32_t> batteryLevel);
// One decimal with a point, whatever the locale: "-7.5 dB".
std::string signal(std::optional<float> signalToNoise);
std::string hops(std::optional<std::uint32_t> hopsAway);
std::string hardware(const MeshNode& node);
// How the base radio reaches the node: "USB base" for the base radio itself,
// else by how recently and directly it was heard within the last hour:
// "Directly heard", "Not heard recently", "Mesh", "Mesh · 2 hops".
std::string connection(const MeshNode& node, std::optional<std::uint32_t> localNode, jsonwire::Instant now);
// A latitude or longitude with exactly five fraction digits, in the locale's
// number format; `locale` as for ICU, empty for the process's.
std::string coordinate(double degrees, const std::string& locale = {});
}  // namespace NodeInspectorTexts

// The inspector's control for the node's path of the last 24 hours, given the
// number of positions recorded in that time.
struct MovementControl {
    std::string count;  // "3 points"
    std::string_view buttonTitle;
    bool enabled;
    std::string_view tooltip;

    friend bool operator==(const MovementControl&, const MovementControl&) = default;
};
MovementControl movementControl(std::size_t recentPositions, bool pathShown);

}  // namespace valdrun::core
