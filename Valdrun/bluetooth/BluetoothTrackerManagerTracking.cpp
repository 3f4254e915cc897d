// The Bluetooth monitor's tracked devices: their file, the computer's
// location, and the loss and return alerts.
#include "Valdrun/bluetooth/BluetoothTrackerManager.h"

#include "Valdrun/bluetooth/BluetoothMonitorTexts.h"
#include "Valdrun/platform/ShownName.h"

#include "core/LossAlertDelay.h"
#include "core/StoreBounds.h"
#include "core/TextFolding.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <span>

namespace valdrun {

using namespace std::chrono_literals;

namespace {

constexpr auto discoverySaveInterval = 5s;
constexpr auto locationRequestInterval = 300s;
constexpr auto locationFreshness = 300s;
constexpr double minimumLossAlertDelay = 15;

template <class List>
auto findRecord(List& list, const Uuid& id) {
    return std::find_if(list.begin(), list.end(), [&](const auto& record) { return record.id == id; });
}

}  // namespace

void BluetoothTrackerManager::saveTrackedDevices(SaveTrigger trigger) {
    const Uptime startedAt = clock_.uptime();
    const auto failure = trackedStore_->save(std::vector(trackedDevices_.begin(), trackedDevices_.end()));
    if (!failure) {
        lastTrackedSave_ = startedAt;
        lastFailedSave_.reset();
        saveFailureShown_ = false;
        // The whole list went, with whatever discovery held back.
        discoveryChangesHeldBack_ = false;
        if (heldBackSaveTimer_) heldBackSaveTimer_->stop();
        return;
    }
    // The pause counts from the end of the try: a disk that fails only after
    // a time-out takes that long again at the earliest 5 s later.
    lastFailedSave_ = clock_.uptime();
    // What discovery held back is tried again by the timer, never from here,
    // so that the event loop runs between two tries however long each takes.
    if (discoveryChangesHeldBack_) startHeldBackSaveTimer();
    // The user hears of every change of theirs that was not kept; discovery's
    // retries alert once per failing episode, until a save works.
    if (trigger == SaveTrigger::discovery && saveFailureShown_) return;
    saveFailureShown_ = true;
    setErrorMessage("Could not save the tracked Bluetooth devices: " + *failure);
}

void BluetoothTrackerManager::track(const DiscoveredTracker& device) {
    if (findRecord(trackedDevices_, device.id) != trackedDevices_.end()) {
        setState("Already tracking " + shownName(device.name));
    } else if (std::size_t(trackedDevices_.size()) >= core::StoreBounds::trackedBluetoothDevicesCap) {
        setErrorMessage(trackingCapReachedMessage(shownName(device.name)));
        return;
    } else {
        const Instant now = clock_.now();
        const auto fix = freshLocation();
        core::TrackedBluetoothDevice record;
        record.id = device.id;
        record.name = core::TrackedBluetoothDevice::boundedName(device.name.toStdString());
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
        if (const auto heard = liveHeardAt(device.id)) lossWatch_.seen(device.id, *heard);
        saveTrackedDevices();
        setState("Tracking " + shownName(device.name));
    }
    requestLocationAccessOrFix();
}

void BluetoothTrackerManager::track(const QUuid& id) {
    const auto device = findRecord(devices_, fromQUuid(id));
    if (device != devices_.end()) track(DiscoveredTracker(*device));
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
    record->name = core::TrackedBluetoothDevice::boundedName(name.toStdString());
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
        lossWatch_.alertSwitchedOff(id);
    } else {
        notifier_.requestAuthorization();
        lossWatch_.alertSwitchedOn(id, liveHeardAt(id), clock_.uptime());
    }
    saveTrackedDevices();
}

void BluetoothTrackerManager::setLossAlertDelay(double seconds, const Uuid& id) {
    auto devices = trackedDevices_;
    const auto record = findRecord(devices, id);
    if (record == devices.end()) return;
    // At least 15 seconds (also for a value that is not a number), and at most
    // the year that the records keep.
    record->lossAlertDelay = core::boundedLossAlertDelay(seconds, minimumLossAlertDelay);
    setTrackedDevices(std::move(devices));
    lossWatch_.delayChanged(id);
    saveTrackedDevices();
}

void BluetoothTrackerManager::updateTrackedDevice(const DiscoveredTracker& device, Uptime heardAt) {
    auto devices = trackedDevices_;
    const auto record = findRecord(devices, device.id);
    const bool returned = lossWatch_.heard(device.id, heardAt, record->lossAlertEnabled);
    requestLocationIfNeeded();
    const auto fix = freshLocation();

    record->lastSeen = device.lastSeen;
    record->lastRSSI = device.rssi;
    if (fix) {
        record->latitude = fix->latitude;
        record->longitude = fix->longitude;
    }
    const core::TrackedBluetoothDevice updated = *record;
    setTrackedDevices(std::move(devices));

    if (returned) sendRecoveryAlert(updated);

    discoveryChangesHeldBack_ = true;
    saveOrHoldBackDiscoveryChanges();
}

void BluetoothTrackerManager::saveOrHoldBackDiscoveryChanges() {
    // Written at most every 5 seconds from discovery; after a failed save, the
    // next try waits as long, so a broken disk does not cost a write per
    // advertisement. What has to wait is written when the wait is over, not
    // left for the next advertisement, which may never come.
    if (discoverySaveAllowedAt() <= clock_.uptime()) {
        saveTrackedDevices(SaveTrigger::discovery);
    } else {
        startHeldBackSaveTimer();
    }
}

Uptime BluetoothTrackerManager::discoverySaveAllowedAt() const {
    Uptime allowedAt = clock_.uptime();
    for (const auto& last : {lastTrackedSave_, lastFailedSave_})
        if (last) allowedAt = std::max(allowedAt, *last + discoverySaveInterval);
    return allowedAt;
}

void BluetoothTrackerManager::startHeldBackSaveTimer() {
    if (!heldBackSaveTimer_) {
        heldBackSaveTimer_ = clock_.makeTimer();
        // Checked again when it fires: a timer may fire a little early, and a
        // failed save in between moves the moment on.
        heldBackSaveTimer_->onTimeout = [this] {
            if (discoveryChangesHeldBack_) saveOrHoldBackDiscoveryChanges();
        };
    }
    heldBackSaveTimer_->start(std::chrono::ceil<std::chrono::milliseconds>(discoverySaveAllowedAt() - clock_.uptime()),
                              false);
}

void BluetoothTrackerManager::checkLossAlerts() {
    if (!isScanning_ || central_->state() != CentralState::poweredOn) return;
    // A copy: sending an alert may change the list.
    const auto records = trackedDevices_;
    const auto due = lossWatch_.dueLossAlerts(std::span(records.constData(), size_t(records.size())), clock_.uptime());
    const Instant now = clock_.now();
    for (const auto& id : due) {
        const auto& record = *findRecord(records, id);
        notifier_.post(lossNotification(QString::fromStdString(record.name), record.id, record.lossAlertDelay, now));
        iMessage_.sendLossAlert(record);
    }
}

void BluetoothTrackerManager::sendRecoveryAlert(const core::TrackedBluetoothDevice& device) {
    notifier_.post(returnNotification(QString::fromStdString(device.name), device.id, clock_.now()));
    iMessage_.sendReturnAlert(device);
}

std::optional<LocationFix> BluetoothTrackerManager::freshLocation() const {
    if (!currentLocation_ || clock_.uptime() - *currentLocationTakenAt_ >= locationFreshness) return std::nullopt;
    return currentLocation_;
}

void BluetoothTrackerManager::requestLocationAccessOrFix() {
    switch (location_->authorization()) {
    case LocationAuthorization::authorizedAlways:
        requestLocationIfNeeded();
        break;
    case LocationAuthorization::notDetermined:
        location_->requestWhenInUseAuthorization();
        break;
    default:
        break;
    }
}

void BluetoothTrackerManager::requestLocationIfNeeded() {
    if (location_->authorization() != LocationAuthorization::authorizedAlways) return;
    const Uptime now = clock_.uptime();
    if (!lastLocationRequest_ || now - *lastLocationRequest_ >= locationRequestInterval) {
        lastLocationRequest_ = now;
        location_->requestLocation();
    }
}

void BluetoothTrackerManager::locationAuthorizationChanged() {
    if (location_->authorization() == LocationAuthorization::authorizedAlways) requestLocationIfNeeded();
}

void BluetoothTrackerManager::locationsUpdated(const std::vector<LocationFix>& fixes) {
    if (fixes.empty()) return;
    const LocationFix& fix = fixes.back();
    if (fix.horizontalAccuracy < 0) return;
    // The fix is dated on the wall clock; its age is taken once, on arrival,
    // and counted on from there on the uptime.
    const Instant now = clock_.now();
    const auto age = now > fix.timestamp ? now - fix.timestamp : fix.timestamp - now;
    currentLocation_ = fix;
    currentLocationTakenAt_ = clock_.uptime() - std::chrono::duration_cast<Uptime::duration>(age);
}

void BluetoothTrackerManager::locationFailed(const LocationError& error) {
    if (error.code == 0) return;  // nothing known for the moment; a later request may succeed
    setErrorMessage("The computer's location is unavailable: " + error.description);
}

}  // namespace valdrun
