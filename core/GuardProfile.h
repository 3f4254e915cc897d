#pragma once

#include "RawValueEnum.h"

#include <array>
#include <string_view>
#include <utility>

namespace valdrun::core {

// What kind of thing the guard watches; it chooses the icon and the wording of
// the movement alert. Persisted by its raw value.
enum class GuardProfile { general, bicycle };

template <>
struct RawValues<GuardProfile> {
    static constexpr std::array cases{
        std::pair{GuardProfile::general, std::string_view("general")},
        std::pair{GuardProfile::bicycle, std::string_view("bicycle")},
    };
};

// "General" or "Bicycle".
std::string_view title(GuardProfile profile);
// The name of the system symbol image shown for the profile.
std::string_view systemImage(GuardProfile profile);

}  // namespace valdrun::core

template <>
struct jsonwire::Codec<valdrun::core::GuardProfile> : valdrun::core::RawValueCodec<valdrun::core::GuardProfile> {};
