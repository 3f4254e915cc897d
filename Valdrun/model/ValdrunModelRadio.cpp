// The model's operations that talk to the base radio: ports, connecting and
// disconnecting, sending messages, reading and applying the LoRa settings.

#include "Valdrun/model/ValdrunModelImpl.h"

#include "Valdrun/radio/MeshRadioError.h"

#include "core/ConnectionStatusTexts.h"
#include "core/RadioSettingsStatusTexts.h"

#include <QPointer>

#include <chrono>

namespace valdrun {

namespace ConnectionTexts = core::ConnectionTexts;
namespace RadioSettingsTexts = core::RadioSettingsTexts;
using core::ConnectionFailure;

namespace {

// How long an applied radio restarts before its settings are read back.
constexpr std::chrono::seconds readBackDelay{3};

ConnectionFailure failureKind(MeshRadioError::Kind kind) {
    switch (kind) {
    case MeshRadioError::Kind::bridge: return ConnectionFailure::bridgeReply;
    case MeshRadioError::Kind::noRadio: return ConnectionFailure::noRadio;
    case MeshRadioError::Kind::bridgeMissing: return ConnectionFailure::bridgeMissing;
    case MeshRadioError::Kind::bridgeStopped: return ConnectionFailure::bridgeStopped;
    case MeshRadioError::Kind::invalidBridgeReply: return ConnectionFailure::invalidBridgeReply;
    case MeshRadioError::Kind::requestTimedOut: return ConnectionFailure::requestTimedOut;
    }
    return ConnectionFailure::other;
}

core::ConnectionFailureTexts connectionFailureTexts(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const MeshRadioError& radioError) {
        return core::connectionFailureTexts(failureKind(radioError.kind()), radioError.what());
    } catch (const std::exception& other) {
        return core::connectionFailureTexts(ConnectionFailure::other, other.what());
    } catch (...) {
        return core::connectionFailureTexts(ConnectionFailure::other, "");
    }
}

// The failure's text for people.
QString describe(std::exception_ptr error) {
    // Every failure of the radio client and the stores carries a sentence for
    // people as its UTF-8 what().
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return {};
    }
}

}  // namespace

void ValdrunModel::refreshPorts() {
    Impl& d = *impl_;
    d.assign(availablePorts_, MeshRadio::availablePorts(d.portFolder), &ValdrunModel::availablePortsChanged);
    const QString remembered = d.settings.serialPort();
    if (availablePorts_.contains(remembered)) {
        d.assign(selectedPort_, remembered, &ValdrunModel::selectedPortChanged);
    } else if (availablePorts_.size() == 1 && selectedPort_.isEmpty()) {
        d.assign(selectedPort_, availablePorts_.first(), &ValdrunModel::selectedPortChanged);
    } else if (!availablePorts_.contains(selectedPort_)) {
        d.assign(selectedPort_, QString(), &ValdrunModel::selectedPortChanged);
    }
}

void ValdrunModel::connect(std::optional<QString> port) {
    Impl& d = *impl_;
    const int generation = ++d.connectionGeneration;
    refreshPorts();
    if (!port && !selectedPort_.isEmpty()) port = selectedPort_;
    if (!port || !availablePorts_.contains(*port)) {
        d.clearRadioState();
        d.assign(connecting_, false, &ValdrunModel::connectingChanged);
        const bool nonePlugged = availablePorts_.isEmpty();
        d.assign(connectionState_, qText(nonePlugged ? ConnectionTexts::noRadioListed : ConnectionTexts::chooseRadio),
                 &ValdrunModel::connectionStateChanged);
        d.assign(radioSettingsState_,
                 qText(nonePlugged ? ConnectionTexts::noCompatibleRadio : ConnectionTexts::chooseRadioDetail),
                 &ValdrunModel::radioSettingsStateChanged);
        // A bridge of an earlier attempt must not go on reporting a radio that
        // the model shows as not connected.
        d.runDisconnect();
        return;
    }
    // What another radio reported must not stay on show, nor be taken for
    // the new one's (its name stored under the new port).
    if (connectedPort_ != port && d.showsRadio()) d.clearRadioState();
    d.assign(connecting_, true, &ValdrunModel::connectingChanged);
    d.assign(connectionState_, qText(ConnectionTexts::connecting), &ValdrunModel::connectionStateChanged);
    d.assign(radioSettingsState_, qText(ConnectionTexts::checkingRadio), &ValdrunModel::radioSettingsStateChanged);
    setErrorMessage(std::nullopt);
    d.runConnect(generation, *port);
}

QCoro::Task<> ValdrunModel::Impl::runConnect(int generation, QString port) {
    co_await NextEventLoopTurn(&model);
    // The radio client keeps the handler for the bridge's life; the model may
    // be gone by then.
    QPointer<ValdrunModel> weakModel(&model);
    const auto alive = this->alive;
    // Once a newer connect or a disconnect has taken over, what this bridge
    // still reports until it is stopped is no longer shown.
    auto onEvent = [weakModel, generation](const core::BridgeResponse& event) {
        if (weakModel && weakModel->impl_->connectionGeneration == generation) weakModel->impl_->handle(event);
    };
    std::exception_ptr failure;
    QString connected;
    try {
        connected = co_await radio.connect(port, std::move(onEvent));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    // A newer connect or a disconnect has taken over.
    if (generation != connectionGeneration) co_return;
    assign(model.connecting_, false, &ValdrunModel::connectingChanged);
    if (failure) {
        const auto texts = connectionFailureTexts(failure);
        // No bridge is left: nothing it reported stays on show.
        clearRadioState();
        assign(model.connectionState_, QString::fromStdString(texts.status), &ValdrunModel::connectionStateChanged);
        assign(model.radioSettingsState_, QString::fromStdString(texts.detail),
               &ValdrunModel::radioSettingsStateChanged);
        // The bridge's error reply may have shown itself already; the status
        // texts report the failure.
        model.setErrorMessage(std::nullopt);
        co_return;
    }
    connectedGeneration = generation;
    assign(model.connectedPort_, connected, &ValdrunModel::connectedPortChanged);
    assign(model.selectedPort_, connected, &ValdrunModel::selectedPortChanged);
    settings.setSerialPort(connected);
    rememberBaseNameIfAvailable();
    assign(model.connectionState_, qText(ConnectionTexts::connected), &ValdrunModel::connectionStateChanged);
    assign(model.radioSettingsState_, qText(ConnectionTexts::waitingForSettings),
           &ValdrunModel::radioSettingsStateChanged);
}

void ValdrunModel::disconnect() {
    Impl& d = *impl_;
    ++d.connectionGeneration;
    d.clearRadioState();
    d.assign(connecting_, false, &ValdrunModel::connectingChanged);
    d.assign(selectedPort_, QString(), &ValdrunModel::selectedPortChanged);
    d.settings.removeSerialPort();
    d.assign(connectionState_, qText(ConnectionTexts::disconnected), &ValdrunModel::connectionStateChanged);
    d.assign(radioSettingsState_, qText(ConnectionTexts::activateBaseStation), &ValdrunModel::radioSettingsStateChanged);
    d.runDisconnect();
}

QCoro::Task<> ValdrunModel::Impl::runDisconnect() {
    co_await NextEventLoopTurn(&model);
    co_await radio.disconnect();
}

void ValdrunModel::Impl::bridgeStopped() {
    // Only the bridge of the connection on show: while an attempt runs, or
    // after a disconnect, the attempt or the disconnect has the say.
    if (connectedGeneration != connectionGeneration) return;
    // The radio it reported is gone, as after its own disconnected event; it
    // is shown as a connection attempt whose bridge stopped.
    clearRadioState();
    const auto texts =
        core::connectionFailureTexts(ConnectionFailure::bridgeStopped, MeshRadioError::bridgeStopped().what());
    assign(model.connectionState_, QString::fromStdString(texts.status), &ValdrunModel::connectionStateChanged);
    assign(model.radioSettingsState_, QString::fromStdString(texts.detail), &ValdrunModel::radioSettingsStateChanged);
}

void ValdrunModel::sendMessage(const QString& text) { sendMessage(text, {}); }

void ValdrunModel::sendMessage(const QString& text, std::function<void()> failed) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    // The message is recorded as it was sent, whatever the pickers show by the
    // time the radio has taken it.
    impl_->runSendMessage(trimmed, messageRecipient_, messageChannel_, localNodeID_.value_or(0), std::move(failed));
}

QCoro::Task<> ValdrunModel::Impl::runSendMessage(QString text, std::optional<std::uint32_t> recipient,
                                                 std::uint32_t channel, std::uint32_t sender,
                                                 std::function<void()> failed) {
    co_await NextEventLoopTurn(&model);
    const auto alive = this->alive;
    std::uint32_t packetID = 0;
    try {
        packetID = co_await radio.sendText(text, recipient, channel);
    } catch (...) {
        if (!*alive) co_return;
        model.setErrorMessage(describe(std::current_exception()));
        if (failed) failed();
        co_return;
    }
    core::MeshMessage message(jsonwire::Uuid::random(), packetID, sender, recipient.value_or(core::broadcastNodeNumber),
                              channel, text.toStdString(), clock.now(), true);
    model.messages_.push_back(message);
    emit model.messagesChanged();
    messageStore.append(std::move(message), storedMessagesLimit, sentSaveOutcome());
}

void ValdrunModel::requestRadioSettings() {
    if (!localNodeID_ || !connectedPort_) {
        impl_->assign(radioSettingsState_, qText(RadioSettingsTexts::connectFirst), &ValdrunModel::radioSettingsStateChanged);
        return;
    }
    impl_->assign(radioSettingsState_, qText(RadioSettingsTexts::reading), &ValdrunModel::radioSettingsStateChanged);
    impl_->runRequestRadioSettings();
}

QCoro::Task<> ValdrunModel::Impl::runRequestRadioSettings() {
    co_await NextEventLoopTurn(&model);
    const auto alive = this->alive;
    try {
        // The settings themselves arrive later, as an event.
        co_await radio.requestRadioSettings();
    } catch (...) {
        if (!*alive) co_return;
        model.setErrorMessage(describe(std::current_exception()));
        assign(model.radioSettingsState_, qText(RadioSettingsTexts::couldNotRead), &ValdrunModel::radioSettingsStateChanged);
    }
}

void ValdrunModel::applyRadioSettings(const core::RadioSettings& settings) {
    if (!localNodeID_ || !connectedPort_) {
        impl_->assign(radioSettingsState_, qText(ConnectionTexts::baseStationDisconnected),
                      &ValdrunModel::radioSettingsStateChanged);
        return;
    }
    impl_->assign(radioSettingsState_, qText(RadioSettingsTexts::applying), &ValdrunModel::radioSettingsStateChanged);
    impl_->runApplyRadioSettings(settings);
}

QCoro::Task<> ValdrunModel::Impl::runApplyRadioSettings(core::RadioSettings settings) {
    co_await NextEventLoopTurn(&model);
    const auto alive = this->alive;
    try {
        co_await radio.applyRadioSettings(settings);
    } catch (...) {
        if (!*alive) co_return;
        model.setErrorMessage(describe(std::current_exception()));
        assign(model.radioSettingsState_, qText(RadioSettingsTexts::couldNotApply), &ValdrunModel::radioSettingsStateChanged);
        co_return;
    }
    assign(model.loraConfig_, settings, &ValdrunModel::loraConfigChanged);
    assign(model.radioSettingsState_, qText(RadioSettingsTexts::applied), &ValdrunModel::radioSettingsStateChanged);
    // The radio restarts to take the settings; read them back once it is up.
    std::erase_if(readBackTimers, [](const auto& timer) { return !timer->isActive(); });
    auto timer = clock.makeTimer();
    timer->onTimeout = [this] { model.requestRadioSettings(); };
    timer->start(readBackDelay, false);
    readBackTimers.push_back(std::move(timer));
}

}  // namespace valdrun
