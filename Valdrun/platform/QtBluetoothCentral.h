#pragma once

// moc (Qt 6.4) cannot parse the C++20 standard headers that the records pull in,
// and needs nothing from them.
#ifndef Q_MOC_RUN
#include "Valdrun/platform/BluetoothCentral.h"
#endif

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

namespace valdrun {

// The central over QtBluetooth and BlueZ. BlueZ names peripherals by their
// address; `identifierForAddress` turns that into a UUID that stays the same
// across restarts, so tracked devices are recognised again. An adapter that
// goes away makes the state "resetting" until it is back.
class QtBluetoothCentral final : public QObject, public BluetoothCentral {
    Q_OBJECT
public:
    explicit QtBluetoothCentral(QObject* parent = nullptr);
    ~QtBluetoothCentral() override;

    CentralState state() const override { return state_; }
    void scanForPeripherals() override;
    void stopScan() override;

    static Uuid identifierForAddress(const QBluetoothAddress& address);

private:
    void attach(std::unique_ptr<QBluetoothLocalDevice> localDevice);
    void reattach();
    void updateState();
    void startAgent();
    void handleDiscovered(const QBluetoothDeviceInfo& info);
    void handleUpdated(const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields fields);
    void handleAgentError(QBluetoothDeviceDiscoveryAgent::Error error);
    void report(const QBluetoothDeviceInfo& info);

    std::unique_ptr<QBluetoothLocalDevice> localDevice_;
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> agent_;
    CentralState state_ = CentralState::unknown;
    bool scanWanted_ = false;
    bool accessRefused_ = false;
    bool stateKnown_ = false;
    bool resetting_ = false;
    QTimer reattachTimer_;
    // Addresses already reported in this scan (Qt repeats deviceDiscovered
    // before every deviceUpdated).
    QSet<quint64> reported_;
};

}  // namespace valdrun
