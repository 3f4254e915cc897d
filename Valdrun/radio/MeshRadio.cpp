#include "Valdrun/radio/MeshRadio.h"

#include "Valdrun/radio/BridgeLookup.h"
#include "Valdrun/radio/BridgeProcess.h"
#include "Valdrun/radio/MeshRadioError.h"
#include "Valdrun/radio/MeshRadioResponseRouter.h"

#include "core/BridgeProtocol.h"

#include <QFileInfo>

#include <utility>

namespace valdrun {

using namespace std::chrono_literals;
using core::BridgeCommand;
using core::BridgeEvent;
using core::BridgeRequest;
using core::BridgeResponse;

// Whether the lines of one bridge launch may still reach the model. Cleared
// when that bridge is stopped or speaks another protocol version; never set
// again.
struct MeshRadioSession {
    bool active = true;
};

namespace {

constexpr auto settingsTimeout = 5s;
constexpr auto sendTimeout = 5s;
constexpr auto disconnectTimeout = 2s;
constexpr std::chrono::milliseconds connectTimeout{
    static_cast<std::chrono::milliseconds::rep>(core::MeshtasticConnectionTiming::clientResponseSeconds * 1000)};

BridgeRequest newRequest(BridgeCommand command) { return BridgeRequest(jsonwire::Uuid::random(), command); }

}  // namespace

MeshRadio::MeshRadio(QObject* parent)
    : QObject(parent), responseRouter_(std::make_unique<MeshRadioResponseRouter>([this] {
          if (process_) process_->takeWrittenOutput();
      })) {}

MeshRadio::~MeshRadio() {
    // Requests still waiting end now, with the cancellation: a coroutine left
    // suspended on a client that is gone would never be freed. The bridge is
    // taken out first, so that what those coroutines do as they end leaves it
    // alone.
    closing_ = true;
    const auto process = std::move(process_);
    bridgeID_.reset();
    if (session_) session_->active = false;
    eventHandler_ = nullptr;
    responseRouter_->failAll(std::make_exception_ptr(MeshRadioCancelled()));
    // The current bridge and those stopped but not yet gone end together,
    // within one grace period.
    BridgeProcess::endAll(findChildren<BridgeProcess*>(Qt::FindDirectChildrenOnly));
}

// ---------------------------------------------------------------- operations

QCoro::Task<QString> MeshRadio::connect(std::optional<QString> port, EventHandler onEvent) {
    const auto call = ++connectionCalls_;
    co_await stopCurrentBridge(call);
    // A later connect or disconnect came while the earlier bridge was being
    // stopped (its own stop may even have resumed this attempt from inside),
    // or the client went away: this attempt has been overtaken and starts
    // nothing.
    if (closing_ || call != connectionCalls_) throw MeshRadioCancelled();

    if (!port || port->isEmpty() || !QFileInfo::exists(*port)) throw MeshRadioError::noRadio();

    eventHandler_ = std::move(onEvent);
    QUuid launchID;
    try {
        launchID = launchBridge();
    } catch (...) {
        stopBridge(std::current_exception(), std::nullopt);
        throw;
    }

    // On every failure this attempt stops only the bridge it launched: by the
    // time its request fails, a newer attempt may have started a bridge of its
    // own, which is not this attempt's to stop.
    auto request = newRequest(BridgeCommand::connect);
    request.setPort(port->toStdString());
    std::optional<BridgeResponse> reply;
    try {
        reply = co_await this->request(std::move(request), connectTimeout);
    } catch (...) {
        stopBridge(std::current_exception(), launchID);
        throw;
    }
    if (reply->protocolVersion() == core::tarnwickProtocolVersion && reply->event() == BridgeEvent::connected &&
        reply->port()) {
        co_return QString::fromStdString(*reply->port());
    }
    stopBridge(std::make_exception_ptr(MeshRadioError::invalidBridgeReply()), launchID);
    throw MeshRadioError::invalidBridgeReply();
}

QCoro::Task<std::uint32_t> MeshRadio::sendText(QString text, std::optional<std::uint32_t> to,
                                                std::uint32_t channel) {
    auto request = newRequest(BridgeCommand::sendText);
    request.setText(text.toStdString());
    request.setRecipient(to);
    request.setChannel(channel);
    const auto reply = co_await this->request(std::move(request), sendTimeout);
    if (reply.event() == BridgeEvent::sent && reply.packetID()) co_return *reply.packetID();
    throw MeshRadioError::invalidBridgeReply();
}

QCoro::Task<> MeshRadio::requestRadioSettings() {
    // The reply only says the radio was asked; the settings come as an event.
    co_await request(newRequest(BridgeCommand::readRadioSettings), settingsTimeout);
}

QCoro::Task<> MeshRadio::applyRadioSettings(core::RadioSettings settings) {
    auto request = newRequest(BridgeCommand::applyRadioSettings);
    request.setSettings(std::move(settings));
    co_await this->request(std::move(request), settingsTimeout);
}

QCoro::Task<> MeshRadio::disconnect() {
    co_await stopCurrentBridge(++connectionCalls_);
}

QCoro::Task<> MeshRadio::stopCurrentBridge(std::uint64_t call) {
    if (process_ && process_->isRunning()) {
        try {
            co_await request(newRequest(BridgeCommand::disconnect), disconnectTimeout);
        } catch (...) {
            // Best effort: the bridge is stopped below whatever it answered.
        }
        // A later connect or disconnect came meanwhile: stopping is its
        // business now, and the bridge held by now may be one it started.
        if (call != connectionCalls_) co_return;
    }
    stopBridge(std::make_exception_ptr(MeshRadioCancelled()), std::nullopt);
}

// ---------------------------------------------------------------- the bridge program

std::optional<QString> MeshRadio::installedBridgeURL() {
    return firstExecutableFile(bridgeCandidates(currentBridgeSearchPlaces()));
}

QString MeshRadio::bridgeStatus() {
    return installedBridgeURL() ? QStringLiteral("Installed") : QStringLiteral("Not installed");
}

QUuid MeshRadio::launchBridge() {
    if (process_) return *bridgeID_;
    const auto program = installedBridgeURL();
    if (!program) throw MeshRadioError::bridgeMissing();

    const auto launchID = QUuid::createUuid();
    auto session = std::make_shared<MeshRadioSession>();
    // Each launch keeps the handler it started with; a later change does not
    // reach its lines.
    auto onLines = [this, session, launchID, handler = eventHandler_](const std::vector<std::string>& lines) {
        for (const auto& line : lines) handleBridgeLine(line, *session, launchID, handler);
    };
    auto onExit = [this, launchID] {
        stopBridgeByItself(std::make_exception_ptr(MeshRadioError::bridgeStopped()), launchID);
    };
    process_ = std::make_unique<BridgeProcess>(*program, std::move(onLines), std::move(onExit), this);
    bridgeID_ = launchID;
    session_ = std::move(session);
    return launchID;
}

QCoro::Task<BridgeResponse> MeshRadio::request(BridgeRequest request, std::chrono::milliseconds timeout) {
    if (!process_ || !process_->isRunning()) throw MeshRadioError::bridgeStopped();
    const auto line = core::encodeRequestLine(request);
    if (!line) throw MeshRadioSystemError(QStringLiteral("The request could not be written for Corvane Tarnwick."));

    // Entered before the line is written, so that no reply can miss it.
    const auto requestID = request.requestID();
    auto reply = responseRouter_->expect(requestID);
    if (const auto failure = process_->writeLine(*line)) {
        responseRouter_->fail(requestID, std::make_exception_ptr(MeshRadioSystemError(*failure)));
    } else {
        responseRouter_->startTimeout(requestID, timeout);
    }
    co_return co_await reply;
}

void MeshRadio::stopBridge(std::exception_ptr error, std::optional<QUuid> ifCurrent) {
    if (ifCurrent && ifCurrent != bridgeID_) return;
    bridgeID_.reset();
    if (session_) {
        session_->active = false;
        session_.reset();
    }
    // The process closes its input and is terminated; it goes away by itself
    // once it has exited.
    if (process_) process_.release()->stop();
    eventHandler_ = nullptr;
    responseRouter_->failAll(std::move(error));
}

void MeshRadio::stopBridgeByItself(std::exception_ptr error, const QUuid& launchID) {
    if (bridgeID_ != launchID) return;  // already stopped, or an older launch
    stopBridge(std::move(error), launchID);
    emit bridgeStopped();
}

void MeshRadio::handleBridgeLine(const std::string& line, MeshRadioSession& session, const QUuid& launchID,
                                 const EventHandler& handler) {
    std::optional<BridgeResponse> response;
    try {
        response = core::decodeResponseLine(line);
    } catch (const std::exception&) {
        return;  // not a line of the protocol: nothing waits for it, nobody hears of it
    }

    if (response->protocolVersion() != core::tarnwickProtocolVersion) {
        session.active = false;
        stopBridgeByItself(std::make_exception_ptr(MeshRadioError::bridge(
                               QStringLiteral("Corvane Tarnwick uses an incompatible protocol version."))),
                           launchID);
        return;
    }

    responseRouter_->resolve(*response);

    // Connect and send replies matter only to the request; their content is
    // the operation's result.
    const bool replyOnly = response->requestID() &&
                           (response->event() == BridgeEvent::connected || response->event() == BridgeEvent::sent);
    if (replyOnly || !session.active || !handler) return;
    handler(*response);
}

}  // namespace valdrun
