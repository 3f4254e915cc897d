/*
 * Reads the application model's values from the user settings and writes the parked position back.
 * Each value is parsed from its whole text and checked for its range, and one that fails reads as
 * absent, or as the default for the radius. The parked position round-trips through compact JSON
 * whose timestamp counts seconds since the reference date.
 */
#include "core/StoredModelSettings.h"

#include "core/RawValueEnum.h"

#include "jsonwire/JsonWire.h"

#include <charconv>
#include <cmath>

namespace valdrun::core::StoredModelSettings {

std::optional<std::uint32_t> nodeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // The text is parsed into 64 bits, so "4294967296" is read whole and then refused by the range
    // check instead of wrapping; trailing text such as "12 " leaves ptr short of end.
    if (error != std::errc() || ptr != end || text.empty() || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

double parkingRadius(std::optional<std::string_view> text) {
    if (!text) return defaultParkingRadius;
    double value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, error] = std::from_chars(text->data(), end, value);
    // Anything after the number, or no number at all, falls back to the default instead of
    // failing.
    if (error != std::errc() || ptr != end) return defaultParkingRadius;
    // 0 is what an unset radius reads as; a radius that is not a positive
    // number would make every report count as outside, or none.
    if (!std::isfinite(value) || value <= 0) return defaultParkingRadius;
    return value;
}

std::optional<GuardProfile> guardProfile(std::string_view text) { return fromRawValue<GuardProfile>(text); }

std::optional<std::string> encodeParkedPosition(const MeshPosition& position) {
    return jsonwire::encodeLine(position.toJson(InstantCoding::secondsSinceReferenceDate));
}

std::optional<MeshPosition> decodeParkedPosition(std::string_view bytes) {
    try {
        return MeshPosition::fromJson(jsonwire::parse(bytes), InstantCoding::secondsSinceReferenceDate);
    } catch (const jsonwire::DecodeError&) {
        // Both a failed decode and an error from the JSON library mean the bytes hold no such
        // position.
        return std::nullopt;
    } catch (const jsonwire::Json::exception&) {
        return std::nullopt;
    }
}

}  // namespace valdrun::core::StoredModelSettings
