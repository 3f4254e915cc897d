#pragma once

// The application's client of the Tarnwick bridge: finds the bridge program,
// starts one bridge process per connection attempt, writes requests to it as
// JSON lines and turns its output into awaited replies and model events.
//
// Everything runs on the thread the object lives on (the main thread): the
// bridge's output is read as it arrives, and its lines are handled from the
// event loop, never inside the process's own signals. The operations are
// coroutines; while one waits for a reply, others may run. A reply completes
// its request before the same line is handed to the event handler, and the
// lines of a bridge that has been stopped never reach it.
//
// Operations still waiting when the object is destroyed fail with
// MeshRadioCancelled.

// moc cannot read QCoro's C++20 headers; classes that include this one may
// still be moc'ed.
#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace valdrun {

namespace core {
class BridgeRequest;
class BridgeResponse;
struct RadioSettings;
}  // namespace core

class BridgeProcess;
class MeshRadioResponseRouter;
struct MeshRadioSession;

class MeshRadio : public QObject {
    Q_OBJECT

public:
    // Called on the main thread with each line of the bridge that is not the
    // reply to a connect or a send.
    using EventHandler = std::function<void(const core::BridgeResponse&)>;

    explicit MeshRadio(QObject* parent = nullptr);
    // Requests still waiting fail with MeshRadioCancelled. Closes the input of
    // the bridge, so that it disconnects the radio and exits by itself, and
    // gives it, together with the bridges stopped but not yet gone, one grace
    // period for that; whichever is still running then is killed.
    ~MeshRadio() override;

    // Stops any earlier bridge, starts a new one and connects it to the serial
    // port at `port`. Returns the port the bridge reports. From then on the
    // bridge's events reach `onEvent`. A failed attempt leaves no bridge of its
    // own running; an attempt overtaken by a later connect() or disconnect()
    // while it stops the earlier bridge fails with MeshRadioCancelled and
    // starts none.
    QCoro::Task<QString> connect(std::optional<QString> port, EventHandler onEvent);
    // Sends a text message to `to` (everyone when absent); returns the packet
    // identifier the bridge gave it.
    QCoro::Task<std::uint32_t> sendText(QString text, std::optional<std::uint32_t> to, std::uint32_t channel);
    // Asks the radio for its LoRa settings; they arrive later as an event.
    QCoro::Task<> requestRadioSettings();
    QCoro::Task<> applyRadioSettings(core::RadioSettings settings);
    // Asks the bridge to disconnect (up to 2 s), then stops it. Requests still
    // waiting fail with MeshRadioCancelled, and a connect() still stopping an
    // earlier bridge starts none. Never throws.
    QCoro::Task<> disconnect();

    // The first usable bridge executable, looked up afresh on every call.
    static std::optional<QString> installedBridgeURL();
    // "Installed" or "Not installed".
    static QString bridgeStatus();

    // The device paths of the supported serial ports in `folder`, sorted.
    static QStringList availablePorts(const QString& folder = QStringLiteral("/dev"));
    // A short label for a port, such as "USB device · ttyACM0".
    static QString displayName(const QString& port);

signals:
    // The current bridge stopped by itself: it exited (it crashed, or was
    // ended from outside), or it spoke another protocol version and was
    // stopped for that. Its waiting requests have failed. Not emitted for a
    // bridge that an operation of this object stopped.
    void bridgeStopped();

private:
    // Starts a bridge unless one is held; returns the identifier of the held one.
    QUuid launchBridge();
    QCoro::Task<core::BridgeResponse> request(core::BridgeRequest request, std::chrono::milliseconds timeout);
    // Asks the current bridge, if one runs, to disconnect, then stops it:
    // the first step of the connect() or disconnect() numbered `call`, which
    // leaves the stopping to a later call that comes while it waits.
    QCoro::Task<> stopCurrentBridge(std::uint64_t call);
    // Stops the current bridge and fails every waiting request with `error`;
    // with `ifCurrent`, only when that launch is still the current one.
    void stopBridge(std::exception_ptr error, std::optional<QUuid> ifCurrent);
    // Stops the bridge of `launchID`, if it is still the current one, for a
    // reason of its own, and announces that.
    void stopBridgeByItself(std::exception_ptr error, const QUuid& launchID);
    void handleBridgeLine(const std::string& line, MeshRadioSession& session, const QUuid& launchID,
                          const EventHandler& handler);

    std::unique_ptr<BridgeProcess> process_;
    std::optional<QUuid> bridgeID_;
    std::shared_ptr<MeshRadioSession> session_;
    std::unique_ptr<MeshRadioResponseRouter> responseRouter_;
    EventHandler eventHandler_;
    // Calls of connect() and disconnect() so far: a connect goes on to start
    // its bridge only while no later call has come.
    std::uint64_t connectionCalls_ = 0;
    bool closing_ = false;  // set once the client is being destroyed
};

}  // namespace valdrun
