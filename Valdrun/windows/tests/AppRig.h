#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "Valdrun/platform/Clock.h"
#include "Valdrun/tests/doubles/RecordingNotifier.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace valdrun {
class BluetoothCentral;
class BonjourBrowsing;
class ValdrunModel;
namespace core {
struct LocalNetworkDevice;
struct TrackedBluetoothDevice;
}  // namespace core
}  // namespace valdrun

namespace valdrun::testing {

class FakeBluetoothCentral;
class FakeBonjourBrowsing;
class FakeLocationProvider;

// The application's model over test doubles, for the windows' tests: a
// Bluetooth central that is powered on and reports what the test has it hear,
// a Bonjour browser the test drives, the real (Linux) Messages runner, a
// notifier that records, and files, settings and a port folder of its
// own in a temporary folder. The model is made by `start()`, so a test can
// first put what a previous run left behind (settings, files, ports).
// The windows' maps take their tiles from a folder of the rig's (empty until
// a test fills it), so no test asks a tile server.
class AppRig {
public:
    explicit AppRig(Clock& clock);
    ~AppRig();

    QSettings& defaults() { return defaults_; }
    // Where the model lists USB ports; empty until the test adds some.
    QString portFolder() const;
    // Lists `target` (a pseudo-terminal, for instance) as the USB port `name`.
    void addPort(const QString& name, const QString& target = QStringLiteral("/dev/null"));
    std::string meshDataFolder() const;
    // The maps' tiles: "<folder>/{z}/{x}/{y}.png".
    QString tileFolder() const;
    std::string trackedBluetoothDevicesFile() const;
    std::string localNetworkDevicesFile() const;

    // What an earlier run left in the monitors' files.
    void storeTrackedBluetoothDevices(const std::vector<core::TrackedBluetoothDevice>& devices);
    void storeLocalNetworkDevices(const std::vector<core::LocalNetworkDevice>& devices);

    // The platform's own Bluetooth central or Bonjour browsing (over mocked
    // BlueZ, a private Avahi) in place of the doubles, given before `start`;
    // `central()` or `bonjour()` and what drives them are then not there.
    void useBluetoothCentral(std::unique_ptr<BluetoothCentral> central);
    void useBonjourBrowsing(std::unique_ptr<BonjourBrowsing> browsing);

    // Makes the model; by default waits (up to 10 s) until its start-up has
    // read the stores and listed the ports.
    ValdrunModel& start(bool waitUntilRestored = true);
    bool started() const { return model_ != nullptr; }
    ValdrunModel& model() const { return *model_; }
    FakeBluetoothCentral& central() const { return *central_; }
    FakeBonjourBrowsing& bonjour() const { return *bonjour_; }
    RecordingNotifier& notifier() { return notifier_; }

    // The Bluetooth monitor hears a device (of a scan that runs).
    void hearBluetooth(const std::string& uuid, const QString& name, int rssi);
    // A device announces a service of `type` (while browsing runs).
    void announce(const QString& name, const QString& type = QStringLiteral("_ipp._tcp"));
    // It stops announcing every service of that type.
    void withdraw(const QString& name, const QString& type = QStringLiteral("_ipp._tcp"));

private:
    Clock& clock_;
    QTemporaryDir dir_;
    RecordingNotifier notifier_;
    QSettings defaults_;
    FakeBluetoothCentral* central_ = nullptr;
    FakeBonjourBrowsing* bonjour_ = nullptr;
    std::unique_ptr<BluetoothCentral> platformCentral_;
    std::unique_ptr<BonjourBrowsing> platformBonjour_;
    std::unique_ptr<ValdrunModel> model_;
    std::map<QString, QStringList> announced_;  // service type → names
};

}  // namespace valdrun::testing
