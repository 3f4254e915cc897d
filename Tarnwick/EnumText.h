#pragma once

// Enumerations that travel as text. Each enumeration specialises EnumNames with
// its table; the helpers below and the JSON codec use that one table in both
// directions, so a value and its text can never drift apart.

#include "JsonWire.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tarnwick {

// Specialise with:
//   static constexpr std::string_view kind;  // for messages: "region"
//   static constexpr std::array<std::pair<E, std::string_view>, N> table;
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::table;
    EnumNames<E>::kind;
};

template <NamedEnum E>
constexpr std::string_view toString(E value) {
    for (const auto& [entry, text] : EnumNames<E>::table) {
        if (entry == value) return text;
    }
    return {};
}

// Exact, case-sensitive; absent for any text outside the table.
template <NamedEnum E>
constexpr std::optional<E> fromString(std::string_view text) {
    for (const auto& [entry, name] : EnumNames<E>::table) {
        if (name == text) return entry;
    }
    return std::nullopt;
}

}  // namespace tarnwick

namespace jsonwire {

template <tarnwick::NamedEnum E>
struct Codec<E> {
    static E decode(const Json& value) {
        const std::string text = decodeString(value);
        if (const auto result = tarnwick::fromString<E>(text)) return *result;
        throw DecodeError("\"" + text + "\" is not a valid " + std::string(tarnwick::EnumNames<E>::kind) + ".");
    }
    static Json encode(E value) { return std::string(tarnwick::toString(value)); }
};

}  // namespace jsonwire
