#pragma once

#include <JsonWire.h>

#include <array>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace valdrun::core {

// Enumerations whose cases travel and persist as fixed texts. Each one
// specialises RawValues with `cases`: every case with its raw value, in the
// order in which the enumeration lists them.
template <class E>
struct RawValues;

template <class E>
concept RawValueEnum = std::is_enum_v<E> && requires { RawValues<E>::cases; };

// Every case, in declaration order.
template <RawValueEnum E>
constexpr auto allCases() {
    constexpr auto& table = RawValues<E>::cases;
    std::array<E, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i) cases[i] = table[i].first;
    return cases;
}

template <RawValueEnum E>
constexpr std::string_view rawValue(E value) {
    for (const auto& [candidate, text] : RawValues<E>::cases) {
        if (candidate == value) return text;
    }
    return {};
}

// The identity that pickers and lists use: the raw value.
template <RawValueEnum E>
constexpr std::string_view id(E value) {
    return rawValue(value);
}

// The case whose raw value equals `text` exactly (case-sensitive), or absent.
template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
    for (const auto& [candidate, raw] : RawValues<E>::cases) {
        if (raw == text) return candidate;
    }
    return std::nullopt;
}

// JSON coding as the raw value; any other text fails to decode.
template <RawValueEnum E>
struct RawValueCodec {
    static E decode(const jsonwire::Json& value) {
        const auto text = jsonwire::decodeString(value);
        if (const auto decoded = fromRawValue<E>(text)) return *decoded;
        std::string known;
        for (const auto& [candidate, raw] : RawValues<E>::cases) known += (known.empty() ? "" : ", ") + std::string(raw);
        throw jsonwire::DecodeError("\"" + text + "\" is not one of " + known + ".");
    }
    static jsonwire::Json encode(E value) { return std::string(rawValue(value)); }
};

}  // namespace valdrun::core
