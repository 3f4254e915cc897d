#pragma once

#include "Valdrun/platform/WakeMonitor.h"

namespace valdrun::testing {

// Wakes when the test says so.
class ManualWakeMonitor final : public WakeMonitor {
public:
    void wake() {
        if (onWake) onWake();
    }
};

}  // namespace valdrun::testing
