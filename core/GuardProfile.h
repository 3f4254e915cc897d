#pragma once

#include "core/RawValueEnum.h"

#include <array>
#include <string_view>
#include <utility>

namespace valdrun::core {

// What kind of thing the guard watches; it chooses the icon and the wording of
// the movement alert. Persisted by its raw value.
enum class GuardProfile { general, bicycle };

}  // namespace valdrun::core

template <>
struct jsonwire::EnumText<valdrun::core::GuardProfile> {
    using enum valdrun::core::GuardProfile;
    static constexpr std::string_view kind = "guard profile";
    static constexpr std::array table{
        std::pair{general, std::string_view("general")},
        std::pair{bicycle, std::string_view("bicycle")},
    };
};

namespace valdrun::core {

// "General" or "Bicycle".
std::string_view title(GuardProfile profile);
// The name of the system symbol image shown for the profile.
std::string_view systemImage(GuardProfile profile);

}  // namespace valdrun::core
