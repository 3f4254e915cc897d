// The Bluetooth monitor's tracked devices: their file, the computer's
// location, and the loss and return alerts.
#include "Valdrun/bluetooth/BluetoothTrackerManager.h"

#include "Valdrun/bluetooth/BluetoothMonitorTexts.h"

#include "core/LossAlertDelay.h"
#include "core/TextFolding.h"

#include <algorithm>
#include <cmath>

namespace valdrun {

using namespace std::chrono_literals;

namespace {

constexpr auto discoverySaveInterval = 5s;
constexpr auto locationRequestInterval = 300s;
constexpr auto locationFreshness = 300s;
constexpr auto armedIfHeardWithin = 5s;
constexpr double minimumLossAlertDelay = 15;

template <class List>
auto findRecord(List& list, const Uuid& id) {
    return std::find_if(list.begin(), list.end(), [&](const auto& record) { return record.id == id; });
}

}  // namespace

// MARK: The file

void BluetoothTrackerManager::saveTrackedDevices(SaveTrigger trigger) {
    const Instant now = clock_.now();
    const auto failure = trackedFile_.save(std::vector(trackedDevices_.begin(), trackedDevices_.end()));
    if (!failure) {
        lastTrackedSave_ = now;
        lastFailedSave_.reset();
        saveFailureShown_ = false;
        return;
    }
    lastFailedSave_ = now;
    // The user hears of every change of theirs that was not kept; discovery's
    // retries alert once per failing episode, until a save works.
    if (trigger == SaveTrigger::discovery && saveFailureShown_) return;
    saveFailureShown_ = true;
    setErrorMessage("Could not save the tracked Bluetooth devices: " + *failure);
}

// MARK: User actions

void BluetoothTrackerManager::track(const DiscoveredTracker& device) {
    if (findRecord(trackedDevices_, device.id) != trackedDevices_.end()) {
        setState("Already tracking " + device.name);
    } else {
        const Instant now = clock_.now();
        const auto fix = freshLocation(now);
        core::TrackedBluetoothDevice record;
        record.id = device.id;
        record.name = device.name.toStdString();
        record.discoveredName = record.name;
        record.addedAt = now;
        record.lastSeen = device.lastSeen;
        record.lastRSSI = device.rssi;
        if (fix) {
            record.latitude = fix->latitude;
            record.longitude = fix->longitude;
        }
        record.lossAlertEnabled = false;
        record.lossAlertDelay = 30;

        auto devices = trackedDevices_;
        devices.append(record);
        const core::text::LocalizedStandardComparator before;
        std::stable_sort(devices.begin(), devices.end(),
                         [&](const auto& a, const auto& b) { return before(a.name, b.name); });
        setTrackedDevices(std::move(devices));
        saveTrackedDevices();
        setState("Tracking " + device.name);
    }
    requestLocationAccessOrFix();
}

void BluetoothTrackerManager::stopTracking(const Uuid& id) {
    auto devices = trackedDevices_;
    devices.removeIf([&](const auto& record) { return record.id == id; });
    setTrackedDevices(std::move(devices));
    saveTrackedDevices();
    if (trackedDevices_.isEmpty()) location_->stopUpdatingLocation();
}

void BluetoothTrackerManager::renameTrackedDevice(const Uuid& id, const QString& name) {
    auto devices = trackedDevices_;
    const auto record = findRecord(devices, id);
    if (record == devices.end()) return;
    record->name = name.toStdString();
    setTrackedDevices(std::move(devices));
    saveTrackedDevices();
}

void BluetoothTrackerManager::setLossAlert(bool enabled, const Uuid& id) {
    auto devices = trackedDevices_;
    const auto record = findRecord(devices, id);
    if (record == devices.end()) return;
    record->lossAlertEnabled = enabled;
    setTrackedDevices(std::move(devices));
    if (!enabled) {
        lossAlertedIDs_.erase(id);
    } else {
        notifier_.requestAuthorization();
        const Instant now = clock_.now();
        const auto live = findRecord(devices_, id);
        if (live != devices_.end() && now - live->lastSeen <= armedIfHeardWithin) heardThisScan_.insert(id);
    }
    saveTrackedDevices();
}

void BluetoothTrackerManager::setLossAlertDelay(double seconds, const Uuid& id) {
    auto devices = trackedDevices_;
    const auto record = findRecord(devices, id);
    if (record == devices.end()) return;
    // At least 15 seconds (also for a value that is not a number), and at most
    // the year that the records keep.
    const double delay = std::isnan(seconds) ? minimumLossAlertDelay : std::max(seconds, minimumLossAlertDelay);
    record->lossAlertDelay = std::min(delay, core::maximumLossAlertDelay);
    setTrackedDevices(std::move(devices));
    lossAlertedIDs_.erase(id);
    saveTrackedDevices();
}

// MARK: Discovery of a tracked device

void BluetoothTrackerManager::updateTrackedDevice(const DiscoveredTracker& device, Instant now) {
    heardThisScan_.insert(device.id);
    requestLocationIfNeeded(now);
    const bool wasAlerted = lossAlertedIDs_.erase(device.id) > 0;
    const auto fix = freshLocation(now);

    auto devices = trackedDevices_;
    const auto record = findRecord(devices, device.id);
    record->lastSeen = device.lastSeen;
    record->lastRSSI = device.rssi;
    if (fix) {
        record->latitude = fix->latitude;
        record->longitude = fix->longitude;
    }
    const core::TrackedBluetoothDevice updated = *record;
    setTrackedDevices(std::move(devices));

    if (wasAlerted && updated.lossAlertEnabled) sendRecoveryAlert(updated);

    // Saved at most every 5 seconds from here; after a failed save, the next
    // try waits as long, so a broken disk does not cost a write per advertisement.
    const Instant current = clock_.now();
    const bool saveDue = !lastTrackedSave_ || current - *lastTrackedSave_ >= discoverySaveInterval;
    const bool retryDue = !lastFailedSave_ || current - *lastFailedSave_ >= discoverySaveInterval;
    if (saveDue && retryDue) saveTrackedDevices(SaveTrigger::discovery);
}

// MARK: Alerts

void BluetoothTrackerManager::checkLossAlerts(Instant now) {
    if (!isScanning_ || central_->state() != CentralState::poweredOn || !monitoringStartedAt_) return;
    // A copy: sending an alert may change the list.
    const auto records = trackedDevices_;
    for (const auto& record : records) {
        if (!record.lossAlertEnabled || !heardThisScan_.contains(record.id) || lossAlertedIDs_.contains(record.id))
            continue;
        if (std::chrono::duration<double>(now - record.lastSeen).count() < record.lossAlertDelay) continue;
        lossAlertedIDs_.insert(record.id);
        notifier_.post(lossNotification(QString::fromStdString(record.name), record.id, record.lossAlertDelay, now));
        sendIMessageLossAlert(record);
    }
}

void BluetoothTrackerManager::sendRecoveryAlert(const core::TrackedBluetoothDevice& device) {
    notifier_.post(returnNotification(QString::fromStdString(device.name), device.id, clock_.now()));
    sendIMessageReturnAlert(device);
}

// MARK: Location

std::optional<LocationFix> BluetoothTrackerManager::freshLocation(Instant now) const {
    if (!currentLocation_) return std::nullopt;
    const auto age = now > currentLocation_->timestamp ? now - currentLocation_->timestamp
                                                        : currentLocation_->timestamp - now;
    if (age >= locationFreshness) return std::nullopt;
    return currentLocation_;
}

void BluetoothTrackerManager::requestLocationAccessOrFix() {
    switch (location_->authorization()) {
    case LocationAuthorization::authorizedAlways:
        requestLocationIfNeeded(clock_.now());
        break;
    case LocationAuthorization::notDetermined:
        location_->requestWhenInUseAuthorization();
        break;
    default:
        break;
    }
}

void BluetoothTrackerManager::requestLocationIfNeeded(Instant now) {
    if (location_->authorization() != LocationAuthorization::authorizedAlways) return;
    if (lastLocationRequest_ && now - *lastLocationRequest_ < locationRequestInterval) return;
    lastLocationRequest_ = now;
    location_->requestLocation();
}

void BluetoothTrackerManager::locationAuthorizationChanged() {
    if (location_->authorization() == LocationAuthorization::authorizedAlways) requestLocationIfNeeded(clock_.now());
}

void BluetoothTrackerManager::locationsUpdated(const std::vector<LocationFix>& fixes) {
    if (fixes.empty()) return;
    if (fixes.back().horizontalAccuracy >= 0) currentLocation_ = fixes.back();
}

void BluetoothTrackerManager::locationFailed(const LocationError& error) {
    if (error.code == 0) return;  // nothing known for the moment; a later request may succeed
    setErrorMessage("The Mac's location is unavailable: " + error.description);
}

}  // namespace valdrun
