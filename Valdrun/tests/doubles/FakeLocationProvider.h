/*
 * A location provider the test controls. Requests from the code under test only raise counters.
 * setAuthorization, deliver and fail push a state change, fixes or an error at once to whichever
 * callbacks that code has set.
 */
#pragma once

#include "Valdrun/platform/LocationProvider.h"

namespace valdrun::testing {

// A location service whose authorisation and answers the test decides.
class FakeLocationProvider final : public LocationProvider {
public:
    LocationAuthorization authorization() const override { return authorization_; }
    void requestWhenInUseAuthorization() override { ++authorizationRequests; }
    void requestLocation() override { ++locationRequests; }
    void stopUpdatingLocation() override { ++stopCalls; }

    void setAuthorization(LocationAuthorization authorization) {
        authorization_ = authorization;
        // The new value is stored before the callback runs, so a handler that calls
        // authorization() already sees it.
        if (onAuthorizationChanged) onAuthorizationChanged();
    }
    void deliver(const std::vector<LocationFix>& fixes) {
        if (onLocations) onLocations(fixes);
    }
    void fail(const LocationError& error) {
        if (onError) onError(error);
    }

    int authorizationRequests = 0;
    int locationRequests = 0;
    int stopCalls = 0;

private:
    LocationAuthorization authorization_ = LocationAuthorization::notDetermined;
};

}  // namespace valdrun::testing
