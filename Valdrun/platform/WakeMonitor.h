#pragma once

#include <functional>

namespace valdrun {

// Tells when the computer has woken from sleep. Reports arrive on the main thread.
class WakeMonitor {
public:
    virtual ~WakeMonitor() = default;
    std::function<void()> onWake;
};

}  // namespace valdrun
