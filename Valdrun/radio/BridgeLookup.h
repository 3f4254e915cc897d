#pragma once

// Where the application looks for the bridge program, in order; the first
// candidate that is an executable file wins. Nothing is remembered between
// lookups, so a bridge installed or removed meanwhile is seen at once.

#include <QString>
#include <QStringList>

#include <optional>

namespace valdrun {

struct BridgeSearchPlaces {
    QString environmentPath;   // CORVANE_TARNWICK_PATH; empty when unset or empty
    QString dataHome;          // the XDG data home, such as ~/.local/share
    QString executableFolder;  // the folder of the running program
};

// The places of the current process.
BridgeSearchPlaces currentBridgeSearchPlaces();

// 1. CORVANE_TARNWICK_PATH; 2. "Corvane Valdrun/Bridge/Tarnwick" in the data
// home; 3. "Tarnwick" next to the running program; 4. "../Tarnwick/Tarnwick"
// from the program's folder (a bridge built in the same build tree);
// 5. /usr/local/bin/corvane-tarnwick; 6. /usr/bin/corvane-tarnwick. Places that
// are unknown add no candidate.
QStringList bridgeCandidates(const BridgeSearchPlaces& places);

// The first path that names an existing regular file (after symbolic links)
// that the current user may execute.
std::optional<QString> firstExecutableFile(const QStringList& paths);

}  // namespace valdrun
