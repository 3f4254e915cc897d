#pragma once

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QMap>
#include <QObject>
#include <QSet>

#include "Valdrun/platform/BluetoothCentral.h"
#include "Valdrun/platform/Clock.h"

#include <memory>

class QDBusMessage;

namespace valdrun {

// The central over QtBluetooth and BlueZ. BlueZ names peripherals by their
// address; `identifierForAddress` turns that into a UUID that stays the same
// across restarts, so tracked devices are recognised again.
//
// Adapters are followed through BlueZ's object manager: one that appears
// later (a USB dongle, a late bluetoothd) is taken into use when it comes,
// and losing the adapter in use makes the state "resetting" until another
// one is there. Nothing is asked of BlueZ on a timer; only a scan that fails
// looks once more, a little later (on the clock's timer), whether its adapter
// is still there.
class QtBluetoothCentral final : public QObject, public BluetoothCentral {
    Q_OBJECT
public:
    explicit QtBluetoothCentral(Clock& clock, QDBusConnection bus = QDBusConnection::systemBus(),
                                QObject* parent = nullptr);
    ~QtBluetoothCentral() override;

    CentralState state() const override { return state_; }
    void scanForPeripherals() override;
    void stopScan() override;

    static Uuid identifierForAddress(const QBluetoothAddress& address);

private slots:
    void interfacesAdded(const QDBusMessage& message);
    void interfacesRemoved(const QDBusMessage& message);

private:
    void listAdapters();
    void useAnAdapter();
    void attach(const QString& path);
    void detach();
    void updateState();
    void startAgent();
    void handleDiscovered(const QBluetoothDeviceInfo& info);
    void handleUpdated(const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields fields);
    void handleAgentError(QBluetoothDeviceDiscoveryAgent::Error error);
    void report(const QBluetoothDeviceInfo& info);

    QDBusConnection bus_;
    QDBusServiceWatcher bluezWatcher_;
    QMap<QString, QString> adapters_;  // object path → address of every adapter BlueZ has
    bool listing_ = false;             // a listing of the adapters is under way
    QString adapterPath_;              // the adapter in use; empty: none
    std::unique_ptr<QBluetoothLocalDevice> localDevice_;
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> agent_;
    CentralState state_ = CentralState::unknown;
    bool scanWanted_ = false;
    bool accessRefused_ = false;
    bool stateKnown_ = false;
    bool hadAdapter_ = false;  // an adapter was in use: without one now, it may come back
    std::unique_ptr<Timer> recheckTimer_;  // after a failed scan
    // Addresses already reported in this scan (Qt repeats deviceDiscovered
    // before every deviceUpdated).
    QSet<quint64> reported_;
};

}  // namespace valdrun
