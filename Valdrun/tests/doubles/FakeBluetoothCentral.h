#pragma once

#include "Valdrun/platform/BluetoothCentral.h"

namespace valdrun::testing {

// A central whose state and advertisements the test sets; it records what the
// monitor asked of it.
class FakeBluetoothCentral final : public BluetoothCentral {
public:
    CentralState state() const override { return state_; }
    void scanForPeripherals() override {
        ++scanCalls;
        scanning = true;
    }
    void stopScan() override {
        ++stopCalls;
        scanning = false;
    }

    void setState(CentralState state) {
        state_ = state;
        if (onStateChanged) onStateChanged();
    }
    void advertise(const Advertisement& advertisement) {
        if (onAdvertisement) onAdvertisement(advertisement);
    }

    bool scanning = false;
    int scanCalls = 0;
    int stopCalls = 0;

private:
    CentralState state_ = CentralState::unknown;
};

}  // namespace valdrun::testing
