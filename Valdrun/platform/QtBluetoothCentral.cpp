#include "Valdrun/platform/QtBluetoothCentral.h"

#include "Valdrun/platform/QtUuid.h"

#include <QBluetoothUuid>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCentral, "valdrun.bluetooth.central", QtWarningMsg)

namespace valdrun {

namespace {

const QString bluezService = "org.bluez";
const QString objectManager = "org.freedesktop.DBus.ObjectManager";
const QString adapterInterface = "org.bluez.Adapter1";

// Namespace of the name-based identifiers derived from Bluetooth addresses.
const QUuid addressNamespace{"82aef344-727f-4cc9-90ea-31a60506d56d"};

// How long a failed scan waits before it looks whether its adapter is back.
constexpr std::chrono::milliseconds recheckAfterFailure = std::chrono::seconds(2);

// BlueZ gives an unnamed device its address with dashes as alias; that is no name.
std::optional<QString> peripheralName(const QBluetoothDeviceInfo& info) {
    const QString name = info.name();
    if (name.isEmpty()) return std::nullopt;
    QString addressAlias = info.address().toString();
    addressAlias.replace(':', '-');
    if (name.compare(addressAlias, Qt::CaseInsensitive) == 0) return std::nullopt;
    return name;
}

// The adapter's address from an object's interfaces and their properties
// (a{sa{sv}}); empty when the object is no adapter.
QString adapterAddress(const QDBusArgument& interfaces) {
    QString address;
    interfaces.beginMap();
    while (!interfaces.atEnd()) {
        QString interface;
        QVariantMap properties;
        interfaces.beginMapEntry();
        interfaces >> interface >> properties;
        interfaces.endMapEntry();
        if (interface == adapterInterface) address = properties.value("Address").toString();
    }
    interfaces.endMap();
    return address;
}

}  // namespace

QtBluetoothCentral::QtBluetoothCentral(Clock& clock, QDBusConnection bus, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      bluezWatcher_(bluezService, bus_, QDBusServiceWatcher::WatchForOwnerChange),
      recheckTimer_(clock.makeTimer()) {
    bus_.connect(bluezService, "/", objectManager, "InterfacesAdded", this, SLOT(interfacesAdded(QDBusMessage)));
    bus_.connect(bluezService, "/", objectManager, "InterfacesRemoved", this, SLOT(interfacesRemoved(QDBusMessage)));
    // bluetoothd started or stopped: what it had is gone, what it has is new.
    connect(&bluezWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                adapters_.clear();
                if (!adapterPath_.isEmpty()) detach();
                updateState();
                if (!newOwner.isEmpty()) listAdapters();
            });
    recheckTimer_->onTimeout = [this] { listAdapters(); };
    // The first state is reported from the event loop (once the adapters are
    // known), after the owner has installed its callbacks.
    listAdapters();
}

QtBluetoothCentral::~QtBluetoothCentral() {
    if (agent_ && agent_->isActive()) agent_->stop();
}

Uuid QtBluetoothCentral::identifierForAddress(const QBluetoothAddress& address) {
    return fromQUuid(QUuid::createUuidV5(addressNamespace, address.toString().toUpper()));
}

void QtBluetoothCentral::listAdapters() {
    if (listing_) return;
    listing_ = true;
    const auto call = bus_.asyncCall(QDBusMessage::createMethodCall(bluezService, "/", objectManager, "GetManagedObjects"));
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        listing_ = false;
        const QDBusMessage reply = finished->reply();
        // Without bluetoothd there are no adapters; its start is watched.
        QMap<QString, QString> adapters;
        if (reply.type() == QDBusMessage::ReplyMessage) {
            const auto objects = reply.arguments().value(0).value<QDBusArgument>();
            objects.beginMap();
            while (!objects.atEnd()) {
                QDBusObjectPath path;
                objects.beginMapEntry();
                objects >> path;
                const QString address = adapterAddress(objects);
                objects.endMapEntry();
                if (!address.isEmpty()) adapters.insert(path.path(), address);
            }
            objects.endMap();
        }
        adapters_ = adapters;
        if (!adapterPath_.isEmpty() && !adapters_.contains(adapterPath_)) detach();
        useAnAdapter();
        updateState();
    });
}

void QtBluetoothCentral::interfacesAdded(const QDBusMessage& message) {
    const QString path = message.arguments().value(0).value<QDBusObjectPath>().path();
    const QString address = adapterAddress(message.arguments().value(1).value<QDBusArgument>());
    if (address.isEmpty()) return;
    qCDebug(lcCentral) << "adapter added" << path;
    adapters_.insert(path, address);
    if (adapterPath_.isEmpty()) {
        useAnAdapter();
        updateState();
    }
}

void QtBluetoothCentral::interfacesRemoved(const QDBusMessage& message) {
    const QString path = message.arguments().value(0).value<QDBusObjectPath>().path();
    if (!message.arguments().value(1).toStringList().contains(adapterInterface)) return;
    qCDebug(lcCentral) << "adapter removed" << path;
    adapters_.remove(path);
    if (path != adapterPath_) return;
    detach();
    useAnAdapter();
    updateState();
}

void QtBluetoothCentral::useAnAdapter() {
    if (!adapterPath_.isEmpty()) return;
    for (auto adapter = adapters_.cbegin(); adapter != adapters_.cend(); ++adapter) {
        attach(adapter.key());
        if (!adapterPath_.isEmpty()) return;
    }
}

void QtBluetoothCentral::attach(const QString& path) {
    auto localDevice = std::make_unique<QBluetoothLocalDevice>(QBluetoothAddress(adapters_.value(path)));
    if (!localDevice->isValid()) return;  // gone again already
    recheckTimer_->stop();
    adapterPath_ = path;
    hadAdapter_ = true;
    localDevice_ = std::move(localDevice);
    connect(localDevice_.get(), &QBluetoothLocalDevice::hostModeStateChanged, this, [this] {
        accessRefused_ = false;
        updateState();
    });
    agent_ = std::make_unique<QBluetoothDeviceDiscoveryAgent>(localDevice_->address());
    agent_->setLowEnergyDiscoveryTimeout(0);  // scan until told to stop
    connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            &QtBluetoothCentral::handleDiscovered);
    connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this, &QtBluetoothCentral::handleUpdated);
    connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, &QtBluetoothCentral::handleAgentError);
}

void QtBluetoothCentral::detach() {
    if (agent_) {
        agent_->disconnect(this);
        if (agent_->isActive()) agent_->stop();
    }
    agent_.reset();
    localDevice_.reset();
    adapterPath_.clear();
    reported_.clear();
}

void QtBluetoothCentral::updateState() {
    if (listing_ && !stateKnown_) return;  // not known before the first listing
    CentralState next;
    if (!localDevice_) {
        next = hadAdapter_ ? CentralState::resetting : CentralState::unsupported;
    } else if (accessRefused_) {
        next = CentralState::unauthorized;
    } else if (localDevice_->hostMode() == QBluetoothLocalDevice::HostPoweredOff) {
        next = CentralState::poweredOff;
    } else {
        next = CentralState::poweredOn;
    }
    const bool first = !stateKnown_;
    stateKnown_ = true;
    if (next == state_ && !first) return;
    state_ = next;
    qCDebug(lcCentral) << "central state" << int(state_);
    if (onStateChanged) onStateChanged();
}

void QtBluetoothCentral::scanForPeripherals() {
    scanWanted_ = true;
    reported_.clear();
    startAgent();
}

void QtBluetoothCentral::stopScan() {
    scanWanted_ = false;
    reported_.clear();
    if (agent_ && agent_->isActive()) agent_->stop();
}

void QtBluetoothCentral::startAgent() {
    if (!agent_) return;
    // Qt keeps an agent "active" across a power cycle of the adapter without
    // scanning again, so a new scan always stops the old one first.
    if (agent_->isActive()) agent_->stop();
    agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBluetoothCentral::handleDiscovered(const QBluetoothDeviceInfo& info) {
    if (reported_.contains(info.address().toUInt64())) return;
    reported_.insert(info.address().toUInt64());
    report(info);
}

void QtBluetoothCentral::handleUpdated(const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields fields) {
    if (!fields.testFlag(QBluetoothDeviceInfo::Field::RSSI) &&
        !fields.testFlag(QBluetoothDeviceInfo::Field::ManufacturerData))
        return;
    reported_.insert(info.address().toUInt64());
    report(info);
}

void QtBluetoothCentral::handleAgentError(QBluetoothDeviceDiscoveryAgent::Error error) {
    qCDebug(lcCentral) << "discovery error" << error << agent_->errorString();
    switch (error) {
    case QBluetoothDeviceDiscoveryAgent::MissingPermissionsError:
        accessRefused_ = true;
        updateState();
        break;
    case QBluetoothDeviceDiscoveryAgent::InputOutputError:
    case QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError:
        // The adapter went away or failed. A removal is told by the object
        // manager as well, maybe after this error: decide once both are in.
        QMetaObject::invokeMethod(
            this,
            [this, path = adapterPath_] {
                if (path.isEmpty() || path != adapterPath_) return;  // already handled as a removal
                // Still listed: the adapter failed. Start afresh with it, or
                // another, a little later; the owner scans again once poweredOn.
                detach();
                updateState();
                recheckTimer_->start(recheckAfterFailure, false);
            },
            Qt::QueuedConnection);
        break;
    default:
        // A scan started while powered off fails; the power state says why.
        break;
    }
}

void QtBluetoothCentral::report(const QBluetoothDeviceInfo& info) {
    if (!scanWanted_) return;
    Advertisement advertisement;
    advertisement.identifier = identifierForAddress(info.address());
    advertisement.peripheralName = peripheralName(info);
    for (const QBluetoothUuid& service : info.serviceUuids()) advertisement.serviceUuids.push_back(fromQUuid(service));
    advertisement.rssi = info.rssi();
    // Qt reports devices it already knows from inside start(); the owner hears
    // of them from the event loop, never from inside its own call to scan.
    QMetaObject::invokeMethod(
        this,
        [this, advertisement] {
            if (scanWanted_ && onAdvertisement) onAdvertisement(advertisement);
        },
        Qt::QueuedConnection);
}

}  // namespace valdrun
