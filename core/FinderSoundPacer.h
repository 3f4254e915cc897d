#pragma once

#include "core/BluetoothProximityBand.h"
#include "core/Uptime.h"

#include <chrono>
#include <optional>

namespace valdrun::core {

// Paces the finder's guidance sound: the closer the device, the shorter the
// least time between two sounds. A weak signal gets none, and neither does a
// device not heard for more than 5 s.
class FinderSoundPacer {
public:
    // The least time between two sounds for a device in `band`; none for weak.
    static std::optional<std::chrono::milliseconds> interval(BluetoothProximityBand band);

    // Whether a sound is due at `now` for a device in `band` last heard at
    // `lastHeard`. A sound that is due counts as played.
    bool soundDue(BluetoothProximityBand band, Uptime lastHeard, Uptime now);

private:
    std::optional<Uptime> lastSound_;  // none: never
};

}  // namespace valdrun::core
