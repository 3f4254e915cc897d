#pragma once

#include "Valdrun/bluetooth/BluetoothFinder.h"
#include "Valdrun/bluetooth/DiscoveredTracker.h"
#include "Valdrun/bluetooth/IMessageAlertDelivery.h"
#include "Valdrun/bluetooth/TrackedDevicesStore.h"
#include "Valdrun/platform/BluetoothCentral.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/platform/LocationProvider.h"
#include "Valdrun/platform/MessagesScriptRunner.h"
#include "Valdrun/platform/Notifier.h"
#include "Valdrun/platform/QtUuid.h"
#include "Valdrun/platform/ShownErrorAlert.h"
#include "Valdrun/platform/SoundPlayer.h"
#include "Valdrun/platform/WakeMonitor.h"

#include "core/BluetoothLossWatch.h"
#include "core/BluetoothProximityEstimator.h"
#include "core/TrackedBluetoothDevice.h"

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>

namespace valdrun {

// What the Bluetooth monitor works with. The monitor owns the services made
// for it; clock, notifier and settings are shared with the rest of the
// application.
struct BluetoothTrackerServices {
    Clock& clock;
    Notifier& notifier;
    QSettings& settings;  // the application's settings
    std::unique_ptr<BluetoothCentral> central;
    std::unique_ptr<LocationProvider> location;
    std::unique_ptr<WakeMonitor> wake;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<MessagesScriptRunner> scriptRunner;  // iMessage delivery
    std::unique_ptr<TrackedDevicesStore> trackedDevices;

    // The real services of this computer; the file lies in the data folder.
    static BluetoothTrackerServices system(Clock& clock, Notifier& notifier, QSettings& settings);
};

// The Bluetooth monitor: scans for Bluetooth Low Energy devices, lists what it
// hears, tracks the user's chosen devices (persisted in
// tracked-bluetooth-devices.json) with loss and return alerts, records where
// the computer was when it heard them, and runs the warmer-or-colder finder
// with its guidance sound.
//
// The rules (when a device counts as lost or back, when the finder's sound is
// due) live in core: BluetoothLossWatch and FinderSoundPacer. This class wires
// them to the central, the timers, the files and the published properties.
// The finder (BluetoothFinder) and the delivery of alerts by iMessage
// (IMessageAlertDelivery) are objects of their own that this one owns; their
// state is published here.
//
// The error alert (errorMessage) shows what creation told of the tracked
// devices' file (kept aside, or not readable) until the user dismisses it,
// followed by the latest passing alert (a failed save, the computer's
// location unavailable, a failed iMessage); see core::ErrorAlertText.
//
// Main thread only. Every assignment of a published property emits its change
// signal, even when the value stays the same; `refreshed` asks views to redraw
// without any property changing (ages shown, the finder's display).
//
// Rows: besides its whole-list signal, each list tells what happened to which
// row (…Inserted, …Changed, …Removed with the row, or …Reset for anything
// larger), each right after that one step, the list already in its new state,
// and before the whole-list signal. A list model calls begin…/end… back to
// back from them; their slots must not change the monitor.
class BluetoothTrackerManager final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<valdrun::DiscoveredTracker> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(QUuid trackedID READ trackedQUuid NOTIFY trackedIDChanged)
    Q_PROPERTY(bool isFinding READ isFinding NOTIFY isFindingChanged)
    Q_PROPERTY(bool finderSoundEnabled READ finderSoundEnabled WRITE setFinderSoundEnabled NOTIFY finderSoundEnabledChanged)
    Q_PROPERTY(QList<valdrun::core::TrackedBluetoothDevice> trackedDevices READ trackedDevices NOTIFY trackedDevicesChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText WRITE setErrorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool iMessageAlertsEnabled READ iMessageAlertsEnabled WRITE setIMessageAlertsEnabled NOTIFY iMessageAlertsEnabledChanged)
    Q_PROPERTY(QString iMessageRecipient READ iMessageRecipient WRITE setIMessageRecipient NOTIFY iMessageRecipientChanged)
    Q_PROPERTY(QString iMessageStatus READ iMessageStatus NOTIFY iMessageStatusChanged)

public:
    // The service that Meshtastic devices advertise.
    static const Uuid& meshtasticService();

    explicit BluetoothTrackerManager(BluetoothTrackerServices services, QObject* parent = nullptr);
    ~BluetoothTrackerManager() override;

    // Published state.
    const QList<DiscoveredTracker>& devices() const { return devices_; }
    const QString& state() const { return state_; }
    bool isScanning() const { return isScanning_; }
    const std::optional<Uuid>& trackedID() const { return finder_.trackedID(); }
    bool isFinding() const { return finder_.isFinding(); }
    bool finderSoundEnabled() const { return finder_.soundEnabled(); }
    void setFinderSoundEnabled(bool enabled) { finder_.setSoundEnabled(enabled); }
    const QList<core::TrackedBluetoothDevice>& trackedDevices() const { return trackedDevices_; }
    // What the error alert shows: creation's notice, then the latest passing
    // alert, as paragraphs; absent when there is nothing.
    const std::optional<QString>& errorMessage() const { return errorAlert_.shown(); }
    // The latest passing alert; none clears it, and it alone.
    void setErrorMessage(std::optional<QString> message);
    // The user dismissed the alert: creation's notice goes too.
    Q_INVOKABLE void dismissErrorMessage();

    // Alerts by iMessage. Both are kept in the settings; changing them does
    // not recompute the status (the settings window asks for that).
    bool iMessageAlertsEnabled() const { return iMessage_.isEnabled(); }
    void setIMessageAlertsEnabled(bool enabled) { iMessage_.setEnabled(enabled); }
    const QString& iMessageRecipient() const { return iMessage_.recipient(); }
    void setIMessageRecipient(const QString& recipient) { iMessage_.setRecipient(recipient); }
    const QString& iMessageStatus() const { return iMessage_.status(); }
    Q_INVOKABLE void updateIMessageStatus() { iMessage_.updateStatus(); }
    Q_INVOKABLE void sendTestIMessage() { iMessage_.sendTest(); }

    // The entry of `devices` that the finder looks for, if it is listed.
    std::optional<DiscoveredTracker> trackedDevice() const;

    // Scanning.
    Q_INVOKABLE void startScanning();
    Q_INVOKABLE void stopScanning();

    // The finder.
    void startFinding(const Uuid& id);
    Q_INVOKABLE void startFinding(const QUuid& id) { startFinding(fromQUuid(id)); }
    Q_INVOKABLE void stopFinding();

    // Tracking. From QML by the device's identifier; tracking takes a device
    // of the live list, an identifier not listed there changes nothing. At
    // most StoreBounds::trackedBluetoothDevicesCap devices are tracked: one
    // more is refused, and the window says so (errorMessage). Names are kept
    // within a Bluetooth name's length (TrackedBluetoothDevice::boundedName).
    void track(const DiscoveredTracker& device);
    Q_INVOKABLE void track(const QUuid& id);
    void stopTracking(const Uuid& id);
    Q_INVOKABLE void stopTracking(const QUuid& id) { stopTracking(fromQUuid(id)); }
    void renameTrackedDevice(const Uuid& id, const QString& name);
    Q_INVOKABLE void renameTrackedDevice(const QUuid& id, const QString& name) {
        renameTrackedDevice(fromQUuid(id), name);
    }
    void setLossAlert(bool enabled, const Uuid& id);
    Q_INVOKABLE void setLossAlert(bool enabled, const QUuid& id) { setLossAlert(enabled, fromQUuid(id)); }
    void setLossAlertDelay(double seconds, const Uuid& id);
    Q_INVOKABLE void setLossAlertDelay(double seconds, const QUuid& id) { setLossAlertDelay(seconds, fromQUuid(id)); }

signals:
    void devicesChanged();
    void stateChanged();
    void isScanningChanged();
    void trackedIDChanged();
    void isFindingChanged();
    void finderSoundEnabledChanged();
    void trackedDevicesChanged();
    void errorMessageChanged();
    void iMessageAlertsEnabledChanged();
    void iMessageRecipientChanged();
    void iMessageStatusChanged();
    void refreshed();

    // Rows of `devices` (see the class comment). Entries are never removed one
    // by one: the list is only emptied, as a reset.
    void deviceInserted(int row);
    void deviceChanged(int row);
    void deviceRemoved(int row);
    void devicesReset();
    // Rows of `trackedDevices`.
    void trackedDeviceInserted(int row);
    void trackedDeviceChanged(int row);
    void trackedDeviceRemoved(int row);
    void trackedDevicesReset();

private:
    QUuid trackedQUuid() const;
    QString errorMessageText() const { return errorAlert_.shown().value_or(QString()); }
    void setErrorMessageText(const QString& message);

    // Setters of the published state: each one notifies. The lists announce
    // their rows first.
    void setDevices(QList<DiscoveredTracker> devices);
    void setState(const QString& state);
    void setIsScanning(bool scanning);
    void setTrackedDevices(QList<core::TrackedBluetoothDevice> devices);

    // Scanning and discovery.
    void centralStateChanged();
    void processAdvertisement(const Advertisement& advertisement);
    void resumedFromSuspend();
    void startScanRefreshTimer();
    void stopScanRefreshTimer();
    void endScan();
    void scanRadio();

    // Tracking and alerts.
    enum class SaveTrigger { user, discovery };
    void saveTrackedDevices(SaveTrigger trigger = SaveTrigger::user);
    // Writes discovery's changes now if discovery may write, else holds them
    // back for the held-back save timer.
    void saveOrHoldBackDiscoveryChanges();
    // When discovery may write next: 5 s after the last save, or after the
    // end of the last failed try.
    Uptime discoverySaveAllowedAt() const;
    void startHeldBackSaveTimer();
    void updateTrackedDevice(const DiscoveredTracker& device, Uptime heardAt);
    void checkLossAlerts();
    void sendRecoveryAlert(const core::TrackedBluetoothDevice& device);
    void requestLocationIfNeeded();
    void requestLocationAccessOrFix();
    std::optional<LocationFix> freshLocation() const;
    void locationAuthorizationChanged();
    void locationsUpdated(const std::vector<LocationFix>& fixes);
    void locationFailed(const LocationError& error);

    // The finder's tick: the view redraws, the sound plays when due.
    void playFinderSoundIfNeeded();

    // When the live entry of a device was last heard, on the uptime.
    std::optional<Uptime> liveHeardAt(const Uuid& id) const;

    Clock& clock_;
    Notifier& notifier_;
    std::unique_ptr<BluetoothCentral> central_;
    std::unique_ptr<LocationProvider> location_;
    std::unique_ptr<WakeMonitor> wake_;
    std::unique_ptr<TrackedDevicesStore> trackedStore_;
    BluetoothFinder finder_;
    IMessageAlertDelivery iMessage_;

    // Published.
    QList<DiscoveredTracker> devices_;
    QString state_ = "Bluetooth is starting…";
    bool isScanning_ = false;
    QList<core::TrackedBluetoothDevice> trackedDevices_;
    ShownErrorAlert errorAlert_{[this] { emit errorMessageChanged(); }};  // errorMessage

    // Private state. Times on the uptime measure intervals; the wall clock
    // only dates what is shown and stored.
    std::map<Uuid, core::BluetoothProximityEstimator> proximityEstimators_;
    std::map<Uuid, Uptime> liveHeardAt_;  // per entry of `devices`
    std::unique_ptr<Timer> scanRefreshTimer_;
    bool isRadioScanning_ = false;
    std::map<Uuid, Uptime> lastProcessedAdvertisement_;
    std::optional<LocationFix> currentLocation_;
    std::optional<Uptime> currentLocationTakenAt_;  // when `currentLocation_` was taken
    std::optional<Uptime> lastTrackedSave_;      // none: never
    std::optional<Uptime> lastFailedSave_;       // its end; none: no failure since the last success
    bool saveFailureShown_ = false;
    // Discovery's changes not in the file yet: written by the one-shot timer
    // once discovery may write again, by any save the user asks for, or at
    // the end in the destructor.
    bool discoveryChangesHeldBack_ = false;
    std::unique_ptr<Timer> heldBackSaveTimer_;
    std::optional<Uptime> lastLocationRequest_;  // none: never
    // The scan window, the tracked devices heard in it and the losses reported.
    core::BluetoothLossWatch lossWatch_;
    bool scanRequested_ = false;
};

}  // namespace valdrun
