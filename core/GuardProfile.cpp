/*
 * Gives each guard profile its display title and its symbol image name.
 */
#include "core/GuardProfile.h"

namespace valdrun::core {

std::string_view title(GuardProfile profile) {
    switch (profile) {
    case GuardProfile::general: return "General";
    case GuardProfile::bicycle: return "Bicycle";
    }
    // An empty view for a value outside the enum, such as one cast from an integer.
    return {};
}

std::string_view systemImage(GuardProfile profile) {
    switch (profile) {
    case GuardProfile::general: return "shield.checkered";
    case GuardProfile::bicycle: return "bicycle";
    }
    return {};
}

}  // namespace valdrun::core
