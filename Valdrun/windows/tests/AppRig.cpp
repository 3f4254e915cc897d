/*
 * Builds the application's model over test doubles inside a temporary folder that holds the
 * settings file, port links, tiles and the monitors' stores. Before `start`, a test may fill the
 * stores, add ports or hand in platform objects, which are kept until `start` moves them into the
 * services. Otherwise `start` makes fakes and keeps plain pointers to them, so the hear, announce
 * and withdraw helpers can drive the model afterwards. These helpers depend on the fakes that
 * `start` made.
 */
#include "Valdrun/windows/tests/AppRig.h"

#include "Valdrun/bluetooth/TrackedDevicesFile.h"
#include "Valdrun/localnetwork/LocalNetworkDevicesFile.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/model/ValdrunServices.h"
#include "Valdrun/platform/OsascriptRunner.h"
#include "Valdrun/tests/doubles/FakeBluetoothCentral.h"
#include "Valdrun/tests/doubles/FakeBonjourBrowsing.h"
#include "Valdrun/tests/doubles/FakeLocationProvider.h"
#include "Valdrun/tests/doubles/ManualWakeMonitor.h"
#include "Valdrun/tests/doubles/RecordingSoundPlayer.h"

#include <QDir>
#include <QTest>
#include <QFile>
#include <QUrl>

#include <stdexcept>

namespace valdrun::testing {

// `defaults_` takes its path from `dir_`, which the header declares earlier, so `dir_` already
// exists when `defaults_` is built.
AppRig::AppRig(Clock& clock)
    : clock_(clock), defaults_(dir_.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat) {
    if (!dir_.isValid()) throw std::runtime_error("No temporary folder for the test.");
    QDir(dir_.path()).mkpath(QStringLiteral("ports"));
    QDir(dir_.path()).mkpath(QStringLiteral("tiles"));
    // The tile template points into the rig's own, initially empty, folder, so map views never
    // reach a tile server.
    defaults_.setValue(QStringLiteral("tiles.urlTemplate"),
                       QUrl::fromLocalFile(tileFolder()).toString() + QStringLiteral("/{z}/{x}/{y}.png"));
}

AppRig::~AppRig() = default;

QString AppRig::portFolder() const { return dir_.filePath(QStringLiteral("ports")); }

void AppRig::addPort(const QString& name, const QString& target) {
    // The port is a symbolic link in the port folder; linking a name that already exists fails and
    // throws.
    if (!QFile::link(target, portFolder() + u'/' + name)) throw std::runtime_error("Could not list a port.");
}

QString AppRig::tileFolder() const { return dir_.filePath(QStringLiteral("tiles")); }

std::string AppRig::meshDataFolder() const { return dir_.filePath(QStringLiteral("Corvane Valdrun")).toStdString(); }

std::string AppRig::trackedBluetoothDevicesFile() const {
    return dir_.filePath(QStringLiteral("Valdrun/tracked-bluetooth-devices.json")).toStdString();
}

std::string AppRig::localNetworkDevicesFile() const {
    return dir_.filePath(QStringLiteral("Valdrun/local-network-devices.json")).toStdString();
}

void AppRig::storeTrackedBluetoothDevices(const std::vector<core::TrackedBluetoothDevice>& devices) {
    if (TrackedDevicesFile(trackedBluetoothDevicesFile()).save(devices)) throw std::runtime_error("Could not save.");
}

void AppRig::storeLocalNetworkDevices(const std::vector<core::LocalNetworkDevice>& devices) {
    if (LocalNetworkDevicesFile(localNetworkDevicesFile()).save(devices).failure) throw std::runtime_error("Could not save.");
}

void AppRig::useBluetoothCentral(std::unique_ptr<BluetoothCentral> central) { platformCentral_ = std::move(central); }

void AppRig::useBonjourBrowsing(std::unique_ptr<BonjourBrowsing> browsing) { platformBonjour_ = std::move(browsing); }

ValdrunModel& AppRig::start(bool waitUntilRestored) {
    // Moving out empties the held pointers, so a second `start` would fall back to fresh fakes.
    std::unique_ptr<BluetoothCentral> central = std::move(platformCentral_);
    std::unique_ptr<BonjourBrowsing> bonjour = std::move(platformBonjour_);
    if (!central) {
        auto fake = std::make_unique<FakeBluetoothCentral>();
        // The raw pointer is taken before ownership passes to the services; it stays null when a
        // platform central was given.
        central_ = fake.get();
        central = std::move(fake);
    }
    if (!bonjour) {
        auto fake = std::make_unique<FakeBonjourBrowsing>();
        bonjour_ = fake.get();
        bonjour = std::move(fake);
    }
    BluetoothTrackerServices bluetooth{clock_,
                                       notifier_,
                                       defaults_,
                                       std::move(central),
                                       std::make_unique<FakeLocationProvider>(),
                                       std::make_unique<ManualWakeMonitor>(),
                                       std::make_unique<RecordingSoundPlayer>(clock_),
                                       std::make_unique<OsascriptRunner>(),
                                       std::make_unique<TrackedDevicesFile>(trackedBluetoothDevicesFile())};
    ValdrunServices services{clock_, notifier_, defaults_, std::move(bluetooth), std::move(bonjour),
                             localNetworkDevicesFile(), meshDataFolder(), portFolder()};
    model_ = std::make_unique<ValdrunModel>(std::move(services));
    // Powering on after the model exists lets the model observe the change of state.
    if (central_) central_->setState(CentralState::poweredOn);
    // The start-up's last step replaces the settings tab's first status text,
    // whether it connects or not.
    const auto restored = [this] { return model_->radioSettingsState() != QStringLiteral("Waiting for radio…"); };
    // `qWaitFor` keeps processing events while it polls, so the model's queued start-up steps run
    // during the up-to-10 s wait.
    if (waitUntilRestored && !QTest::qWaitFor(restored, 10000)) {
        throw std::runtime_error("The model did not finish its start-up.");
    }
    return *model_;
}

void AppRig::hearBluetooth(const std::string& uuid, const QString& name, int rssi) {
    const auto id = jsonwire::Uuid::parse(uuid);
    if (!id) throw std::invalid_argument("Not a UUID: " + uuid);
    central_->advertise({*id, name, std::nullopt, {}, rssi});
}

void AppRig::announce(const QString& name, const QString& type) {
    // Announcing the same name twice lists it twice; the empty-name withdraw below removes nothing
    // and just reports the list.
    announced_[type].append(name);
    withdraw(QString(), type);
}

void AppRig::withdraw(const QString& name, const QString& type) {
    QStringList& names = announced_[type];
    // With a non-empty name, every copy of it is removed from that type's list.
    if (!name.isEmpty()) names.removeAll(name);
    FakeBonjourBrowser* browser = bonjour_->browser(type);
    // A browser for the type exists only once the model browses for it; asking earlier throws.
    if (!browser) throw std::logic_error("Nothing browses for " + type.toStdString());
    QList<BonjourService> results;
    for (const QString& announced : names) {
        results.append({announced, type, QStringLiteral("local."), QStringLiteral("eth0")});
    }
    // Each report carries the type's whole current list, not just what changed, so withdrawing "A"
    // from {"A","B"} reports only "B".
    browser->report(results);
}

}  // namespace valdrun::testing
