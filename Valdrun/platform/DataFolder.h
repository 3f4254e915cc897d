#pragma once

#include <filesystem>

namespace valdrun {

// The application's data folder: "<XDG data home>/Valdrun" (~/.local/share/Valdrun),
// where the monitors keep their JSON files.
std::filesystem::path dataFolder();

}  // namespace valdrun
