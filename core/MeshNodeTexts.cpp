/*
 * Turns a node's state into the strings and theme symbols shown in its sidebar row and its
 * inspector. The functions keep no state: each reads the node or the values given and returns
 * text, using the node table's nearby window for reachability, isolatedName for names, and ICU
 * only for coordinates.
 */
#include "core/MeshNodeTexts.h"

#include "core/MeshNodeTable.h"
#include "core/NameIsolation.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <array>
#include <charconv>

namespace valdrun::core {

bool isGuardedBicycle(std::uint32_t number, std::optional<std::uint32_t> guardedNode, GuardProfile profile) {
    // An absent guarded node compares unequal to every number, so no node is the guarded bicycle
    // then.
    return guardedNode == number && profile == GuardProfile::bicycle;
}

ColouredSymbol nodeRowIcon(bool isBike, bool isBase) {
    if (isBike) return {"bicycle", "orange"};
    if (isBase) return {"cable.connector", "blue"};
    return {"sensor.tag.radiowaves.forward.fill", "blue"};
}

std::optional<std::string> nodeRowBatteryText(std::optional<std::uint32_t> batteryLevel) {
    if (!batteryLevel) return std::nullopt;
    // Values above 100 mean external power, so 101 gives "· Powered" and 87 gives "· 87%".
    if (*batteryLevel > 100) return "· Powered";
    return "· " + std::to_string(*batteryLevel) + "%";
}

std::optional<SymbolBadge> nodeRowBadge(const MeshNode& node, bool isBase, jsonwire::Instant now) {
    const bool heardDirectly = node.reachability(now, MeshNodeTable::nearbyWindowSeconds).kind() ==
                               MeshNodeReachability::Kind::directlyHeard;
    // The order decides which single badge wins: a directly heard node with a position shows the
    // waves, while the base radio, never given the waves, shows the location symbol if it has a
    // position.
    if (!isBase && heardDirectly) return SymbolBadge{"dot.radiowaves.left.and.right", "green", "Directly heard by the base"};
    if (node.position()) return SymbolBadge{"location.fill", "secondary", ""};
    return std::nullopt;
}

namespace NodeInspectorTexts {

ColouredSymbol icon(bool isGuarded, GuardProfile profile) {
    if (isGuarded) return {systemImage(profile), "orange"};
    return {"sensor.tag.radiowaves.forward.fill", "blue"};
}

std::string title(const MeshNode& node) {
    return node.longName().empty() ? "Meshtastic node" : isolatedName(node.longName());
}

std::string subtitle(const MeshNode& node) {
    if (node.shortName().empty()) return nodeNumberText(node.number());
    return isolatedName(node.shortName()) + " · " + nodeNumberText(node.number());
}

std::string power(std::optional<std::uint32_t> batteryLevel) {
    if (!batteryLevel) return std::string(notReported);
    if (*batteryLevel > 100) return "External power";
    return std::to_string(*batteryLevel) + "%";
}

std::string signal(std::optional<float> signalToNoise) {
    if (!signalToNoise) return std::string(notReported);
    std::array<char, 64> text{};
    // std::to_chars ignores the locale, so the point stays a point; 64 bytes hold any float in
    // fixed form with one decimal, the largest needing 39 integer digits.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(*signalToNoise),
                                      std::chars_format::fixed, 1);
    return std::string(text.data(), result.ptr) + " dB";
}

std::string hops(std::optional<std::uint32_t> hopsAway) {
    return hopsAway ? std::to_string(*hopsAway) : std::string(notReported);
}

std::string hardware(const MeshNode& node) { return node.hardware().empty() ? "Unknown" : node.hardware(); }

std::string connection(const MeshNode& node, std::optional<std::uint32_t> localNode, jsonwire::Instant now) {
    // The base radio is named before reachability is asked, whatever its last-seen time.
    if (localNode == node.number()) return "USB base";
    const MeshNodeReachability reachability = node.reachability(now, MeshNodeTable::nearbyWindowSeconds);
    switch (reachability.kind()) {
    case MeshNodeReachability::Kind::directlyHeard: return "Directly heard";
    case MeshNodeReachability::Kind::stale: return "Not heard recently";
    case MeshNodeReachability::Kind::mesh:
        if (!reachability.hops()) return "Mesh";
        return "Mesh · " + std::to_string(*reachability.hops()) + " hops";
    }
    // Reached only for a value outside the three kinds.
    return "Mesh";
}

std::string coordinate(double degrees, const std::string& locale) {
    // With locale "de", 52.520008 becomes "52,52001"; with "en", "52.52001".
    const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(where)
                                        .precision(icu::number::Precision::fixedFraction(5))
                                        .formatDouble(degrees, status)
                                        .toString(status);
    // On an ICU error the text falls back to std::to_string, which writes six fraction digits.
    if (U_FAILURE(status)) return std::to_string(degrees);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace NodeInspectorTexts

MovementControl movementControl(std::size_t recentPositions, bool pathShown) {
    // Fewer than two positions cannot draw a path, so the control is disabled and its tooltip says
    // why; the count text is built even for 0 or 1.
    const bool enough = recentPositions >= 2;
    return {std::to_string(recentPositions) + " points", pathShown ? "Hide Movement" : "Show Movement", enough,
            enough ? "Show movement recorded during the last 24 hours."
                   : "At least two positions from the last 24 hours are needed."};
}

}  // namespace valdrun::core
