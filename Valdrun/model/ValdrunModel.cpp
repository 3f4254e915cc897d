// The model's state: creation, start-up, the observable properties and their
// QML forms, node names, and the operations on the guarded device, which
// GuardedDevice carries out.

#include "Valdrun/model/ValdrunModel.h"

#include "Valdrun/model/MeshRecordValues.h"
#include "Valdrun/model/ValdrunModelImpl.h"
#include "Valdrun/platform/AvahiBonjourBrowsing.h"
#include "Valdrun/platform/DataFolder.h"
#include "Valdrun/platform/StoreAwaiting.h"
#include "Valdrun/localnetwork/LocalNetworkDevicesFile.h"

#include "core/ConnectionStatusTexts.h"
#include "core/GuardStatusTexts.h"
#include "core/StoreNoticeTexts.h"
#include "core/RawValueEnum.h"

#include <QPointer>

namespace valdrun {

using core::ConnectionTexts::chooseRadio;
using core::ConnectionTexts::chooseRadioDetail;
using core::ConnectionTexts::noRadioListed;

namespace {

template <class T>
QVariant optionalValue(const std::optional<T>& value) {
    // An absent optional becomes the invalid QVariant, which QML reads as undefined.
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A node number from QML: undefined or null is none; anything else must be a
// whole number in the node numbers' range.
std::optional<std::uint32_t> nodeNumberValue(const QVariant& value, bool& valid) {
    // valid starts true, so undefined or null returns nullopt as a legitimate none; callers can
    // then tell "clear" apart from "reject".
    valid = true;
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // Each test rejects one kind of input: text that is not a number fails the conversion,
    // negative values and values above 0xFFFFFFFF fall outside uint32, and the double comparison
    // rejects fractions, because 3.5 converts to a whole number that differs from 3.5 as a double.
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

// Members are initialised in declaration order: localNetwork dereferences bonjour and guard binds
// to nodeTable, so both of those must come first in the declaration. Both stores hand their
// results back on the model's thread.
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
      messageStore(services.meshDataFolder / "messages.json", postToThreadOf(&model)),
      guard(services.settings, services.clock, services.notifier, nodeTable) {}

// services is passed to Impl by reference, and Impl's constructor moves the bonjour and Bluetooth
// parts out of it; the rest stays in this by-value parameter.
ValdrunModel::ValdrunModel(ValdrunServices services, QObject* parent)
    : QObject(parent), impl_(std::make_unique<Impl>(*this, services)) {
    Impl& d = *impl_;
    // The model is the connection's context, so the connection ends when the model is destroyed.
    QObject::connect(&d.radio, &MeshRadio::bridgeStopped, this, [this] { impl_->bridgeStopped(); });

    // The guard's state is announced as the model's own.
    QObject::connect(&d.guard, &GuardedDevice::guardedNodeChanged, this, &ValdrunModel::guardedNodeChanged);
    QObject::connect(&d.guard, &GuardedDevice::parkingRadiusChanged, this, &ValdrunModel::parkingRadiusChanged);
    QObject::connect(&d.guard, &GuardedDevice::guardProfileChanged, this, &ValdrunModel::guardProfileChanged);
    QObject::connect(&d.guard, &GuardedDevice::parkedPositionChanged, this, &ValdrunModel::parkedPositionChanged);
    QObject::connect(&d.guard, &GuardedDevice::parkingStatusChanged, this, &ValdrunModel::parkingStatusChanged);

    d.assign(knownBaseNames_, d.settings.baseNames(), &ValdrunModel::knownBaseNamesChanged);
    // The restore is asynchronous: the constructor returns before the stores have loaded, and the
    // lists fill only when their change signals fire.
    d.restoreAndAutoConnect();
}

ValdrunModel::~ValdrunModel() = default;

void ValdrunModel::Impl::restoreAndAutoConnect() {
    // The stores use the data folder as named; what cannot is said first.
    if (const auto notice = dataHomeNotice()) errorAlert.tellUntilDismissed(*notice);
    // Each store reads its file on its own thread and hands the records back
    // on this one; positions first, then messages, then the ports.
    positionStore.load([this](std::vector<core::MeshPosition> positions, core::LoadNotice positionsNotice) {
        // The message load starts only inside this callback, so positions are always assigned
        // before messages.
        assign(model.history_, std::move(positions), &ValdrunModel::historyChanged);
        // positionsNotice is moved into the inner callback so that it can be told together with
        // the messages' notice once both files are read.
        messageStore.load([this, positionsNotice = std::move(positionsNotice)](std::vector<core::MeshMessage> messages,
                                                                               core::LoadNotice messagesNotice) {
            assign(model.messages_, std::move(messages), &ValdrunModel::messagesChanged);
            // Notices are told only after both lists are assigned, and autoConnect runs last of
            // all.
            tellAtStart(positionSaveFailures, positionsNotice, "positions");
            tellAtStart(messageSaveFailures, messagesNotice, "messages");
            autoConnect();
        });
    });
}

void ValdrunModel::Impl::tellAtStart(core::SaveFailureNotice& notice, const core::LoadNotice& loaded,
                                     std::string_view records) {
    // A file left as it is counts as a told failure of its store: the saves
    // of what the radio brings that then fail on it stay quiet, as the notice
    // says that those records are not saved; a message the user sends is
    // still told of (sentSaveOutcome).
    if (loaded.unreadable && notice.isNews({loaded.unreadable})) {
        errorAlert.tellUntilDismissed(QString::fromStdString(core::leftAsItIsNotice(*loaded.unreadable, records)));
    }
    // One beyond the store's bound was kept aside: the store saves as usual,
    // and a failure of its saves is news.
    if (loaded.keptAside) errorAlert.tellUntilDismissed(QString::fromStdString(*loaded.keptAside));
}

void ValdrunModel::Impl::autoConnect() {
    // The ports are refreshed first, so the saved port is checked against the current list.
    model.refreshPorts();
    const QString port = settings.serialPort();
    // A saved port that is not in the fresh list falls through to the state where the user chooses
    // a radio.
    if (model.availablePorts_.contains(port)) {
        model.connect(port);
        return;
    }
    assign(model.connecting_, false, &ValdrunModel::connectingChanged);
    // With no port listed at all the state says so; otherwise it asks the user to choose one.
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

const std::optional<QString>& ValdrunModel::errorMessage() const { return impl_->errorAlert.shown(); }

void ValdrunModel::setErrorMessage(std::optional<QString> message) { impl_->errorAlert.set(message); }

void ValdrunModel::dismissErrorMessage() { impl_->errorAlert.dismiss(); }

// The guard emits the change, and the connections made in the constructor re-emit it as the
// model's signal.
void ValdrunModel::setParkingRadius(double metres) { impl_->guard.setParkingRadius(metres); }

void ValdrunModel::setGuardProfile(core::GuardProfile profile) { impl_->guard.setGuardProfile(profile); }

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
    // Computed from the table on each call, with the local and guarded node numbers and the
    // current time; nothing is cached.
    return impl_->nodeTable.directlyHeardNodes(localNodeID_, guardedNodeID(), impl_->clock.now());
}

std::vector<core::MeshNode> ValdrunModel::otherMeshNodes() const {
    return impl_->nodeTable.otherMeshNodes(localNodeID_, guardedNodeID(), impl_->clock.now());
}

// The guarded device.

double ValdrunModel::parkingRadius() const { return impl_->guard.parkingRadius(); }

const std::optional<core::MeshPosition>& ValdrunModel::parkedPosition() const { return impl_->guard.parkedPosition(); }

const QString& ValdrunModel::parkingStatus() const { return impl_->guard.parkingStatus(); }

core::GuardProfile ValdrunModel::guardProfile() const { return impl_->guard.guardProfile(); }

std::optional<std::uint32_t> ValdrunModel::guardedNodeID() const { return impl_->guard.guardedNodeID(); }

void ValdrunModel::setGuarded(const core::MeshNode& node) { setGuarded(node.number()); }

void ValdrunModel::setGuarded(quint32 nodeNumber) {
    impl_->guard.setGuarded(nodeNumber);
    // The selection follows the newly guarded node.
    setSelectedNodeID(nodeNumber);
    // The node list takes the new order with its next change.
}

void ValdrunModel::markGuardedPosition() {
    // The guard changes nothing when it fails, so only the error message is set.
    if (!impl_->guard.markGuardedPosition()) setErrorMessage(qText(core::GuardTexts::noPositionYet));
}

void ValdrunModel::clearParking() { impl_->guard.clearParking(); }

void ValdrunModel::clearGuardedDevice() {
    impl_->guard.clearGuardedDevice();
    // No node is guarded any more: the list goes by long name alone.
    impl_->nodeTable.sortForDisplay(std::nullopt);
    emit nodesChanged();
}

// The QML forms of the state.

QVariantList ValdrunModel::nodeValues() const {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(nodes().size()));
    // Each node is copied into its own gadget, so the list does not follow later changes to the
    // table until it is read again.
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
    // A QVariantMap reaches QML as a plain object; the keys keep the QMap's sorted order.
    for (auto it = knownBaseNames_.begin(); it != knownBaseNames_.end(); ++it) map.insert(it.key(), it.value());
    return map;
}

QVariant ValdrunModel::selectedNodeIDValue() const { return optionalValue(selectedNodeID_); }

void ValdrunModel::setSelectedNodeIDValue(const QVariant& value) {
    bool valid = false;
    const auto number = nodeNumberValue(value, valid);
    // A value that is not a valid node number is dropped and the selection stays; undefined or
    // null clears it.
    if (valid) setSelectedNodeID(number);
}

QVariant ValdrunModel::errorMessageValue() const { return optionalValue(errorMessage()); }

void ValdrunModel::setErrorMessageValue(const QVariant& value) {
    // undefined and null clear the message; any other value, such as a number, is taken as its
    // text.
    setErrorMessage(value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt);
}

QVariant ValdrunModel::parkedPositionValue() const {
    const auto& parked = parkedPosition();
    return parked ? QVariant::fromValue(MeshPositionValue(*parked)) : QVariant();
}

QString ValdrunModel::guardProfileText() const { return qText(core::rawValue(guardProfile())); }

void ValdrunModel::setGuardProfileText(const QString& value) {
    // Text that names no profile is ignored, and the profile stays unchanged.
    if (const auto profile = core::fromRawValue<core::GuardProfile>(value.toStdString())) setGuardProfile(*profile);
}

QVariant ValdrunModel::localNodeIDValue() const { return optionalValue(localNodeID_); }

QVariantList ValdrunModel::channelValues() const {
    QVariantList values;
    for (const auto& [index, name] : channels_) {
        // Each channel becomes a small object with index and name keys for QML.
        values.append(QVariantMap{{QStringLiteral("index"), index}, {QStringLiteral("name"), name}});
    }
    return values;
}

QVariant ValdrunModel::messageRecipientValue() const { return optionalValue(messageRecipient_); }

void ValdrunModel::setMessageRecipientValue(const QVariant& value) {
    bool valid = false;
    const auto number = nodeNumberValue(value, valid);
    // As with the selection, an invalid number is ignored and undefined or null clears the
    // recipient.
    if (valid) setMessageRecipient(number);
}

QVariant ValdrunModel::loraConfigValue() const {
    // Undefined while loraConfig_ is empty.
    return loraConfig_ ? QVariant::fromValue(RadioSettingsValue(*loraConfig_)) : QVariant();
}

// Reads through to the settings on each call, like guardedNodeID().
QVariant ValdrunModel::guardedNodeIDValue() const { return optionalValue(guardedNodeID()); }

}  // namespace valdrun
