/*
 * Drives a dbusmock BlueZ template over D-Bus. start launches the mock and adds adapter hci0, then
 * replaces its discovery methods with Python that checks Powered and emits PropertiesChanged for
 * Discovering. Later changes to devices and the adapter go through the mock's UpdateProperties. A
 * call counts as succeeded only when a normal reply comes back.
 */
#include "Valdrun/tests/doubles/MockedBlueZ.h"

#include <QDBusArgument>
#include <QDBusVariant>

namespace valdrun::testing {

namespace {

const QString adapterPath = "/org/bluez/hci0";
const QString adapterInterface = "org.bluez.Adapter1";
const QString mockInterface = "org.freedesktop.DBus.Mock";

// Python run by the mock in place of the template's discovery methods.
const QString startDiscoveryCode = R"(
if not self.props['org.bluez.Adapter1']['Powered']:
    raise dbus.exceptions.DBusException('Resource Not Ready', name='org.bluez.Error.NotReady')
self.props['org.bluez.Adapter1']['Discovering'] = dbus.Boolean(True, variant_level=1)
self.EmitSignal('org.freedesktop.DBus.Properties', 'PropertiesChanged', 'sa{sv}as',
                ['org.bluez.Adapter1', {'Discovering': dbus.Boolean(True, variant_level=1)}, []])
)";
// Stopping needs no Powered check; it only clears Discovering and signals the change, as starting
// does.
const QString stopDiscoveryCode = R"(
self.props['org.bluez.Adapter1']['Discovering'] = dbus.Boolean(False, variant_level=1)
self.EmitSignal('org.freedesktop.DBus.Properties', 'PropertiesChanged', 'sa{sv}as',
                ['org.bluez.Adapter1', {'Discovering': dbus.Boolean(False, variant_level=1)}, []])
)";

bool succeeded(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ReplyMessage; }

}  // namespace

// Short-circuits: when the mock fails to start, no adapter is added.
bool MockedBlueZ::start() { return mock_.start() && addAdapter(); }

bool MockedBlueZ::addAdapter() {
    if (!succeeded(mock_.call("/", "org.bluez.Mock", "AddAdapter", {"hci0", "ci-host"}))) return false;
    // Both methods are installed through AddMethod with empty in and out signatures. The first
    // failure returns at once, so StartDiscovery may already be replaced when false comes back.
    for (const auto& [method, code] : {std::pair{"StartDiscovery", startDiscoveryCode}, {"StopDiscovery", stopDiscoveryCode}}) {
        if (!succeeded(mock_.call(adapterPath, mockInterface, "AddMethod", {adapterInterface, method, "", "", code})))
            return false;
    }
    return true;
}

bool MockedBlueZ::removeAdapter() { return succeeded(mock_.call("/", "org.bluez.Mock", "RemoveAdapter", {"hci0"})); }

QString MockedBlueZ::devicePath(const QString& address) {
    // The copy leaves the caller's string untouched. "aa:bb:cc:dd:ee:ff" gives
    // "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF".
    return adapterPath + "/dev_" + QString(address).replace(':', '_').toUpper();
}

bool MockedBlueZ::addDevice(const QString& address, const QString& alias, int rssi, const QStringList& services) {
    if (!succeeded(mock_.call("/", "org.bluez.Mock", "AddDevice", {"hci0", address, alias}))) return false;
    // RSSI travels as a 16-bit integer. UUIDs are set only when some are given.
    QVariantMap properties{{"RSSI", QVariant::fromValue(qint16(rssi))}};
    if (!services.isEmpty()) properties.insert("UUIDs", services);
    return updateProperties(devicePath(address), "org.bluez.Device1", properties);
}

bool MockedBlueZ::setRssi(const QString& address, int rssi) {
    return updateProperties(devicePath(address), "org.bluez.Device1", {{"RSSI", QVariant::fromValue(qint16(rssi))}});
}

bool MockedBlueZ::setPowered(bool powered) {
    QVariantMap properties{{"Powered", powered}};
    // Powering off clears Discovering in the same update, which ends discovery; powering on leaves
    // Discovering as it was.
    if (!powered) properties.insert("Discovering", false);
    return updateProperties(adapterPath, adapterInterface, properties);
}

bool MockedBlueZ::isDiscovering() {
    const auto reply = mock_.call(adapterPath, "org.freedesktop.DBus.Properties", "Get", {adapterInterface, "Discovering"});
    // Returns false both when the Get call fails and when the property is false; the reply's first
    // argument wraps the boolean in a variant.
    return succeeded(reply) && reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

bool MockedBlueZ::updateProperties(const QString& path, const QString& interface, const QVariantMap& properties) {
    return succeeded(mock_.call(path, mockInterface, "UpdateProperties", {interface, properties}));
}

}  // namespace valdrun::testing
