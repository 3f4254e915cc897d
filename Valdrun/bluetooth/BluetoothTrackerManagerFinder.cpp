// The Bluetooth monitor's finder: one device's live signal, with a sound that
// repeats faster the closer the device is.
#include "Valdrun/bluetooth/BluetoothTrackerManager.h"

#include "Valdrun/bluetooth/BluetoothMonitorTexts.h"

#include <algorithm>

namespace valdrun {

using namespace std::chrono_literals;

namespace {

// The finder timer runs on this 250 ms interval. Each timeout redraws views and may play the
// sound.
constexpr auto finderTick = 250ms;

}  // namespace

// If the central is not powered on, only the status text changes and neither the finder nor its
// timer starts.
void BluetoothTrackerManager::startFinding(const Uuid& id) {
    if (central_->state() != CentralState::poweredOn) {
        setState(centralStateText(central_->state()));
        return;
    }
    setTrackedID(id);
    setIsFinding(true);
    proximityEstimators_.insert_or_assign(id, core::BluetoothProximityEstimator(10));

    const auto listed = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.id == id; });
    if (listed != devices_.end()) {
        listed->sampleCount = 0;
        listed->trend = core::BluetoothProximityTrend::acquiring;
        emit deviceChanged(int(listed - devices_.begin()));
        emit devicesChanged();
    }
    startFinderTimer();
    startScanRefreshTimer();
    setIsScanning(true);
    isRadioScanning_ = true;
    const auto found = std::find_if(devices_.cbegin(), devices_.cend(), [&](const auto& d) { return d.id == id; });
    setState("Finding " + (found != devices_.cend() ? found->name : QString("device")) + "…");
    central_->scanForPeripherals();
}

// The finding flag is cleared before the timer goes, and the timer's callback returns early when
// that flag is off.
void BluetoothTrackerManager::stopFinding() {
    setIsFinding(false);
    setTrackedID(std::nullopt);
    if (finderTimer_) finderTimer_->stop();
    finderTimer_.reset();
    stopScanning();
}

// Any running timer is stopped and replaced, so repeated starts leave only one.
void BluetoothTrackerManager::startFinderTimer() {
    if (finderTimer_) finderTimer_->stop();
    finderTimer_ = clock_.makeTimer();
    finderTimer_->onTimeout = [this] {
        if (!isFinding_) return;
        emit refreshed();
        playFinderSoundIfNeeded();
    };
    finderTimer_->start(finderTick, true);
}

// The sound plays only when it is enabled, the device is listed and heard, and the pacer finds it
// due, given the device's band, when it was heard and the current uptime.
void BluetoothTrackerManager::playFinderSoundIfNeeded() {
    if (!finderSoundEnabled_) return;
    const auto device = trackedDevice();
    if (!device) return;
    const auto heard = liveHeardAt(device->id);
    if (heard && finderSound_.soundDue(device->band, *heard, clock_.uptime())) sound_->play();
}

}  // namespace valdrun
