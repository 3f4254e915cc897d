#pragma once

// The application's words for an enumeration that travels and persists as
// fixed texts: its text is its raw value, and its identity in pickers and lists.
// The table itself is a jsonwire::EnumText specialisation, which also codes the
// enumeration in JSON.

#include "jsonwire/EnumText.h"

#include <optional>
#include <string_view>

namespace valdrun::core {

// Every case, in declaration order.
template <jsonwire::TextEnum E>
constexpr auto allCases() {
    return jsonwire::enumCases<E>();
}

template <jsonwire::TextEnum E>
constexpr std::string_view rawValue(E value) {
    return jsonwire::enumText(value);
}

template <jsonwire::TextEnum E>
constexpr std::string_view id(E value) {
    return jsonwire::enumText(value);
}

// The case whose raw value equals `text` exactly (case-sensitive), or absent.
template <jsonwire::TextEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
    return jsonwire::enumFromText<E>(text);
}

}  // namespace valdrun::core
