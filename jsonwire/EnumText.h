#pragma once

// Enumerations that travel and persist as fixed texts. Each one specialises
// EnumText with one table; the lookups and the JSON codec below read that table
// in both directions, so a value and its text cannot drift apart.

#include "jsonwire/JsonWire.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace jsonwire {

// Specialise with:
//   static constexpr std::string_view kind;  // names the type in errors: "region"
//   static constexpr std::array table{std::pair{E::a, std::string_view("a")}, …};
// listing every case once, in the enumeration's own order.
template <class E>
struct EnumText;

template <class E>
concept TextEnum = std::is_enum_v<E> && requires {
    EnumText<E>::kind;
    EnumText<E>::table;
};

// Every case, in table order.
template <TextEnum E>
constexpr auto enumCases() {
    constexpr auto& table = EnumText<E>::table;
    std::array<E, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i) cases[i] = table[i].first;
    return cases;
}

template <TextEnum E>
constexpr std::string_view enumText(E value) {
    for (const auto& [entry, text] : EnumText<E>::table) {
        if (entry == value) return text;
    }
    return {};
}

// Exact and case-sensitive; absent for any text outside the table.
template <TextEnum E>
constexpr std::optional<E> enumFromText(std::string_view text) {
    for (const auto& [entry, candidate] : EnumText<E>::table) {
        if (candidate == text) return entry;
    }
    return std::nullopt;
}

// Coded as its text; any other text fails to decode, naming the accepted ones.
template <TextEnum E>
struct Codec<E> {
    static E decode(const Json& value) {
        const std::string text = decodeString(value);
        if (const auto decoded = enumFromText<E>(text)) return *decoded;
        std::string accepted;
        for (const auto& [entry, candidate] : EnumText<E>::table) {
            accepted += (accepted.empty() ? "" : ", ") + std::string(candidate);
        }
        throw DecodeError("\"" + text + "\" is not a valid " + std::string(EnumText<E>::kind) + " (one of " +
                          accepted + ").");
    }
    static Json encode(E value) { return std::string(enumText(value)); }
};

}  // namespace jsonwire
