#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace valdrun {

// The XDG data home, byte for byte as the environment names it:
// $XDG_DATA_HOME when it is set and absolute, otherwise $HOME/.local/share.
std::filesystem::path dataHome();

// What the user is told at start when the data home's name is not UTF-8:
// the files are kept there as named, but what takes the folder through a
// QString (the bridge lookup) cannot reach it, and the notice names where it
// looks instead. Absent for a name that is UTF-8.
std::optional<QString> dataHomeNotice();

// The application's data folder: "<XDG data home>/Valdrun" (~/.local/share/Valdrun),
// where the monitors keep their JSON files.
std::filesystem::path dataFolder();

// The folder of the mesh's records: "<XDG data home>/Corvane Valdrun"
// (~/.local/share/Corvane Valdrun), where the model keeps its position and
// message files, and where the running copy holds its lock (InstanceLock).
std::filesystem::path meshDataFolder();

// A folder looked for, and why it is not had, when it is not.
struct FolderFound {
    std::optional<std::filesystem::path> folder;
    QString whyNot;  // for the log, when there is no folder
};

// The user's runtime folder ($XDG_RUNTIME_DIR), which the session makes and
// removes. Where the session sets none (su, cron, some remote logins), a
// folder of this user's own in /tmp, "valdrun-<user id>", stands in, as the
// base-directory rules ask: like the runtime folder it is on this machine,
// writable when the home is not, and emptied at boot, and every copy of this
// user finds the same one whatever its environment. Absent when neither can
// be had; whyNot then names the folder in /tmp and says why it is not used.
FolderFound runtimeFolder();

// The folder `name` in `parent`, a folder where anyone may make names (as
// /tmp, whose sticky bit keeps others from moving or removing what this user
// made there), when it is this user's alone: made with mode 0700 when
// missing, and taken only when it is a folder, not a link, owned by this
// user and closed to everyone else. Anyone may have made it first, so what
// is found there is checked and never changed. When it is not taken, whyNot
// says what was found, as a predicate: "is open to other users (mode 0755)".
FolderFound privateFolderIn(const std::filesystem::path& parent, const std::string& name);

}  // namespace valdrun
