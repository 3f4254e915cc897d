#pragma once

#include <QByteArray>
#include <QList>

namespace valdrun::testing {

// The processes this program has started that are still running (zombies
// not counted), by their process ids.
QList<int> runningChildren();
// Those processes for a failed check: "still running: <pid> (<name>), …",
// or "none running".
QByteArray runningChildrenText();

}  // namespace valdrun::testing
