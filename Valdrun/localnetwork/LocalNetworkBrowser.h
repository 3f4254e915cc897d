#pragma once

#include "Valdrun/localnetwork/LocalNetworkDevicesFile.h"
#include "Valdrun/platform/BonjourBrowsing.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/platform/Notifier.h"
#include "Valdrun/platform/ShownErrorAlert.h"

#include "core/LocalNetworkDevice.h"
#include "core/LocalNetworkLossWatch.h"
#include "core/LocalNetworkRetention.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace valdrun {

// The local-network monitor: browses fifteen Bonjour service types, folds the
// services one device announces into one LocalNetworkDevice, keeps every
// device ever seen in the devices file, and raises departure and return
// notifications for the devices the user tracks with an alert.
//
// When a device counts as gone or back is the rule of LocalNetworkLossWatch,
// which devices, service types and interfaces the list keeps that of
// LocalNetworkRetention; this class wires them to the Bonjour browsers, the
// timer, the devices file and the published properties.
//
// The error alert (errorMessage) shows what creation told of the devices
// file (kept aside, or not readable) until the user dismisses it, followed by
// the latest passing alert (a failed browser, a failed save), which a scan
// that starts clears; see core::ErrorAlertText.
//
// Lives on the main thread; browser reports and timer ticks arrive there too.
// Every assignment of a published property emits its change signal, also when
// the value stays the same.
//
// Rows: besides `devicesChanged`, the list tells what happened to which row
// (deviceInserted, deviceChanged, deviceRemoved with the row, or devicesReset
// for anything larger, such as a new order), each right after that one step,
// the list already in its new state, and before `devicesChanged`. A list
// model calls begin…/end… back to back from them; their slots must not change
// the browser.
class LocalNetworkBrowser final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::vector<valdrun::core::LocalNetworkDevice> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    // Empty when there is nothing to show. Written, it is the latest passing
    // alert (empty clears it alone); the window's dismissal is
    // dismissErrorMessage().
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)

public:
    // Loads the devices file (every device not online); starts nothing.
    LocalNetworkBrowser(BonjourBrowsing& bonjour, Clock& clock, Notifier& notifier,
                        std::filesystem::path devicesFile = LocalNetworkDevicesFile::defaultLocation(),
                        QObject* parent = nullptr);
    ~LocalNetworkBrowser() override;

    // The browsed service types, in the order their browsers start.
    static const QStringList& serviceTypes();

    const std::vector<core::LocalNetworkDevice>& devices() const { return devices_; }
    const QString& state() const { return state_; }
    bool isScanning() const { return isScanning_; }
    // Creation's notice, then the latest passing alert, as paragraphs.
    QString errorMessage() const { return errorAlert_.shown().value_or(QString()); }
    void setErrorMessage(const QString& message);
    // The user dismissed the alert: creation's notice goes too.
    Q_INVOKABLE void dismissErrorMessage();

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();

    // Device operations by id; an unknown id changes nothing (forget still
    // clears the monitoring state and saves).
    Q_INVOKABLE void track(const QString& id);
    Q_INVOKABLE void stopTracking(const QString& id);
    Q_INVOKABLE void forget(const QString& id);
    Q_INVOKABLE void setLossAlert(bool enabled, const QString& id);
    // Held between a minute (also for a value that is not a number) and a
    // year, the bounds the devices file keeps; the device's absence is counted
    // anew from now.
    Q_INVOKABLE void setLossAlertDelay(double seconds, const QString& id);

    // "Online · alarm armed", "Offline · alert sent", "Waiting to see this
    // device online" or "Offline · waiting for grace period".
    QString monitoringStatus(const core::LocalNetworkDevice& device) const;
    // The same for the listed device with this id; empty for an unknown id.
    Q_INVOKABLE QString monitoringStatus(const QString& id) const;

signals:
    void devicesChanged();
    void stateChanged();
    void isScanningChanged();
    void errorMessageChanged();
    // The monitoring texts may have changed although no row did.
    void monitoringChanged();

    // Rows of `devices` (see the class comment).
    void deviceInserted(int row);
    void deviceChanged(int row);
    void deviceRemoved(int row);
    void devicesReset();

private:
    void handle(const BonjourBrowserState& browserState, const QString& serviceType);
    void receive(const QList<BonjourService>& results, const QString& serviceType);
    // Marks online exactly the devices that own a live service key.
    void markOnline(std::vector<core::LocalNetworkDevice>& devices) const;
    static void sortDevices(std::vector<core::LocalNetworkDevice>& devices);
    // Both work on the list about to be published and post the alerts due;
    // true when a departure alert went out (the caller announces it once the
    // list is in place).
    bool updateMonitoring(const std::vector<core::LocalNetworkDevice>& devices, Uptime now);
    bool checkLossAlerts(const std::vector<core::LocalNetworkDevice>& devices, Uptime now);
    void postDepartures(const std::vector<core::LocalNetworkDevice>& devices, const std::vector<std::string>& ids);
    // Saves after a browser report show a failure once until a save succeeds;
    // saves after the user's own changes report every failure.
    enum class SaveTrigger { user, report };
    void saveDevices(SaveTrigger trigger = SaveTrigger::user);
    // The devices at `positions` of the list (ascending), which its file had
    // no room for, leave the list, as those beyond its cap do.
    void forgetLeftOut(const std::vector<std::size_t>& positions);

    static core::LocalNetworkDevice* find(std::vector<core::LocalNetworkDevice>& devices, const std::string& id);
    void setDevices(std::vector<core::LocalNetworkDevice> devices);
    void setState(const QString& state);
    void setScanning(bool scanning);
    // The latest passing alert; none clears it alone.
    void setError(std::optional<QString> message);

    BonjourBrowsing& bonjour_;
    Clock& clock_;
    Notifier& notifier_;
    LocalNetworkDevicesFile file_;

    std::vector<core::LocalNetworkDevice> devices_;
    QString state_ = "Local Network is ready";
    bool isScanning_ = false;
    // What creation told of the devices file, and the latest passing alert.
    ShownErrorAlert errorAlert_{[this] { emit errorMessageChanged(); }};

    // One scan's state, emptied by start() and stop().
    std::map<QString, std::unique_ptr<BonjourBrowser>> browsers_;
    // Service key: "<name>|<type>|<domain>|<interface>".
    std::map<QString, std::set<QString>> liveServiceKeysByType_;
    std::map<QString, std::string> serviceOwners_;  // service key → device id
    std::unique_ptr<Timer> monitorTimer_;

    // Who was seen in this scan, who is gone since when (on the uptime), and
    // the departures reported, which outlive the scan.
    core::LocalNetworkLossWatch lossWatch_;
    // Which of the devices and of their types and interfaces the list keeps.
    core::LocalNetworkRetention retention_;
    // A failed save has been shown; further failures stay quiet until a save works.
    bool saveFailureShown_ = false;
};

}  // namespace valdrun
