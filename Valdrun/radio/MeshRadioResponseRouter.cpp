/*
 * Tracks the requests waiting for bridge replies, by request identifier, and ends each exactly
 * once. expect() creates a shared Outcome that the returned Reply awaits, and startTimeout() may
 * attach a Qt timer to it. resolve(), fail(), failAll() and a firing timer all lead to end() or
 * finish(), which remove the entry and its timer before storing the result and resuming the
 * waiter. timers_ maps each timer back to its request so timerEvent can find it.
 */
#include "Valdrun/radio/MeshRadioResponseRouter.h"

#include "Valdrun/radio/MeshRadioError.h"

#include <QTimerEvent>

#include <utility>
#include <vector>

namespace valdrun {

MeshRadioResponseRouter::Reply MeshRadioResponseRouter::expect(const jsonwire::Uuid& requestID) {
    auto outcome = std::make_shared<Outcome>();
    entries_.insert_or_assign(requestID, Entry{outcome, 0});
    return Reply(std::move(outcome));
}

void MeshRadioResponseRouter::startTimeout(const jsonwire::Uuid& requestID, std::chrono::milliseconds timeout) {
    const auto entry = entries_.find(requestID);
    // A request already ended, or never expected, gets no timer.
    if (entry == entries_.end()) return;
    // A timer per request, dropped as soon as the request ends, so that many
    // quick requests do not pile up timers for their whole time-out.
    const int timer = startTimer(timeout, Qt::PreciseTimer);
    entry->second.timerID = timer;
    timers_.emplace(timer, requestID);
}

void MeshRadioResponseRouter::resolve(const core::BridgeResponse& response) {
    // Lines without a request identifier are events, not replies.
    if (!response.requestID()) return;
    const auto entry = entries_.find(*response.requestID());
    if (entry == entries_.end()) return;
    if (response.event() == core::BridgeEvent::error) {
        // An error reply without its own text still fails the request, with a general sentence.
        const QString text = response.error() ? QString::fromStdString(*response.error())
                                              : QStringLiteral("Corvane Tarnwick reported an error.");
        end(entry, std::nullopt, std::make_exception_ptr(MeshRadioError::bridge(text)));
    } else {
        end(entry, response, nullptr);
    }
}

void MeshRadioResponseRouter::fail(const jsonwire::Uuid& requestID, std::exception_ptr error) {
    const auto entry = entries_.find(requestID);
    if (entry != entries_.end()) end(entry, std::nullopt, std::move(error));
}

void MeshRadioResponseRouter::failAll(std::exception_ptr error) {
    std::vector<Entry> taken;
    // Emptying entries_ before anything resumes means that requests expected by a resumed
    // coroutine land in the fresh map and are not failed by this call.
    for (auto& [id, entry] : std::exchange(entries_, {})) {
        if (entry.timerID != 0) {
            killTimer(entry.timerID);
            timers_.erase(entry.timerID);
            entry.timerID = 0;
        }
        taken.push_back(std::move(entry));
    }
    // Waiters resume only after every entry is out and every timer killed; all of them receive the
    // same error.
    for (auto& entry : taken) finish(std::move(entry), std::nullopt, error);
}

void MeshRadioResponseRouter::timerEvent(QTimerEvent* event) {
    const auto timer = timers_.find(event->timerId());
    if (timer == timers_.end()) return;
    const jsonwire::Uuid requestID = timer->second;
    // Qt timers repeat, so it is killed at its first tick.
    killTimer(timer->first);
    timers_.erase(timer);
    // Clearing timerID keeps a later end() from killing a timer identifier that Qt may have
    // reused.
    if (const auto entry = entries_.find(requestID); entry != entries_.end()) entry->second.timerID = 0;
    // The replies already written are handed on first, in the order posted;
    // the time-out then finds the request ended if one of them answered it.
    if (takeWrittenReplies_) takeWrittenReplies_();
    // Posted behind the replies just handed on, so a reply that arrived in time resolves the
    // request first and this fail() then finds no entry.
    QMetaObject::invokeMethod(
        this, [this, requestID] { fail(requestID, std::make_exception_ptr(MeshRadioError::requestTimedOut())); },
        Qt::QueuedConnection);
}

void MeshRadioResponseRouter::end(std::map<jsonwire::Uuid, Entry>::iterator entry,
                                  std::optional<core::BridgeResponse> response, std::exception_ptr error) {
    Entry taken = std::move(entry->second);
    entries_.erase(entry);
    if (taken.timerID != 0) {
        killTimer(taken.timerID);
        timers_.erase(taken.timerID);
    }
    finish(std::move(taken), std::move(response), std::move(error));
}

void MeshRadioResponseRouter::finish(Entry entry, std::optional<core::BridgeResponse> response,
                                     std::exception_ptr error) {
    auto& outcome = *entry.outcome;
    outcome.response = std::move(response);
    outcome.error = std::move(error);
    outcome.done = true;
    // Clearing the waiter means it resumes once; with no waiter yet, done makes await_ready() true
    // and the awaiting coroutine does not suspend.
    if (const auto waiter = std::exchange(outcome.waiter, nullptr)) waiter.resume();
}

}  // namespace valdrun
