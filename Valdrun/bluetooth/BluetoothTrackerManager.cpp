// The Bluetooth monitor: construction, published state, scanning, discovery,
// waking and the finder's wiring. Tracking and alerts are in
// BluetoothTrackerManagerTracking.cpp.
#include "Valdrun/bluetooth/BluetoothTrackerManager.h"

#include "Valdrun/bluetooth/BluetoothMonitorTexts.h"
#include "Valdrun/bluetooth/TrackedDevicesFile.h"
#include "Valdrun/platform/DataFolder.h"
#include "Valdrun/platform/LogindWakeMonitor.h"
#include "Valdrun/platform/OsascriptRunner.h"
#include "Valdrun/platform/QtBluetoothCentral.h"
#include "Valdrun/platform/QtLocationProvider.h"
#include "Valdrun/platform/QtSoundPlayer.h"
#include "Valdrun/platform/ShownName.h"

#include "core/RowByRowUpdate.h"

#include <algorithm>

namespace valdrun {

using namespace std::chrono_literals;

namespace {

// Unless the finder is running, an advertisement from a device that comes less than 2 s after the
// last one processed for it is dropped. For example, at 10.0 s, 11.5 s and 12.0 s on the uptime,
// the 11.5 s one is skipped and the 12.0 s one passes, because the test is a strict less-than.
constexpr auto processingInterval = 2s;  // per device, outside the finder
// This is the scan refresh timer's interval. Each timeout asks views to redraw and, while the
// radio scans, checks for loss alerts.
constexpr auto refreshInterval = 5s;

}  // namespace

// Each platform service is made fresh here and then owned by the monitor. Clock, notifier and
// settings pass through by reference, and the monitor keeps references to the clock and notifier,
// so the caller must keep them alive while the monitor exists.
BluetoothTrackerServices BluetoothTrackerServices::system(Clock& clock, Notifier& notifier, QSettings& settings) {
    return {clock,
            notifier,
            settings,
            std::make_unique<QtBluetoothCentral>(clock),
            std::make_unique<QtLocationProvider>(),
            std::make_unique<LogindWakeMonitor>(),
            std::make_unique<QtSoundPlayer>(),
            std::make_unique<OsascriptRunner>(),
            std::make_unique<TrackedDevicesFile>(dataFolder() / "tracked-bluetooth-devices.json")};
}

// The UUID is parsed only once, on the first call, into a function-local static. Every later call
// returns a reference to that same object.
const Uuid& BluetoothTrackerManager::meshtasticService() {
    static const Uuid service = *Uuid::parse("6BA1B218-15A8-461F-9FA8-5DCAE273EAFD");
    return service;
}

// The services arrive by value and their owned parts are moved into members. The sound player goes
// to the finder, and the script runner and settings go to the iMessage delivery, so this class
// keeps neither itself.
BluetoothTrackerManager::BluetoothTrackerManager(BluetoothTrackerServices services, QObject* parent)
    : QObject(parent),
      clock_(services.clock),
      notifier_(services.notifier),
      central_(std::move(services.central)),
      location_(std::move(services.location)),
      wake_(std::move(services.wake)),
      trackedStore_(std::move(services.trackedDevices)),
      finder_(services.clock, std::move(services.sound)),
      iMessage_(services.clock, services.settings, std::move(services.scriptRunner)) {
    // The finder's and the iMessage delivery's signals are re-emitted as this object's own change
    // signals. The properties that read through to them (trackedID, isFinding, finderSoundEnabled
    // and the iMessage ones) therefore notify without this class storing their values.
    connect(&finder_, &BluetoothFinder::trackedIDChanged, this, &BluetoothTrackerManager::trackedIDChanged);
    connect(&finder_, &BluetoothFinder::isFindingChanged, this, &BluetoothTrackerManager::isFindingChanged);
    connect(&finder_, &BluetoothFinder::soundEnabledChanged, this, &BluetoothTrackerManager::finderSoundEnabledChanged);
    // On each finder tick, views redraw first, and then the finder is asked whether the guidance
    // sound is due.
    connect(&finder_, &BluetoothFinder::ticked, this, [this] {
        emit refreshed();
        playFinderSoundIfNeeded();
    });
    connect(&iMessage_, &IMessageAlertDelivery::enabledChanged, this,
            &BluetoothTrackerManager::iMessageAlertsEnabledChanged);
    connect(&iMessage_, &IMessageAlertDelivery::recipientChanged, this,
            &BluetoothTrackerManager::iMessageRecipientChanged);
    connect(&iMessage_, &IMessageAlertDelivery::statusChanged, this, &BluetoothTrackerManager::iMessageStatusChanged);
    // A failed iMessage becomes the passing error alert. It replaces any earlier passing alert but
    // leaves the notice told at creation.
    connect(&iMessage_, &IMessageAlertDelivery::failed, this,
            [this](const QString& description) { setErrorMessage(description); });

    // The file is read only here. The list is assigned directly rather than through
    // setTrackedDevices, so no row or list signals fire during construction.
    const auto loaded = trackedStore_->load();
    trackedDevices_ = QList<core::TrackedBluetoothDevice>(loaded.begin(), loaded.end());
    // Told once, now, and on show until dismissed: the saves of discovery's
    // sightings that then fail for the same file stay quiet, as the notice
    // says that they are not saved; a change of the user's that is not kept
    // is still told (saveTrackedDevices).
    if (const auto unreadable = trackedStore_->unreadableAtLoad()) {
        // Marking the failure as shown also keeps the destructor from printing a warning for a
        // failed save at quit.
        saveFailureShown_ = true;
        errorAlert_.tellUntilDismissed(*unreadable +
                                       " Until that changes, the devices you track and where they are seen are "
                                       "shown but not saved, and are lost when Valdrun quits.");
    }
    // A file beyond its bound was kept aside; the list begins anew and saves,
    // and a failure of its saves is news.
    if (const auto keptAside = trackedStore_->keptAsideAtLoad()) errorAlert_.tellUntilDismissed(*keptAside);

    // Every callback below captures this. The destructor clears each one before the members are
    // destroyed.
    location_->onAuthorizationChanged = [this] { locationAuthorizationChanged(); };
    location_->onLocations = [this](const std::vector<LocationFix>& fixes) { locationsUpdated(fixes); };
    location_->onError = [this](const LocationError& error) { locationFailed(error); };

    central_->onStateChanged = [this] { centralStateChanged(); };
    central_->onAdvertisement = [this](const Advertisement& advertisement) { processAdvertisement(advertisement); };

    wake_->onWake = [this] { resumedFromSuspend(); };

    // Location is asked for only when at least one device is tracked whose sightings it can date.
    if (!trackedDevices_.isEmpty()) requestLocationAccessOrFix();
}

BluetoothTrackerManager::~BluetoothTrackerManager() {
    // The services may outlive this object by a moment; they must not call back.
    central_->onStateChanged = nullptr;
    central_->onAdvertisement = nullptr;
    wake_->onWake = nullptr;
    location_->onAuthorizationChanged = nullptr;
    location_->onLocations = nullptr;
    location_->onError = nullptr;

    // At quit: the sighting discovery held back is the one a user looks for
    // after losing something. Only standard error is left to tell a failure
    // to, and a failure the window told already is not told again.
    heldBackSaveTimer_.reset();
    // The held-back save timer is gone by this point, so the save below is the only write of the
    // held-back changes. The list is copied into a std::vector for the store.
    if (discoveryChangesHeldBack_) {
        const auto failure = trackedStore_->save(std::vector(trackedDevices_.begin(), trackedDevices_.end()));
        if (failure && !saveFailureShown_)
            qWarning("Could not save the tracked Bluetooth devices: %s", qPrintable(*failure));
    }
}

// Old and new rows are matched by device id, and the row signals fire from inside
// updateAndAnnounceRows, so devicesChanged always comes last.
void BluetoothTrackerManager::setDevices(QList<DiscoveredTracker> devices) {
    core::updateAndAnnounceRows(*this,
                                {&BluetoothTrackerManager::deviceInserted, &BluetoothTrackerManager::deviceChanged,
                                 &BluetoothTrackerManager::deviceRemoved, &BluetoothTrackerManager::devicesReset},
                                devices_, std::move(devices), [](const DiscoveredTracker& device) { return device.id; });
    emit devicesChanged();
}

void BluetoothTrackerManager::setState(const QString& state) {
    state_ = state;
    emit stateChanged();
}

void BluetoothTrackerManager::setIsScanning(bool scanning) {
    isScanning_ = scanning;
    emit isScanningChanged();
}

void BluetoothTrackerManager::setTrackedDevices(QList<core::TrackedBluetoothDevice> devices) {
    core::updateAndAnnounceRows(
        *this,
        {&BluetoothTrackerManager::trackedDeviceInserted, &BluetoothTrackerManager::trackedDeviceChanged,
         &BluetoothTrackerManager::trackedDeviceRemoved, &BluetoothTrackerManager::trackedDevicesReset},
        trackedDevices_, std::move(devices), [](const core::TrackedBluetoothDevice& device) { return device.id; });
    emit trackedDevicesChanged();
}

void BluetoothTrackerManager::setErrorMessage(std::optional<QString> message) { errorAlert_.set(message); }

void BluetoothTrackerManager::dismissErrorMessage() { errorAlert_.dismiss(); }

// QML sees an absent alert as an empty string, so an empty string written back clears the passing
// alert, and any other text becomes the passing alert.
void BluetoothTrackerManager::setErrorMessageText(const QString& message) {
    setErrorMessage(message.isEmpty() ? std::nullopt : std::optional(message));
}

// A null QUuid tells QML that the finder has no device.
QUuid BluetoothTrackerManager::trackedQUuid() const {
    const auto& id = finder_.trackedID();
    return id ? toQUuid(*id) : QUuid();
}

// A device gets an entry only when an advertisement is fully processed. startScanning empties the
// map when it is not finding, so a device not heard since then gives none.
std::optional<Uptime> BluetoothTrackerManager::liveHeardAt(const Uuid& id) const {
    const auto heard = liveHeardAt_.find(id);
    if (heard == liveHeardAt_.end()) return std::nullopt;
    return heard->second;
}

// The finder may hold an id that is not in the live list, for example after a scan emptied the
// list. In that case the result is none.
std::optional<DiscoveredTracker> BluetoothTrackerManager::trackedDevice() const {
    const auto& id = finder_.trackedID();
    if (!id) return std::nullopt;
    for (const auto& device : devices_)
        if (device.id == *id) return device;
    return std::nullopt;
}

// Every power change rewrites the status text. Example: Bluetooth is switched off during a scan,
// so endScan stops it but keeps scanRequested_. When Bluetooth is back on, the scan starts again
// because isScanning_ is false.
void BluetoothTrackerManager::centralStateChanged() {
    const CentralState centralState = central_->state();
    setState(centralStateText(centralState));
    if (centralState == CentralState::poweredOn) {
        if (scanRequested_ && !isScanning_) startScanning();
        return;  // a running scan keeps running
    }
    if (isScanning_) endScan();
}

// The request is recorded before the power check, so a scan asked for while the central is off
// starts once it powers on.
void BluetoothTrackerManager::startScanning() {
    scanRequested_ = true;
    if (central_->state() != CentralState::poweredOn) {
        setState(centralStateText(central_->state()));
        return;
    }
    // While the finder runs, the live list, heard times and estimators are kept, so the device
    // being found keeps its smoothing. Otherwise each scan begins with an empty list.
    if (!finder_.isFinding()) {
        setDevices({});
        liveHeardAt_.clear();
        proximityEstimators_.clear();
    }
    setIsScanning(true);
    lossWatch_.openWindow();
    setState("Looking for Bluetooth devices…");
    startScanRefreshTimer();
    scanRadio();
}

// Clearing the request means that a later power-on does not restart the scan.
void BluetoothTrackerManager::stopScanning() {
    scanRequested_ = false;
    endScan();
    setState(devices_.isEmpty() ? "No Bluetooth devices found" : "Choose a Bluetooth device");
}

// Stops the radio and closes the scan window; the request to scan is kept.
void BluetoothTrackerManager::endScan() {
    central_->stopScan();
    isRadioScanning_ = false;
    setIsScanning(false);
    stopScanRefreshTimer();
    lossWatch_.closeWindow();
}

void BluetoothTrackerManager::scanRadio() {
    isRadioScanning_ = true;
    central_->scanForPeripherals();
}

// Because of the early return, calls from both startScanning and startFinding leave a single
// timer.
void BluetoothTrackerManager::startScanRefreshTimer() {
    if (scanRefreshTimer_) return;
    scanRefreshTimer_ = clock_.makeTimer();
    scanRefreshTimer_->onTimeout = [this] {
        emit refreshed();
        // Losses are checked only while the radio is scanning.
        if (isRadioScanning_) checkLossAlerts();
    };
    scanRefreshTimer_->start(refreshInterval, true);
}

void BluetoothTrackerManager::stopScanRefreshTimer() {
    if (scanRefreshTimer_) scanRefreshTimer_->stop();
    scanRefreshTimer_.reset();
}

void BluetoothTrackerManager::resumedFromSuspend() {
    // Every tracked device must be heard again after a wake before its loss counts.
    if (isScanning_) {
        lossWatch_.openWindow();
    } else {
        lossWatch_.closeWindow();
    }
    // After a wake, the radio is restarted only when a scan was requested and the finder is not
    // running.
    if (scanRequested_ && !finder_.isFinding()) scanRadio();
}

// The wall-clock time dates the row shown. The uptime drives the throttle and the heard times.
void BluetoothTrackerManager::processAdvertisement(const Advertisement& advertisement) {
    const Uuid& id = advertisement.identifier;
    const Instant now = clock_.now();
    const Uptime heardAt = clock_.uptime();

    if (!finder_.isFinding()) {
        const auto last = lastProcessedAdvertisement_.find(id);
        if (last != lastProcessedAdvertisement_.end() && heardAt - last->second < processingInterval) return;
    }
    // The time is recorded even when the estimator then yields no snapshot, so the throttle also
    // counts advertisements that changed nothing.
    lastProcessedAdvertisement_[id] = heardAt;

    auto listed = std::find_if(devices_.cbegin(), devices_.cend(), [&](const auto& d) { return d.id == id; });
    // Once a device has advertised the Meshtastic service, its row stays marked even if later
    // advertisements leave that service out.
    const bool wasMeshtastic = listed != devices_.cend() && listed->isMeshtastic;
    const auto& services = advertisement.serviceUuids;
    const bool isMeshtastic =
        wasMeshtastic || std::find(services.begin(), services.end(), meshtasticService()) != services.end();

    // The peripheral name is preferred, then the local name. Otherwise the name is "Bluetooth
    // device " followed by the first four characters of the id's text.
    QString name;
    if (advertisement.peripheralName) {
        name = *advertisement.peripheralName;
    } else if (advertisement.localName) {
        name = *advertisement.localName;
    } else {
        name = "Bluetooth device " + QString::fromStdString(id.toString()).left(4);
    }

    // The estimator is copied, fed this RSSI and stored back only if it returns a snapshot. Until
    // then, the device is neither listed nor counted as heard.
    const auto known = proximityEstimators_.find(id);
    auto estimator = known != proximityEstimators_.end() ? known->second : core::BluetoothProximityEstimator(10);
    const auto snapshot = estimator.add(advertisement.rssi);
    if (!snapshot) return;
    proximityEstimators_.insert_or_assign(id, estimator);

    const DiscoveredTracker device{id,
                                   name,
                                   isMeshtastic,
                                   snapshot->rawRSSI,
                                   snapshot->smoothedRSSI,
                                   snapshot->trend,
                                   snapshot->band,
                                   now,
                                   snapshot->sampleCount};
    liveHeardAt_[id] = heardAt;
    // Replaced in place, so the list keeps the order of first discovery.
    const auto position = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.id == id; });
    if (position != devices_.end()) {
        *position = device;
        emit deviceChanged(int(position - devices_.begin()));
    } else {
        devices_.append(device);
        emit deviceInserted(int(devices_.size() - 1));
    }
    emit devicesChanged();

    // Only devices in the tracked list update their tracked record and sightings.
    if (std::any_of(trackedDevices_.begin(), trackedDevices_.end(), [&](const auto& r) { return r.id == id; }))
        updateTrackedDevice(device, heardAt);

    // The finder's device shows its live RSSI, and while finding, other devices leave the status
    // alone. Otherwise the status counts the list, giving "Found 1 Bluetooth device" or "Found 3
    // Bluetooth devices".
    if (finder_.trackedID() == id) {
        setState("Live signal · " + QString::number(device.rssi) + " dBm");
    } else if (!finder_.isFinding()) {
        const auto count = devices_.size();
        setState("Found " + QString::number(count) + " Bluetooth device" + (count == 1 ? "" : "s"));
    }
}

// While the central is off, only the status text changes and the finder does not start.
void BluetoothTrackerManager::startFinding(const Uuid& id) {
    if (central_->state() != CentralState::poweredOn) {
        setState(centralStateText(central_->state()));
        return;
    }
    finder_.start(id);
    // Smoothing and trend start afresh for the device.
    proximityEstimators_.insert_or_assign(id, core::BluetoothProximityEstimator(10));
    const auto listed = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.id == id; });
    if (listed != devices_.end()) {
        // The listed row drops to zero samples and an acquiring trend, so the view shows the fresh
        // start before new samples arrive.
        listed->sampleCount = 0;
        listed->trend = core::BluetoothProximityTrend::acquiring;
        emit deviceChanged(int(listed - devices_.begin()));
        emit devicesChanged();
    }
    // Scanning is flagged here directly, not through startScanning. The live list is kept and the
    // loss watch's window is not opened.
    startScanRefreshTimer();
    setIsScanning(true);
    isRadioScanning_ = true;
    const auto found = std::find_if(devices_.cbegin(), devices_.cend(), [&](const auto& d) { return d.id == id; });
    // The name is isolated: one that reads right to left keeps the "…" after it.
    setState("Finding " + (found != devices_.cend() ? shownName(found->name) : QString("device")) + "…");
    central_->scanForPeripherals();
}

// stopScanning also clears the scan request, so the radio stops along with the finder.
void BluetoothTrackerManager::stopFinding() {
    finder_.stop();
    stopScanning();
}

// Nothing plays unless the finder's device is listed and has a heard time.
void BluetoothTrackerManager::playFinderSoundIfNeeded() {
    const auto device = trackedDevice();
    if (!device) return;
    if (const auto heard = liveHeardAt(device->id)) finder_.playSoundIfDue(device->band, *heard);
}

}  // namespace valdrun
