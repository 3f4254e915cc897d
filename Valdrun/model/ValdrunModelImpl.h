#pragma once

// The model's private state and operations, shared by its source files.

#include "Valdrun/model/GuardedDevice.h"
#include "Valdrun/model/ModelSettings.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/model/ValdrunServices.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/platform/ShownErrorAlert.h"
#include "Valdrun/platform/Utf8Text.h"
#include "Valdrun/radio/MeshRadio.h"

#include "core/BridgeProtocol.h"
#include "core/MeshNodeTable.h"
#include "core/MessageStore.h"
#include "core/PositionStore.h"
#include "core/SaveFailureNotice.h"
#include "core/StoreBounds.h"

#include <QCoroTask>
#include <QMetaObject>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace valdrun {

// Suspends a coroutine until the event loop of `context`'s thread takes it up
// again: a task that an operation starts runs after the operation has
// returned. When `context` is destroyed first, the waiting coroutine is
// destroyed with it instead (the model's tasks are never awaited by others).
class NextEventLoopTurn {
public:
    explicit NextEventLoopTurn(QObject* context) : context_(context) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const {
        QMetaObject::invokeMethod(
            context_, [owned = std::make_shared<Owned>(waiting)] { owned->release().resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    // Destroys the coroutine unless it was taken to be resumed.
    class Owned {
    public:
        explicit Owned(std::coroutine_handle<> handle) : handle_(handle) {}
        Owned(const Owned&) = delete;
        Owned& operator=(const Owned&) = delete;
        ~Owned() {
            if (handle_) handle_.destroy();
        }
        std::coroutine_handle<> release() { return std::exchange(handle_, nullptr); }

    private:
        std::coroutine_handle<> handle_;
    };

    QObject* context_;
};

class ValdrunModel::Impl {
public:
    Impl(ValdrunModel& model, ValdrunServices& services);
    ~Impl() { *alive = false; }

    // Start-up: the stored history and messages, the ports, and the port of
    // the last successful connection.
    void restoreAndAutoConnect();
    void autoConnect();
    // What a store's load found besides its records, told once, on standard
    // error and in the window, where it stays until the user dismisses it.
    void tellAtStart(core::SaveFailureNotice& notice, const core::LoadNotice& loaded, std::string_view records);

    // Bridge events.
    void handle(const core::BridgeResponse& event);
    void upsert(const core::MeshNode& node);
    void receiveMessage(const core::MeshMessage& message);
    void notifyMessage(const core::MeshMessage& message);
    // The completion of the save of a position or message that came in:
    // tells the user of a failure, as the store's SaveFailureNotice says;
    // `records` names what the store holds ("positions").
    std::function<void(core::SaveOutcome)> saveOutcome(core::SaveFailureNotice& notice, std::string_view records);
    // The completion of the save of a message the user sent: every failure
    // is told, as the user's own change that was not kept.
    std::function<void(core::SaveOutcome)> sentSaveOutcome();
    // Tells the user of a failure, on standard error and in the window.
    void tellSaveFailure(const std::string& text);
    void rememberBaseNameIfAvailable();
    // Forgets everything that describes the current connection.
    void clearRadioState();
    // Whether anything that a radio reported is on show.
    bool showsRadio() const;
    // The channel names while no radio has named any.
    static std::map<std::uint32_t, QString> unnamedChannels();
    // The bridge stopped by itself (it exited, or spoke another protocol
    // version).
    void bridgeStopped();

    // The coroutines behind the operations that talk to the radio.
    QCoro::Task<> runConnect(int generation, QString port);
    QCoro::Task<> runDisconnect();
    QCoro::Task<> runSendMessage(QString text, std::optional<std::uint32_t> recipient, std::uint32_t channel,
                                 std::uint32_t sender, std::function<void()> failed);
    QCoro::Task<> runRequestRadioSettings();
    QCoro::Task<> runApplyRadioSettings(core::RadioSettings settings);

    // Assigns one of the model's observable properties and announces it, also
    // when the value stays the same.
    template <class T, class V>
    void assign(T& property, V&& value, void (ValdrunModel::*changed)()) {
        property = std::forward<V>(value);
        emit(model.*changed)();
    }

    // The stores keep at most this many records; the lists in memory grow
    // while the application runs.
    static constexpr std::int64_t storedMessagesLimit = core::StoreBounds::messagesCap;
    static constexpr std::int64_t storedPositionsLimit = core::StoreBounds::positionsCap;

    // Cleared as the model goes. The radio then ends the requests still
    // waiting; the coroutines behind them check this first and touch nothing
    // of the model.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    ValdrunModel& model;
    Clock& clock;
    Notifier& notifier;
    ModelSettings settings;
    QString portFolder;

    // The local-network monitor browses through `bonjour`, so it goes first.
    std::unique_ptr<BonjourBrowsing> bonjour;
    std::unique_ptr<BluetoothTrackerManager> bluetoothTrackers;
    std::unique_ptr<LocalNetworkBrowser> localNetwork;

    MeshRadio radio;
    core::PositionStore positionStore;
    core::MessageStore messageStore;
    // Each store's failures are told apart: one that keeps failing does not
    // hide, nor repeat, the other's.
    core::SaveFailureNotice positionSaveFailures;
    core::SaveFailureNotice messageSaveFailures;
    // The start's notices and the latest passing alert: errorMessage.
    ShownErrorAlert errorAlert{[this] { emit model.errorMessageChanged(); }};

    core::MeshNodeTable nodeTable;
    // The guard; it marks the guarded node's position from the node table,
    // so it comes after it.
    GuardedDevice guard;
    int connectionGeneration = 0;
    // The generation whose attempt succeeded last: while it is still the
    // current one, the model shows that connection.
    int connectedGeneration = -1;
    // The read-backs after applied settings, each due 3 s after its apply.
    std::vector<std::unique_ptr<Timer>> readBackTimers;
};

}  // namespace valdrun
