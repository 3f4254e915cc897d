#pragma once

#include <filesystem>
#include <optional>

namespace valdrun {

// The application's data folder: "<XDG data home>/Valdrun" (~/.local/share/Valdrun),
// where the monitors keep their JSON files.
std::filesystem::path dataFolder();

// The folder of the mesh's records: "<XDG data home>/Corvane Valdrun"
// (~/.local/share/Corvane Valdrun), where the model keeps its position and
// message files, and where the running copy holds its lock (InstanceLock).
std::filesystem::path meshDataFolder();

// The user's runtime folder ($XDG_RUNTIME_DIR), which the session makes and
// removes; absent when it is not set or not an absolute path.
std::optional<std::filesystem::path> runtimeFolder();

}  // namespace valdrun
