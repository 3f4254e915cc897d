#pragma once

#include <QList>

namespace valdrun::testing {

// The processes this program has started that are still running (zombies
// not counted), by their process ids.
QList<int> runningChildren();

}  // namespace valdrun::testing
