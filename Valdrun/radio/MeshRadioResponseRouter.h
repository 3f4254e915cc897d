#pragma once

// The requests that wait for the bridge's reply, by request identifier. A
// request ends exactly once: with its reply, an error reply, its time-out, a
// failed write or a stop of the bridge, whichever comes first. Its entry is
// removed before the waiting coroutine is resumed, so a second outcome finds
// nothing to end.
//
// The waiting coroutine is resumed at once, inside the call that ends it, so
// callers end requests only from the event loop (a posted call or a timer),
// never from inside another object's signal.

#include "core/BridgeProtocol.h"
#include "jsonwire/Uuid.h"

#include <QObject>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace valdrun {

class MeshRadioResponseRouter : public QObject {
public:
    class Reply;

    // `takeWrittenReplies`, when given, hands on through the event loop what
    // the bridge has written so far (see startTimeout).
    explicit MeshRadioResponseRouter(std::function<void()> takeWrittenReplies = {}, QObject* parent = nullptr)
        : QObject(parent), takeWrittenReplies_(std::move(takeWrittenReplies)) {}

    // Enters a waiting request; the awaitable ends with its reply or failure.
    Reply expect(const jsonwire::Uuid& requestID);
    // Fails the request with MeshRadioError::requestTimedOut unless it ends
    // within `timeout` (on a monotonic clock). A reply the bridge wrote in
    // time still ends it when the event loop, busy meanwhile (a window being
    // made on a loaded machine), has not read it by then: the time-out comes
    // after what the bridge has written.
    void startTimeout(const jsonwire::Uuid& requestID, std::chrono::milliseconds timeout);

    // Completes the request the response answers, if it waits: an `error` reply
    // fails it with the reply's text.
    void resolve(const core::BridgeResponse& response);
    void fail(const jsonwire::Uuid& requestID, std::exception_ptr error);
    // Fails every waiting request.
    void failAll(std::exception_ptr error);

    std::size_t waitingCount() const { return entries_.size(); }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Outcome {
        std::optional<core::BridgeResponse> response;
        std::exception_ptr error;
        bool done = false;
        std::coroutine_handle<> waiter;
    };
    struct Entry {
        std::shared_ptr<Outcome> outcome;
        int timerID = 0;
    };

    // Removes the entry first, then resumes its waiter.
    void end(std::map<jsonwire::Uuid, Entry>::iterator entry, std::optional<core::BridgeResponse> response,
             std::exception_ptr error);
    void finish(Entry entry, std::optional<core::BridgeResponse> response, std::exception_ptr error);

    std::function<void()> takeWrittenReplies_;
    std::map<jsonwire::Uuid, Entry> entries_;
    std::map<int, jsonwire::Uuid> timers_;

public:
    class Reply {
    public:
        bool await_ready() const noexcept { return outcome_->done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { outcome_->waiter = waiter; }
        core::BridgeResponse await_resume() {
            if (outcome_->error) std::rethrow_exception(outcome_->error);
            return std::move(*outcome_->response);
        }

    private:
        friend class MeshRadioResponseRouter;
        explicit Reply(std::shared_ptr<Outcome> outcome) : outcome_(std::move(outcome)) {}
        std::shared_ptr<Outcome> outcome_;
    };
};

}  // namespace valdrun
