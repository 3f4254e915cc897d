/*
 * Runs a Local Network scan: start() makes one Bonjour browser per service type plus a five-second
 * timer, and stop() tears them all down and marks every device offline. Each browser report passes
 * through receive(), which folds services into devices, lets retention_ drop what the list keeps
 * no longer, recomputes who is online from the live service keys, feeds lossWatch_, sorts,
 * publishes and saves. The timer only asks lossWatch_ for departures that came due between
 * reports. Every change works on a copy of devices_ and publishes it through setDevices(), which
 * announces the row changes, and then saves the file unless the change came from a browser failure
 * that left no scan running.
 */
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"

#include "Valdrun/localnetwork/LocalNetworkAlerts.h"

#include "core/LossAlertDelay.h"
#include "core/RowByRowUpdate.h"
#include "core/TextFolding.h"

#include <algorithm>
#include <chrono>

namespace valdrun {

using namespace std::chrono_literals;
using core::LocalNetworkDevice;

namespace {

// The loss alert delay, in seconds (10 minutes), that a device gets when it is first seen.
constexpr double newDeviceLossAlertDelay = 600;
// Period of the departure check; a device that just goes silent causes no browser report, so its
// departure can only come due on a tick.
constexpr auto monitorInterval = 5s;

// Linux has no per-application local-network permission; what stops browsing
// there is a missing Avahi daemon.
const QString daemonNotRunningHint =
    "The Avahi daemon (avahi-daemon) must be running for Valdrun to browse the Local Network.";

// Avahi names a failure in a short phrase ("Timeout reached"); the user gets
// a sentence around it.
QString browsingFailedMessage(const std::optional<BonjourError>& error) {
    // No error, or one without a description, gives the generic sentence; otherwise a period is
    // added when missing, e.g. "Timeout reached" becomes "Browsing the Local Network failed:
    // Timeout reached.".
    if (!error || error->description.isEmpty()) return "Browsing the Local Network failed.";
    QString reason = error->description;
    if (!reason.endsWith(u'.')) reason += u'.';
    return "Browsing the Local Network failed: " + reason;
}

// One of `devices`, whose ids the loss watch hands back.
const LocalNetworkDevice& listed(const std::vector<LocalNetworkDevice>& devices, const std::string& id) {
    // Requires that `id` be in `devices`: the found iterator is dereferenced without a check
    // against end().
    return *std::find_if(devices.begin(), devices.end(), [&](const auto& device) { return device.id == id; });
}

QString serviceKey(const BonjourService& service) {
    // The interface is part of the key, so one service heard on two interfaces counts as two keys,
    // both owned by the same device.
    return service.name + u'|' + service.type + u'|' + service.domain + u'|' + service.interfaceName;
}

}  // namespace

LocalNetworkBrowser::LocalNetworkBrowser(BonjourBrowsing& bonjour, Clock& clock, Notifier& notifier,
                                         std::filesystem::path devicesFile, QObject* parent)
    : QObject(parent), bonjour_(bonjour), clock_(clock), notifier_(notifier), file_(std::move(devicesFile)) {
    // The loaded devices come in with their saved fields; nothing is online until a scan reports.
    devices_ = file_.load();
    // Told once, now, and on show until dismissed: the saves after a
    // browser report that then fail for the same file stay quiet, as the
    // notice says that the devices found are not saved; a change of the
    // user's that is not kept is still told (saveDevices).
    if (const auto unreadable = file_.unreadableAtLoad()) {
        // With this set, saves triggered by reports do not repeat the failure; a save triggered by
        // the user still shows it (saveDevices).
        saveFailureShown_ = true;
        errorAlert_.tellUntilDismissed(*unreadable +
                                       " Until that changes, the devices found and your changes to them are shown "
                                       "but not saved, and are lost when Valdrun quits.");
    }
    // A file beyond its bound was kept aside; the list begins anew and saves,
    // and a failure of its saves is news.
    if (const auto keptAside = file_.keptAsideAtLoad()) errorAlert_.tellUntilDismissed(*keptAside);
}

LocalNetworkBrowser::~LocalNetworkBrowser() = default;

const QStringList& LocalNetworkBrowser::serviceTypes() {
    // A function-local static, built on first call and shared by every browser.
    static const QStringList types{
        "_workstation._tcp", "_device-info._tcp", "_companion-link._tcp", "_airplay._tcp", "_raop._tcp",
        "_ipp._tcp",         "_ipps._tcp",        "_printer._tcp",        "_smb._tcp",     "_ssh._tcp",
        "_http._tcp",        "_https._tcp",       "_homekit._tcp",        "_googlecast._tcp",
        "_spotify-connect._tcp",
    };
    return types;
}

void LocalNetworkBrowser::setErrorMessage(const QString& message) {
    // An empty string clears the passing alert instead of showing an empty one.
    setError(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

void LocalNetworkBrowser::dismissErrorMessage() { errorAlert_.dismiss(); }

void LocalNetworkBrowser::start() {
    // A second start() while scanning would otherwise make a second set of browsers and a second
    // timer.
    if (isScanning_) return;
    setScanning(true);
    setState("Looking for devices…");
    // The errors of an earlier scan go; creation's notice stays.
    setError(std::nullopt);
    // Live keys and owners belong to one scan; the devices from earlier scans stay but count as
    // offline until reported again.
    liveServiceKeysByType_.clear();
    serviceOwners_.clear();
    lossWatch_.openSession();
    emit monitoringChanged();

    // The timer comes from the injected Clock, so its ticks follow that clock rather than real
    // time.
    monitorTimer_ = clock_.makeTimer();
    monitorTimer_->onTimeout = [this] {
        // A copy: the announcement below may lead to changes of the list.
        const auto devices = devices_;
        if (checkLossAlerts(devices, clock_.uptime())) emit monitoringChanged();
    };
    monitorTimer_->start(monitorInterval, true);

    for (const auto& type : serviceTypes()) {
        auto browser = bonjour_.makeBrowser(type);
        browser->onStateChanged = [this, type](const BonjourBrowserState& state) { handle(state, type); };
        browser->onResultsChanged = [this, type](const QList<BonjourService>& results) { receive(results, type); };
        // The pointer is taken before the move so start() runs on the browser that browsers_
        // already holds.
        auto* started = browser.get();
        browsers_[type] = std::move(browser);
        started->start();
    }
}

void LocalNetworkBrowser::stop() {
    // Cancelled first, then destroyed by clear(), so no callback of theirs reaches handle() or
    // receive() afterwards.
    for (auto& [type, browser] : browsers_) browser->cancel();
    browsers_.clear();
    liveServiceKeysByType_.clear();
    serviceOwners_.clear();
    lossWatch_.closeSession();
    monitorTimer_.reset();
    setScanning(false);
    // Every device is published as offline; the state text then depends on whether the list is
    // empty.
    auto devices = devices_;
    for (auto& device : devices) device.isOnline = false;
    setDevices(std::move(devices));
    emit monitoringChanged();
    setState(devices_.empty() ? "Local Network is ready" : "Scan stopped");
}

void LocalNetworkBrowser::handle(const BonjourBrowserState& browserState, const QString& serviceType) {
    using Phase = BonjourBrowserState::Phase;
    switch (browserState.phase) {
    case Phase::failed: {
        // A failure reported after stop() changes nothing.
        if (!isScanning_) return;
        // A slot may stop the scan from these signals, which destroys the
        // browser whose callback holds `serviceType`.
        const QString type = serviceType;
        setState("Local Network scan failed");
        setError(browsingFailedMessage(browserState.error));
        // setState and setError emit signals; a slot may have stopped the scan, so the scan state
        // is checked again before it is touched.
        if (!isScanning_) return;
        // A failed browser reports nothing more, so its last results would keep
        // their devices online for ever: they no longer count. The list keeps
        // its order until the next report.
        liveServiceKeysByType_.erase(type);
        auto devices = devices_;
        markOnline(devices);
        // Devices whose only live keys came from the failed type can depart here, and their
        // departure alerts are posted now.
        const bool departed = updateMonitoring(devices, clock_.uptime());
        setDevices(std::move(devices));
        if (departed) emit monitoringChanged();
        saveDevices(SaveTrigger::report);
        break;
    }
    case Phase::waiting:
        setState("Waiting for Local Network access");
        // Only the daemon-not-running cause adds the Avahi hint; any other waiting cause just
        // changes the state text.
        if (browserState.error && browserState.error->kind == BonjourError::Kind::daemonNotRunning) {
            setError(daemonNotRunningHint);
        }
        break;
    case Phase::setup:
    case Phase::ready:
    case Phase::cancelled:
        break;
    }
}

void LocalNetworkBrowser::receive(const QList<BonjourService>& results, const QString& serviceType) {
    if (!isScanning_) return;  // a report that was under way when the scan stopped
    const Instant now = clock_.now();
    auto devices = devices_;

    // This report's keys replace this type's previous set at the end of the loop, so a service
    // missing from the report stops counting as live. serviceOwners_ keeps old keys, but
    // markOnline only looks up live ones.
    std::set<QString> keys;
    for (const auto& service : results) {
        const auto key = serviceKey(service);
        // The id comes from name and domain alone, so services of different types that share a
        // name and domain fold into one device.
        const auto id = LocalNetworkDevice::identifier(service.name.toStdString(), service.domain.toStdString());
        keys.insert(key);
        serviceOwners_[key] = id;

        auto* device = find(devices, id);
        if (!device) {
            // A new device starts offline, untracked and with its alert off; markOnline below
            // decides whether it is online.
            devices.push_back(LocalNetworkDevice{.id = id,
                                                  .name = service.name.toStdString(),
                                                  .domain = service.domain.toStdString(),
                                                  .serviceTypes = {},
                                                  .interfaceNames = {},
                                                  .lastSeen = now,
                                                  .isOnline = false,
                                                  .isTracked = false,
                                                  .lossAlertEnabled = false,
                                                  .lossAlertDelay = newDeviceLossAlertDelay});
            // The pointer is taken after push_back, so a reallocation of the vector cannot leave
            // it dangling.
            device = &devices.back();
        }
        std::optional<std::string> interfaceName;
        if (!service.interfaceName.isEmpty()) interfaceName = service.interfaceName.toStdString();
        retention_.record(*device, service.type.toStdString(), interfaceName, now);
    }
    liveServiceKeysByType_[serviceType] = std::move(keys);
    // Retention may drop devices, or types and interfaces, from the list before it is marked and
    // published.
    devices = retention_.kept(std::move(devices));

    markOnline(devices);
    const bool departed = updateMonitoring(devices, clock_.uptime());
    // Sorted after monitoring, which looks devices up by id and so does not depend on their order.
    sortDevices(devices);
    setDevices(std::move(devices));
    if (departed) emit monitoringChanged();

    // Counted on the published list, e.g. three online devices give "3 devices available".
    const auto online = std::count_if(devices_.begin(), devices_.end(), [](const auto& d) { return d.isOnline; });
    setState(online == 0 ? QString("Listening for Bonjour services…") : QString::number(online) + " devices available");
    saveDevices(SaveTrigger::report);
}

void LocalNetworkBrowser::markOnline(std::vector<LocalNetworkDevice>& devices) const {
    std::set<std::string> onlineIDs;
    // The union over all types: a device is online when any live key on any type belongs to it; a
    // key with no owner adds nobody.
    for (const auto& [type, keys] : liveServiceKeysByType_) {
        for (const auto& key : keys) {
            if (const auto owner = serviceOwners_.find(key); owner != serviceOwners_.end()) {
                onlineIDs.insert(owner->second);
            }
        }
    }
    for (auto& device : devices) device.isOnline = onlineIDs.contains(device.id);
}

void LocalNetworkBrowser::sortDevices(std::vector<LocalNetworkDevice>& devices) {
    const core::text::LocalizedStandardComparator nameOrder;
    std::stable_sort(devices.begin(), devices.end(), [&](const LocalNetworkDevice& a, const LocalNetworkDevice& b) {
        // Online devices come before offline ones; within each group, localized name order, and
        // stable_sort keeps equal names in their previous order.
        if (a.isOnline != b.isOnline) return a.isOnline;
        return nameOrder(a.name, b.name);
    });
}

bool LocalNetworkBrowser::updateMonitoring(const std::vector<LocalNetworkDevice>& devices, Uptime now) {
    const auto changes = lossWatch_.reportReceived(devices, now);
    // Return notifications go out right away; departures go through postDepartures, which is
    // shared with the timer path.
    for (const auto& id : changes.returned) notifier_.post(returnNotification(listed(devices, id)));
    postDepartures(devices, changes.departed);
    return !changes.departed.empty();
}

bool LocalNetworkBrowser::checkLossAlerts(const std::vector<LocalNetworkDevice>& devices, Uptime now) {
    // Only departures come due on a tick; returns need a browser report.
    const auto departed = lossWatch_.dueDepartures(devices, now);
    postDepartures(devices, departed);
    return !departed.empty();
}

void LocalNetworkBrowser::postDepartures(const std::vector<LocalNetworkDevice>& devices,
                                         const std::vector<std::string>& ids) {
    for (const auto& id : ids) notifier_.post(departureNotification(listed(devices, id)));
}

void LocalNetworkBrowser::track(const QString& id) {
    auto devices = devices_;
    auto* device = find(devices, id.toStdString());
    // An unknown id publishes and saves nothing.
    if (!device) return;
    device->isTracked = true;
    lossWatch_.tracked(*device);
    setDevices(std::move(devices));
    saveDevices();
}

void LocalNetworkBrowser::stopTracking(const QString& id) {
    auto devices = devices_;
    auto* device = find(devices, id.toStdString());
    if (!device) return;
    device->isTracked = false;
    // Stopping tracking also switches the alert off, so no device has an alert without being
    // tracked.
    device->lossAlertEnabled = false;
    lossWatch_.forget(device->id);
    setDevices(std::move(devices));
    emit monitoringChanged();
    saveDevices();
}

void LocalNetworkBrowser::forget(const QString& id) {
    const auto key = id.toStdString();
    auto devices = devices_;
    std::erase_if(devices, [&](const LocalNetworkDevice& device) { return device.id == key; });
    // Unlike the other operations, forget does not check the id: the monitoring and retention
    // state are cleared and the file saved even when no device matched.
    lossWatch_.forget(key);
    retention_.forget(key);
    setDevices(std::move(devices));
    saveDevices();
}

void LocalNetworkBrowser::setLossAlert(bool enabled, const QString& id) {
    auto devices = devices_;
    auto* device = find(devices, id.toStdString());
    if (!device) return;
    device->lossAlertEnabled = enabled;
    // Switching the alert off keeps the device tracked; switching it on also tracks it and asks
    // for permission to post notifications.
    if (!enabled) {
        lossWatch_.alertSwitchedOff(device->id);
    } else {
        device->isTracked = true;
        lossWatch_.tracked(*device);
        notifier_.requestAuthorization();
    }
    setDevices(std::move(devices));
    emit monitoringChanged();
    saveDevices();
}

void LocalNetworkBrowser::setLossAlertDelay(double seconds, const QString& id) {
    auto devices = devices_;
    auto* device = find(devices, id.toStdString());
    if (!device) return;
    // The bounds the devices file reads back, so a restart keeps the delay.
    device->lossAlertDelay = core::boundedLossAlertDelay(seconds, LocalNetworkDevice::minimumLossAlertDelay);
    // The loss watch counts the device's absence anew from the current uptime.
    lossWatch_.delayChanged(*device, clock_.uptime());
    setDevices(std::move(devices));
    emit monitoringChanged();
    saveDevices();
}

QString LocalNetworkBrowser::monitoringStatus(const QString& id) const {
    const auto key = id.toStdString();
    const auto device = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.id == key; });
    return device == devices_.end() ? QString() : monitoringStatus(*device);
}

QString LocalNetworkBrowser::monitoringStatus(const LocalNetworkDevice& device) const {
    using Status = core::LocalNetworkLossWatch::Status;
    switch (lossWatch_.status(device)) {
    case Status::online: return "Online · alarm armed";
    case Status::alertSent: return "Offline · alert sent";
    // Waiting falls through to the final return, which also answers any other status value.
    case Status::waiting: break;
    case Status::gracePeriod: return "Offline · waiting for grace period";
    }
    return "Waiting to see this device online";
}

void LocalNetworkBrowser::saveDevices(SaveTrigger trigger) {
    // The file saves what fits; saved.leftOut holds the positions in devices_ of the devices it
    // had no room for.
    const auto saved = file_.save(devices_, core::LocalNetworkRetention::leaveOutOrder(devices_));
    // Devices the user tracks go only when those alone would not fit: never
    // without a word.
    const auto trackedLeftOut = core::LocalNetworkRetention::trackedLeftOutAlert(devices_, saved.leftOut);
    if (!saved.leftOut.empty()) forgetLeftOut(saved.leftOut);
    if (trackedLeftOut) setError(QString::fromStdString(*trackedLeftOut));
    if (const auto& failure = saved.failure) {
        // Every report saves; one alert per failure episode is enough for those.
        if (trigger == SaveTrigger::user || !saveFailureShown_) {
            saveFailureShown_ = true;
            setError("Known Local Network devices could not be saved: " + *failure);
        }
    } else {
        // A working save resets the flag, so the next failure is shown again.
        saveFailureShown_ = false;
    }
}

void LocalNetworkBrowser::forgetLeftOut(const std::vector<std::size_t>& positions) {
    std::vector<LocalNetworkDevice> devices;
    // One pass with one iterator over `positions`; this only works when the positions are
    // ascending, as they are when they come from the saved list.
    devices.reserve(devices_.size() - positions.size());
    auto leftOut = positions.begin();
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        if (leftOut != positions.end() && *leftOut == i) {
            ++leftOut;
            // A left-out device also leaves the loss watch and the retention state, as forget()
            // does.
            lossWatch_.forget(devices_[i].id);
            retention_.forget(devices_[i].id);
            continue;
        }
        devices.push_back(devices_[i]);
    }
    setDevices(std::move(devices));
    emit monitoringChanged();
}

LocalNetworkDevice* LocalNetworkBrowser::find(std::vector<LocalNetworkDevice>& devices, const std::string& id) {
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& device) { return device.id == id; });
    return it == devices.end() ? nullptr : &*it;
}

void LocalNetworkBrowser::setDevices(std::vector<LocalNetworkDevice> devices) {
    // Rows are matched by device id: the helper moves devices_ to the new list and emits the
    // per-row signals, or devicesReset, before devicesChanged goes out.
    core::updateAndAnnounceRows(*this,
                                {&LocalNetworkBrowser::deviceInserted, &LocalNetworkBrowser::deviceChanged,
                                 &LocalNetworkBrowser::deviceRemoved, &LocalNetworkBrowser::devicesReset},
                                devices_, std::move(devices), [](const LocalNetworkDevice& device) { return device.id; });
    emit devicesChanged();
}

void LocalNetworkBrowser::setState(const QString& state) {
    state_ = state;
    emit stateChanged();
}

void LocalNetworkBrowser::setScanning(bool scanning) {
    isScanning_ = scanning;
    emit isScanningChanged();
}

void LocalNetworkBrowser::setError(std::optional<QString> message) { errorAlert_.set(message); }

}  // namespace valdrun
