#pragma once

#include "Valdrun/platform/Clock.h"

#include <QString>

#include <functional>
#include <vector>

namespace valdrun {

// Whether this program may learn the computer's location. The numbers are the
// ones the monitors reason with (3: may always ask).
enum class LocationAuthorization {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorizedAlways = 3,
    authorizedWhenInUse = 4,
};

struct LocationFix {
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = -1;  // metres; negative when the fix is not usable
    Instant timestamp;
};

struct LocationError {
    // 0: no location available at the moment (try later); 1: access denied;
    // anything else: another failure.
    int code = 0;
    QString description;
};

// One-shot location fixes with about a hundred metres of accuracy. Reports
// arrive on the main thread.
class LocationProvider {
public:
    virtual ~LocationProvider() = default;

    virtual LocationAuthorization authorization() const = 0;
    // Asks the user for access while the program is in use; the answer comes
    // through `onAuthorizationChanged`.
    virtual void requestWhenInUseAuthorization() = 0;
    // Asks for one fix; it comes through `onLocations` or `onError`.
    virtual void requestLocation() = 0;
    virtual void stopUpdatingLocation() = 0;

    std::function<void()> onAuthorizationChanged;
    std::function<void(const std::vector<LocationFix>&)> onLocations;
    std::function<void(const LocationError&)> onError;
};

}  // namespace valdrun
