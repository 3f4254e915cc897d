/*
 * ContentViewState holds the main window's navigation state: the chosen network section (persisted
 * in QSettings), the Meshtastic sub-section, the selected Bluetooth and local-network devices, and
 * a message draft, and it reads the node selection from the model. It listens to the Bluetooth
 * tracker manager, the local-network browser and the model, keeps snapshots of the last tracked ID
 * lists and selected node, and acts only when a fresh value differs from its snapshot. Until
 * windowShown runs, section changes only store and signal; after that, switching stops the old
 * section's scanning before starting the new one and picks a default device when the current one
 * is gone. Index setters and title lists let QML drive sections by position in allCases order.
 */
#include "Valdrun/panes/ContentViewState.h"

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/platform/Utf8Text.h"

#include "core/RawValueEnum.h"

#include <QSettings>

#include <algorithm>
#include <set>

namespace valdrun {

namespace {

// Settings key under which setNetwork stores the section's raw value and the constructor reads it
// back.
const QString selectedNetworkKey = QStringLiteral("main.selectedNetwork");
// Raw value of each case of E, in allCases order, so a title's position matches the index the
// index setters accept.
template <class E>
QStringList rawValues() {
    QStringList titles;
    for (const E value : core::allCases<E>()) {
        const auto raw = core::rawValue(value);
        titles.append(qText(raw));
    }
    return titles;
}

}  // namespace

ContentViewState::ContentViewState(ValdrunModel& model, BluetoothTrackerManager& bluetoothTrackers,
                                   LocalNetworkBrowser& localNetwork, QSettings& defaults, QObject* parent)
    : QObject(parent),
      model_(model),
      bluetoothTrackers_(bluetoothTrackers),
      localNetwork_(localNetwork),
      defaults_(defaults),
      map_(new MeshMapWindowState(defaults, this)) {
    const QString storedNetwork = defaults_.value(selectedNetworkKey).toString();
    // A stored value that does not convert to a section falls back to meshtastic.
    network_ = core::fromRawValue<NetworkSection>(storedNetwork.toStdString()).value_or(NetworkSection::meshtastic);
    // Seeded so a later selectedNodeIDChanged that repeats the current node is ignored by
    // selectedNodeChanged.
    lastSelectedNodeID_ = model_.selectedNodeID();

    // Each change signal goes to a handler that compares against its snapshot before doing
    // anything.
    connect(&bluetoothTrackers_, &BluetoothTrackerManager::trackedDevicesChanged, this,
            &ContentViewState::trackedBluetoothDevicesChanged);
    connect(&localNetwork_, &LocalNetworkBrowser::devicesChanged, this, &ContentViewState::localNetworkDevicesChanged);
    connect(&model_, &ValdrunModel::selectedNodeIDChanged, this, &ContentViewState::selectedNodeChanged);
}

void ContentViewState::windowShown() {
    // The observers compare with what the window first showed.
    lastTrackedBluetoothIDs_ = trackedBluetoothIDs();
    lastTrackedLocalNetworkIDs_ = trackedLocalNetworkIDs();
    lastSelectedNodeID_ = model_.selectedNodeID();
    shown_ = true;
    // Scanning begins only here or in setNetwork after this point; before the window is shown no
    // monitor runs.
    activateScanning(network_);
    if (network_ == NetworkSection::bluetooth) selectFirstTrackedBluetoothDeviceIfNeeded();
    if (network_ == NetworkSection::localNetwork) selectFirstTrackedLocalNetworkDeviceIfNeeded();
}

// The setting is written and the signal emitted before the shown check, so a choice made before
// the window appears still persists.
void ContentViewState::setNetwork(NetworkSection network) {
    if (network == network_) return;
    const auto raw = core::rawValue(network);
    defaults_.setValue(selectedNetworkKey, qText(raw));
    const NetworkSection old = network_;
    network_ = network;
    emit networkChanged();
    if (!shown_) return;
    // The section left stops its monitor before the next one starts.
    deactivateScanning(old);
    activateScanning(network);
    if (network == NetworkSection::bluetooth) selectFirstTrackedBluetoothDeviceIfNeeded();
    if (network == NetworkSection::localNetwork) selectFirstTrackedLocalNetworkDeviceIfNeeded();
}

void ContentViewState::setMeshtasticSection(MeshtasticSection section) {
    if (section == meshtasticSection_) return;
    meshtasticSection_ = section;
    emit meshtasticSectionChanged();
}

void ContentViewState::setSelectedBluetoothID(std::optional<jsonwire::Uuid> id) {
    // Optional equality means clearing an already empty selection emits nothing.
    if (id == selectedBluetoothID_) return;
    selectedBluetoothID_ = id;
    emit selectedBluetoothIDChanged();
}

void ContentViewState::setSelectedLocalNetworkID(std::optional<std::string> id) {
    if (id == selectedLocalNetworkID_) return;
    selectedLocalNetworkID_ = std::move(id);
    emit selectedLocalNetworkIDChanged();
}

// Looked up in the browser's current list on each call; none when nothing is selected or the
// device is no longer listed.
std::optional<core::LocalNetworkDevice> ContentViewState::selectedLocalNetworkDevice() const {
    if (!selectedLocalNetworkID_) return std::nullopt;
    for (const auto& device : localNetwork_.devices()) {
        if (device.id == *selectedLocalNetworkID_) return device;
    }
    return std::nullopt;
}

// Matches node numbers against the model's selected ID, so a selected ID whose node has left the
// list gives none.
std::optional<core::MeshNode> ContentViewState::selectedNode() const {
    const auto selected = model_.selectedNodeID();
    if (!selected) return std::nullopt;
    for (const auto& node : model_.nodes()) {
        if (node.number() == *selected) return node;
    }
    return std::nullopt;
}

void ContentViewState::setDraft(const QString& draft) {
    if (draft == draft_) return;
    draft_ = draft;
    emit draftChanged();
}

void ContentViewState::activateScanning(NetworkSection section) {
    switch (section) {
    case NetworkSection::bluetooth:
        // The isScanning checks make activation repeatable, so windowShown and setNetwork can both
        // call it.
        if (!bluetoothTrackers_.isScanning()) bluetoothTrackers_.startScanning();
        break;
    case NetworkSection::localNetwork:
        if (!localNetwork_.isScanning()) localNetwork_.start();
        break;
    case NetworkSection::meshtastic:
        break;
    }
}

void ContentViewState::deactivateScanning(NetworkSection section) {
    switch (section) {
    case NetworkSection::bluetooth:
        // In finding mode stopFinding alone is called; the finder sound is switched off in every
        // Bluetooth case.
        if (bluetoothTrackers_.isFinding()) {
            bluetoothTrackers_.stopFinding();  // ends the scan too
        } else if (bluetoothTrackers_.isScanning()) {
            bluetoothTrackers_.stopScanning();
        }
        bluetoothTrackers_.setFinderSoundEnabled(false);
        break;
    case NetworkSection::localNetwork:
        if (localNetwork_.isScanning()) localNetwork_.stop();
        break;
    case NetworkSection::meshtastic:
        break;
    }
}

// The selection stays if its ID is among tracked or discovered devices; otherwise the first
// tracked device is chosen, or none when nothing is tracked. Example: selected X has vanished and
// tracked is [A, B], so A is selected.
void ContentViewState::selectFirstTrackedBluetoothDeviceIfNeeded() {
    std::set<jsonwire::Uuid> known;
    for (const auto& device : bluetoothTrackers_.trackedDevices()) known.insert(device.id);
    for (const auto& device : bluetoothTrackers_.devices()) known.insert(device.id);
    if (selectedBluetoothID_ && known.contains(*selectedBluetoothID_)) return;
    const auto& tracked = bluetoothTrackers_.trackedDevices();
    setSelectedBluetoothID(tracked.isEmpty() ? std::nullopt : std::optional(tracked.first().id));
}

// Unlike Bluetooth, any listed device keeps the selection, tracked or not; otherwise the first
// tracked device in list order is chosen, or none.
void ContentViewState::selectFirstTrackedLocalNetworkDeviceIfNeeded() {
    const auto& devices = localNetwork_.devices();
    const bool listed = selectedLocalNetworkID_ && std::any_of(devices.begin(), devices.end(), [&](const auto& device) {
                            return device.id == *selectedLocalNetworkID_;
                        });
    if (listed) return;
    const auto firstTracked =
        std::find_if(devices.begin(), devices.end(), [](const auto& device) { return device.isTracked; });
    setSelectedLocalNetworkID(firstTracked == devices.end() ? std::nullopt : std::optional(firstTracked->id));
}

// List order is kept, so the vector comparison in trackedBluetoothDevicesChanged also reacts to a
// reordering.
std::vector<jsonwire::Uuid> ContentViewState::trackedBluetoothIDs() const {
    std::vector<jsonwire::Uuid> ids;
    for (const auto& device : bluetoothTrackers_.trackedDevices()) ids.push_back(device.id);
    return ids;
}

std::vector<std::string> ContentViewState::trackedLocalNetworkIDs() const {
    std::vector<std::string> ids;
    for (const auto& device : localNetwork_.devices()) {
        if (device.isTracked) ids.push_back(device.id);
    }
    return ids;
}

// Discovery changes that leave the tracked ID list equal do nothing; reselection also needs the
// window shown and the Bluetooth section active.
void ContentViewState::trackedBluetoothDevicesChanged() {
    auto ids = trackedBluetoothIDs();
    if (ids == lastTrackedBluetoothIDs_) return;
    lastTrackedBluetoothIDs_ = std::move(ids);
    if (shown_ && network_ == NetworkSection::bluetooth) selectFirstTrackedBluetoothDeviceIfNeeded();
}

// Compares only tracked IDs, so devices appearing or leaving untracked leave the selection alone.
void ContentViewState::localNetworkDevicesChanged() {
    auto ids = trackedLocalNetworkIDs();
    if (ids == lastTrackedLocalNetworkIDs_) return;
    lastTrackedLocalNetworkIDs_ = std::move(ids);
    if (shown_ && network_ == NetworkSection::localNetwork) selectFirstTrackedLocalNetworkDeviceIfNeeded();
}

// The snapshot always updates; once shown, a new selection other than the map's movement node
// clears the movement node.
void ContentViewState::selectedNodeChanged() {
    const auto selected = model_.selectedNodeID();
    if (selected == lastSelectedNodeID_) return;
    lastSelectedNodeID_ = selected;
    if (shown_ && map_->movementNodeID() != selected) map_->setMovementNodeID(std::nullopt);
}

// Negative or too-large indices are ignored; with the three NetworkSection cases, index 3 does
// nothing.
void ContentViewState::setSectionIndex(int index) {
    const auto cases = core::allCases<NetworkSection>();
    if (index >= 0 && index < static_cast<int>(cases.size())) setNetwork(cases[static_cast<std::size_t>(index)]);
}

QStringList ContentViewState::sectionTitles() { return rawValues<NetworkSection>(); }

// One title per section; the trailing empty return covers a value outside the enum.
QString ContentViewState::sidebarTitle() const {
    switch (network_) {
    case NetworkSection::bluetooth: return QStringLiteral("Bluetooth");
    case NetworkSection::localNetwork: return QStringLiteral("Local Network");
    case NetworkSection::meshtastic: return QStringLiteral("Corvane Valdrun");
    }
    return {};
}

// Same bounds rule as setSectionIndex, over MeshtasticSection's cases.
void ContentViewState::setMeshtasticSectionIndex(int index) {
    const auto cases = core::allCases<MeshtasticSection>();
    if (index >= 0 && index < static_cast<int>(cases.size())) {
        setMeshtasticSection(cases[static_cast<std::size_t>(index)]);
    }
}

QStringList ContentViewState::meshtasticSectionTitles() { return rawValues<MeshtasticSection>(); }

}  // namespace valdrun
