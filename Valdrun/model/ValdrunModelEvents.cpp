// How the model applies what the radio reports: the bridge's events, the node
// table, the position history, received messages and base radio names.

#include "Valdrun/model/ValdrunModelImpl.h"

#include "core/ConnectionStatusTexts.h"
#include "core/MeshChannelNames.h"
#include "core/RadioSettingsStatusTexts.h"
#include "core/StoreNoticeTexts.h"

namespace valdrun {

using core::BridgeEvent;

namespace {

std::optional<QString> optionalText(const std::optional<std::string>& value) {
    return value ? std::optional<QString>(QString::fromStdString(*value)) : std::nullopt;
}

}  // namespace

void ValdrunModel::Impl::handle(const core::BridgeResponse& event) {
    switch (event.event()) {
    case BridgeEvent::ready:
    case BridgeEvent::connected:
    case BridgeEvent::sent: break;
    case BridgeEvent::disconnected:
        clearRadioState();
        assign(model.connectionState_, event.status() ? QString::fromStdString(*event.status()) : qText(core::ConnectionTexts::disconnected),
               &ValdrunModel::connectionStateChanged);
        assign(model.radioSettingsState_, qText(core::ConnectionTexts::baseStationDisconnected),
               &ValdrunModel::radioSettingsStateChanged);
        break;
    case BridgeEvent::status:
        // Every status replaces the connection line, also one that answers a request.
        if (event.status()) {
            assign(model.connectionState_, QString::fromStdString(*event.status()),
                   &ValdrunModel::connectionStateChanged);
        }
        break;
    case BridgeEvent::localNode:
        assign(model.localNodeID_, event.localNodeID(), &ValdrunModel::localNodeIDChanged);
        rememberBaseNameIfAvailable();
        break;
    case BridgeEvent::node:
        if (event.node()) upsert(*event.node());
        break;
    case BridgeEvent::channel:
        if (event.channel()) {
            model.channels_[*event.channel()] = QString::fromStdString(core::channelName(*event.channel(), event.channelName()));
            emit model.channelsChanged();
        }
        break;
    case BridgeEvent::message:
        if (event.message()) receiveMessage(core::withinAFrame(*event.message()));
        break;
    case BridgeEvent::radioSettings:
        assign(model.loraConfig_, event.settings(), &ValdrunModel::loraConfigChanged);
        assign(model.radioSettingsState_, qText(core::RadioSettingsTexts::loaded), &ValdrunModel::radioSettingsStateChanged);
        break;
    case BridgeEvent::error: model.setErrorMessage(optionalText(event.error())); break;
    }
}

void ValdrunModel::Impl::clearRadioState() {
    assign(model.connectedPort_, std::nullopt, &ValdrunModel::connectedPortChanged);
    assign(model.localNodeID_, std::nullopt, &ValdrunModel::localNodeIDChanged);
    model.setSelectedNodeID(std::nullopt);
    nodeTable.clear();
    emit model.nodesChanged();
    assign(model.channels_, unnamedChannels(), &ValdrunModel::channelsChanged);
    assign(model.loraConfig_, std::nullopt, &ValdrunModel::loraConfigChanged);
}

bool ValdrunModel::Impl::showsRadio() const {
    return model.connectedPort_ || model.localNodeID_ || !nodeTable.nodes().empty() ||
           model.channels_ != unnamedChannels() || model.loraConfig_;
}

std::map<std::uint32_t, QString> ValdrunModel::Impl::unnamedChannels() {
    return {{0, qText(core::primaryChannelName)}};
}

void ValdrunModel::Impl::upsert(const core::MeshNode& node) {
    // The guarded node is read once for the whole re-sort.
    const auto guarded = model.guardedNodeID();
    const auto previousPosition = nodeTable.upsert(node, guarded);
    if (model.localNodeID_ == node.number()) rememberBaseNameIfAvailable();
    emit model.nodesChanged();
    if (!model.selectedNodeID_) model.setSelectedNodeID(guarded ? *guarded : node.number());

    const auto& position = node.position();
    if (!position || position == previousPosition) return;
    model.history_.push_back(*position);
    emit model.historyChanged();
    positionStore.append(*position, storedPositionsLimit, saveOutcome(positionSaveFailures, "positions"));
    guard.checkParking(*position, node.number());
}

void ValdrunModel::Impl::receiveMessage(const core::MeshMessage& message) {
    if (core::isRepeatedPacket(message, model.messages_)) return;
    model.messages_.push_back(message);
    emit model.messagesChanged();
    messageStore.append(message, storedMessagesLimit, saveOutcome(messageSaveFailures, "messages"));
    if (!message.isOutgoing()) notifyMessage(message);
}

std::function<void(core::SaveOutcome)> ValdrunModel::Impl::saveOutcome(core::SaveFailureNotice& notice,
                                                                       std::string_view records) {
    // The store keeps a record it could not write and writes it with the next
    // save that succeeds; the user hears of the failure once.
    return [this, &notice, records](core::SaveOutcome outcome) {
        if (notice.isNews(outcome)) tellSaveFailure(core::receivedNotSavedAlert(*outcome.failure, records));
    };
}

std::function<void(core::SaveOutcome)> ValdrunModel::Impl::sentSaveOutcome() {
    return [this](core::SaveOutcome outcome) {
        // Counted as the other saves of the file are, so that the next
        // failure of a message that came in is told as news or not alike.
        messageSaveFailures.isNews(outcome);
        if (outcome.failure) tellSaveFailure(core::sentMessageNotSavedAlert(*outcome.failure));
    };
}

void ValdrunModel::Impl::tellSaveFailure(const std::string& text) {
    qWarning("%s", text.c_str());
    model.setErrorMessage(QString::fromStdString(text));
}

void ValdrunModel::Impl::notifyMessage(const core::MeshMessage& message) {
    // Mesh names and texts come from anyone on the mesh: the notifier shows
    // them as plain text.
    Notification notification;
    notification.identifier = QStringLiteral("message-") + QString::fromStdString(message.id().toString());
    notification.title = model.displayName(message.sender());
    notification.body = QString::fromStdString(message.text());
    notifier.post(notification);
}

void ValdrunModel::Impl::rememberBaseNameIfAvailable() {
    if (!model.connectedPort_ || !model.localNodeID_) return;
    const core::MeshNode* base = nodeTable.find(*model.localNodeID_);
    if (base == nullptr) return;
    const QString name = QString::fromStdString(base->longName()).trimmed();
    if (name.isEmpty()) return;
    model.knownBaseNames_.insert(*model.connectedPort_, name);
    emit model.knownBaseNamesChanged();
    settings.setBaseNames(model.knownBaseNames_);
}

}  // namespace valdrun
