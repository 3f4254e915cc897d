#pragma once

#include "Valdrun/tests/doubles/DBusMock.h"

#include <QString>

namespace valdrun::testing {

// BlueZ mocked by python3-dbusmock on the private system bus, with one
// adapter "hci0". Discovery behaves as in real BlueZ: it fails while the
// adapter is powered off, and powering off ends it.
class MockedBlueZ {
public:
    // Starts the mock and adds the adapter; false (see `error()`) when that fails.
    bool start();
    // Ends the mocked bluetoothd, as when the daemon stops.
    void stop() { mock_.stop(); }
    QString error() const { return mock_.error(); }

    static QString devicePath(const QString& address);
    // Adds a device with the given alias and RSSI; `services` are 128-bit UUID texts.
    bool addDevice(const QString& address, const QString& alias, int rssi, const QStringList& services = {});
    bool setRssi(const QString& address, int rssi);
    bool setPowered(bool powered);
    bool isDiscovering();
    // Takes the adapter away (as when a dongle is unplugged) and brings it back.
    bool removeAdapter();
    bool addAdapter();
    // Asks the mock to describe `path`; only the call matters (it may fail).
    void introspect(const QString& path) { mock_.call(path, "org.freedesktop.DBus.Introspectable", "Introspect"); }

private:
    bool updateProperties(const QString& path, const QString& interface, const QVariantMap& properties);

    DBusMock mock_{DBusMock::Bus::system, "bluez5", "org.bluez"};
};

}  // namespace valdrun::testing
