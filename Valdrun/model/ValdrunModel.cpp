// The model's state: creation, start-up, the observable properties and their
// QML forms, node names and the guarded device.

#include "Valdrun/model/ValdrunModel.h"

#include "Valdrun/model/MeshRecordValues.h"
#include "Valdrun/model/ValdrunModelImpl.h"
#include "Valdrun/platform/AvahiBonjourBrowsing.h"
#include "Valdrun/platform/DataFolder.h"
#include "Valdrun/platform/StoreAwaiting.h"
#include "Valdrun/localnetwork/LocalNetworkDevicesFile.h"

#include "core/ConnectionStatusTexts.h"
#include "core/GuardStatusTexts.h"
#include "core/RawValueEnum.h"

#include <QPointer>

namespace valdrun {

using core::ConnectionTexts::chooseRadio;
using core::ConnectionTexts::chooseRadioDetail;
using core::ConnectionTexts::noRadioListed;

namespace {

template <class T>
QVariant optionalValue(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A node number from QML: undefined or null is none; anything else must be a
// whole number in the node numbers' range.
std::optional<std::uint32_t> nodeNumberValue(const QVariant& value, bool& valid) {
    valid = true;
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < 0 || number > 0xFFFFFFFFll || value.toDouble() != static_cast<double>(number)) {
        valid = false;
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

}  // namespace

ValdrunServices ValdrunServices::system(Clock& clock, Notifier& notifier, QSettings& settings) {
    return {clock,
            notifier,
            settings,
            BluetoothTrackerServices::system(clock, notifier, settings),
            std::make_unique<AvahiBonjourBrowsing>(),
            LocalNetworkDevicesFile::defaultLocation(),
            valdrun::meshDataFolder(),
            QStringLiteral("/dev")};
}

ValdrunModel::Impl::Impl(ValdrunModel& model, ValdrunServices& services)
    : model(model),
      clock(services.clock),
      notifier(services.notifier),
      settings(services.settings),
      portFolder(services.portFolder),
      bonjour(std::move(services.bonjour)),
      bluetoothTrackers(std::make_unique<BluetoothTrackerManager>(std::move(services.bluetooth))),
      localNetwork(std::make_unique<LocalNetworkBrowser>(*bonjour, services.clock, services.notifier,
                                                         services.localNetworkDevicesFile)),
      positionStore(services.meshDataFolder / "positions.json", postToThreadOf(&model)),
      messageStore(services.meshDataFolder / "messages.json", postToThreadOf(&model)) {}

ValdrunModel::ValdrunModel(ValdrunServices services, QObject* parent)
    : QObject(parent), impl_(std::make_unique<Impl>(*this, services)) {
    Impl& d = *impl_;
    QObject::connect(&d.radio, &MeshRadio::bridgeStopped, this, [this] { impl_->bridgeStopped(); });

    d.assign(knownBaseNames_, d.settings.baseNames(), &ValdrunModel::knownBaseNamesChanged);
    setParkingRadius(d.settings.parkingRadius());
    if (const auto profile = d.settings.guardProfile()) setGuardProfile(*profile);
    // An earlier version kept the guarded node under another key.
    if (!d.settings.hasGuardedNode()) {
        if (const auto legacy = d.settings.legacyBikeNode()) {
            d.settings.setGuardedNode(*legacy);
            setGuardProfile(core::GuardProfile::bicycle);
        }
    }
    d.assign(parkedPosition_, d.settings.parkedPosition(), &ValdrunModel::parkedPositionChanged);
    if (parkedPosition_) d.assign(parkingStatus_, qText(core::GuardTexts::armed), &ValdrunModel::parkingStatusChanged);

    d.restoreAndAutoConnect();
}

ValdrunModel::~ValdrunModel() = default;

void ValdrunModel::Impl::restoreAndAutoConnect() {
    // Each store reads its file on its own thread and hands the records back
    // on this one; positions first, then messages, then the ports.
    positionStore.load([this](std::vector<core::MeshPosition> positions) {
        assign(model.history_, std::move(positions), &ValdrunModel::historyChanged);
        messageStore.load([this](std::vector<core::MeshMessage> messages) {
            assign(model.messages_, std::move(messages), &ValdrunModel::messagesChanged);
            autoConnect();
        });
    });
}

void ValdrunModel::Impl::autoConnect() {
    model.refreshPorts();
    const QString port = settings.serialPort();
    if (model.availablePorts_.contains(port)) {
        model.connect(port);
        return;
    }
    assign(model.connecting_, false, &ValdrunModel::connectingChanged);
    assign(model.connectionState_, qText(model.availablePorts_.isEmpty() ? noRadioListed : chooseRadio),
           &ValdrunModel::connectionStateChanged);
    assign(model.radioSettingsState_, qText(chooseRadioDetail), &ValdrunModel::radioSettingsStateChanged);
}

BluetoothTrackerManager& ValdrunModel::bluetoothTrackers() const { return *impl_->bluetoothTrackers; }

LocalNetworkBrowser& ValdrunModel::localNetwork() const { return *impl_->localNetwork; }

const std::vector<core::MeshNode>& ValdrunModel::nodes() const { return impl_->nodeTable.nodes(); }

// Writable properties.

void ValdrunModel::setSelectedNodeID(std::optional<std::uint32_t> number) {
    impl_->assign(selectedNodeID_, number, &ValdrunModel::selectedNodeIDChanged);
}

void ValdrunModel::setErrorMessage(std::optional<QString> message) {
    impl_->assign(errorMessage_, std::move(message), &ValdrunModel::errorMessageChanged);
}

void ValdrunModel::setParkingRadius(double metres) {
    impl_->assign(parkingRadius_, metres, &ValdrunModel::parkingRadiusChanged);
    impl_->settings.setParkingRadius(metres);
}

void ValdrunModel::setGuardProfile(core::GuardProfile profile) {
    impl_->assign(guardProfile_, profile, &ValdrunModel::guardProfileChanged);
    impl_->settings.setGuardProfile(profile);
}

void ValdrunModel::setMessageRecipient(std::optional<std::uint32_t> number) {
    impl_->assign(messageRecipient_, number, &ValdrunModel::messageRecipientChanged);
}

void ValdrunModel::setMessageChannel(std::uint32_t channel) {
    impl_->assign(messageChannel_, channel, &ValdrunModel::messageChannelChanged);
}

void ValdrunModel::setSelectedSettingsTab(SettingsTab tab) {
    impl_->assign(selectedSettingsTab_, tab, &ValdrunModel::selectedSettingsTabChanged);
}

// Names and lists.

QString ValdrunModel::displayName(quint32 number) const { return qText(impl_->nodeTable.displayName(number)); }

std::vector<core::MeshNode> ValdrunModel::directlyHeardNodes() const {
    return impl_->nodeTable.directlyHeardNodes(localNodeID_, guardedNodeID(), impl_->clock.now());
}

std::vector<core::MeshNode> ValdrunModel::otherMeshNodes() const {
    return impl_->nodeTable.otherMeshNodes(localNodeID_, guardedNodeID(), impl_->clock.now());
}

// The guarded device.

std::optional<std::uint32_t> ValdrunModel::guardedNodeID() const { return impl_->settings.guardedNode(); }

void ValdrunModel::setGuarded(const core::MeshNode& node) { setGuarded(node.number()); }

void ValdrunModel::setGuarded(quint32 nodeNumber) {
    impl_->settings.setGuardedNode(nodeNumber);
    emit guardedNodeChanged();
    setSelectedNodeID(nodeNumber);
    // The mark, the detector and the alert stay: a newly guarded node is
    // measured against the position marked before. The node list takes the
    // new order with its next change.
}

void ValdrunModel::markGuardedPosition() {
    Impl& d = *impl_;
    const auto guarded = guardedNodeID();
    const core::MeshNode* node = guarded ? d.nodeTable.find(*guarded) : nullptr;
    if (node == nullptr || !node->position()) {
        setErrorMessage(qText(core::GuardTexts::noPositionYet));
        return;
    }
    const core::MeshPosition position = *node->position();
    d.assign(parkedPosition_, position, &ValdrunModel::parkedPositionChanged);
    d.resetGuard();
    d.assign(parkingStatus_, qText(core::GuardTexts::armed), &ValdrunModel::parkingStatusChanged);
    d.settings.setParkedPosition(position);
    d.notifier.requestAuthorization();
}

void ValdrunModel::clearParking() {
    Impl& d = *impl_;
    d.assign(parkedPosition_, std::nullopt, &ValdrunModel::parkedPositionChanged);
    d.resetGuard();
    d.assign(parkingStatus_, qText(core::GuardTexts::noPositionMarked), &ValdrunModel::parkingStatusChanged);
    d.settings.removeParkedPosition();
}

void ValdrunModel::clearGuardedDevice() {
    Impl& d = *impl_;
    d.settings.removeGuardedNode();
    emit guardedNodeChanged();
    clearParking();
    d.nodeTable.sortForDisplay(std::nullopt);
    emit nodesChanged();
}

void ValdrunModel::Impl::resetGuard() {
    hasSentMovementAlert = false;
    movementDetector.reset();
}

void ValdrunModel::Impl::checkParking(const core::MeshPosition& position, std::uint32_t nodeNumber) {
    if (model.guardedNodeID() != nodeNumber || !model.parkedPosition_) return;
    const auto result = movementDetector.evaluate(position, *model.parkedPosition_, model.parkingRadius_);
    if (auto status = core::GuardTexts::status(result)) {
        assign(model.parkingStatus_, QString::fromStdString(*status), &ValdrunModel::parkingStatusChanged);
    }
    if (result.kind() != core::BicycleMovementResult::Kind::moved || hasSentMovementAlert) return;
    hasSentMovementAlert = true;
    Notification alert;
    alert.identifier = QString::fromStdString(core::GuardTexts::alertIdentifier(clock.now()));
    alert.title = qText(core::GuardTexts::alertTitle(model.guardProfile_));
    alert.body = QString::fromStdString(core::GuardTexts::alertBody(result.distance()));
    alert.urgency = NotificationUrgency::critical;
    alert.soundName = QStringLiteral("alarm-clock-elapsed");
    notifier.post(alert);
}

// The QML forms of the state.

QVariantList ValdrunModel::nodeValues() const {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(nodes().size()));
    for (const auto& node : nodes()) values.append(QVariant::fromValue(MeshNodeValue(node)));
    return values;
}

QVariantList ValdrunModel::historyValues() const {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(history_.size()));
    for (const auto& position : history_) values.append(QVariant::fromValue(MeshPositionValue(position)));
    return values;
}

QVariantList ValdrunModel::messageValues() const {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(messages_.size()));
    for (const auto& message : messages_) values.append(QVariant::fromValue(MeshMessageValue(message)));
    return values;
}

QVariant ValdrunModel::connectedPortValue() const { return optionalValue(connectedPort_); }

QVariantMap ValdrunModel::knownBaseNamesValue() const {
    QVariantMap map;
    for (auto it = knownBaseNames_.begin(); it != knownBaseNames_.end(); ++it) map.insert(it.key(), it.value());
    return map;
}

QVariant ValdrunModel::selectedNodeIDValue() const { return optionalValue(selectedNodeID_); }

void ValdrunModel::setSelectedNodeIDValue(const QVariant& value) {
    bool valid = false;
    const auto number = nodeNumberValue(value, valid);
    if (valid) setSelectedNodeID(number);
}

QVariant ValdrunModel::errorMessageValue() const { return optionalValue(errorMessage_); }

void ValdrunModel::setErrorMessageValue(const QVariant& value) {
    setErrorMessage(value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt);
}

QVariant ValdrunModel::parkedPositionValue() const {
    return parkedPosition_ ? QVariant::fromValue(MeshPositionValue(*parkedPosition_)) : QVariant();
}

QString ValdrunModel::guardProfileText() const { return qText(core::rawValue(guardProfile_)); }

void ValdrunModel::setGuardProfileText(const QString& value) {
    if (const auto profile = core::fromRawValue<core::GuardProfile>(value.toStdString())) setGuardProfile(*profile);
}

QVariant ValdrunModel::localNodeIDValue() const { return optionalValue(localNodeID_); }

QVariantList ValdrunModel::channelValues() const {
    QVariantList values;
    for (const auto& [index, name] : channels_) {
        values.append(QVariantMap{{QStringLiteral("index"), index}, {QStringLiteral("name"), name}});
    }
    return values;
}

QVariant ValdrunModel::messageRecipientValue() const { return optionalValue(messageRecipient_); }

void ValdrunModel::setMessageRecipientValue(const QVariant& value) {
    bool valid = false;
    const auto number = nodeNumberValue(value, valid);
    if (valid) setMessageRecipient(number);
}

QVariant ValdrunModel::loraConfigValue() const {
    return loraConfig_ ? QVariant::fromValue(RadioSettingsValue(*loraConfig_)) : QVariant();
}

QVariant ValdrunModel::guardedNodeIDValue() const { return optionalValue(guardedNodeID()); }

}  // namespace valdrun
