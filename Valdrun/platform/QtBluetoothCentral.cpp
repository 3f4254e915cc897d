#include "Valdrun/platform/QtBluetoothCentral.h"

#include "Valdrun/platform/QtUuid.h"

#include <QBluetoothUuid>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcCentral, "app.bluetooth.central", QtWarningMsg)

namespace valdrun {

namespace {

// Namespace of the name-based identifiers derived from Bluetooth addresses.
const QUuid addressNamespace{"82aef344-727f-4cc9-90ea-31a60506d56d"};

// BlueZ gives an unnamed device its address with dashes as alias; that is no name.
std::optional<QString> peripheralName(const QBluetoothDeviceInfo& info) {
    const QString name = info.name();
    if (name.isEmpty()) return std::nullopt;
    QString addressAlias = info.address().toString();
    addressAlias.replace(':', '-');
    if (name.compare(addressAlias, Qt::CaseInsensitive) == 0) return std::nullopt;
    return name;
}

}  // namespace

QtBluetoothCentral::QtBluetoothCentral(QObject* parent) : QObject(parent) {
    attach(std::make_unique<QBluetoothLocalDevice>());
    reattachTimer_.setInterval(2000);
    connect(&reattachTimer_, &QTimer::timeout, this, &QtBluetoothCentral::reattach);
    // The first state is reported from the event loop, after the owner has
    // installed its callbacks.
    QTimer::singleShot(0, this, &QtBluetoothCentral::updateState);
}

void QtBluetoothCentral::attach(std::unique_ptr<QBluetoothLocalDevice> localDevice) {
    agent_.reset();
    localDevice_ = std::move(localDevice);
    connect(localDevice_.get(), &QBluetoothLocalDevice::hostModeStateChanged, this, [this] {
        accessRefused_ = false;
        updateState();
    });
    if (!localDevice_->isValid()) return;
    agent_ = std::make_unique<QBluetoothDeviceDiscoveryAgent>(localDevice_->address());
    agent_->setLowEnergyDiscoveryTimeout(0);  // scan until told to stop
    connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            &QtBluetoothCentral::handleDiscovered);
    connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this, &QtBluetoothCentral::handleUpdated);
    connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, &QtBluetoothCentral::handleAgentError);
}

void QtBluetoothCentral::reattach() {
    auto localDevice = std::make_unique<QBluetoothLocalDevice>();
    if (!localDevice->isValid()) return;  // still gone: try again later
    reattachTimer_.stop();
    resetting_ = false;
    attach(std::move(localDevice));
    updateState();
}

QtBluetoothCentral::~QtBluetoothCentral() {
    if (agent_ && agent_->isActive()) agent_->stop();
}

Uuid QtBluetoothCentral::identifierForAddress(const QBluetoothAddress& address) {
    return fromQUuid(QUuid::createUuidV5(addressNamespace, address.toString().toUpper()));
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

void QtBluetoothCentral::updateState() {
    CentralState next;
    if (resetting_) {
        next = CentralState::resetting;
    } else if (!localDevice_->isValid()) {
        next = CentralState::unsupported;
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
        // The adapter went away or failed. Qt does not notice it coming back,
        // so look for it again every few seconds; the owner scans again once
        // it reports poweredOn.
        if (!resetting_) {
            resetting_ = true;
            reattachTimer_.start();
            updateState();
        }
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
