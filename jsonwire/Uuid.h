#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jsonwire {

// A 128-bit UUID compared as a value. Written in upper case, read in either case,
// always in the 8-4-4-4-12 form.
class Uuid {
public:
    Uuid() = default;
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A new random (version 4) UUID from the system's random source.
    static Uuid random();
    // Exactly 36 characters: hex digits in groups of 8, 4, 4, 4, 12 separated by hyphens.
    static std::optional<Uuid> parse(std::string_view text);

    std::string toString() const;  // upper case
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace jsonwire
