/*
 * Implements the single-worker queue. submit appends under the mutex and wakes the worker. run
 * takes operations off the front and executes them outside the lock. The destructor sets
 * stopping_, and the worker ends once the deque is empty, then the thread is joined.
 */
#include "core/OperationQueue.h"

#include <utility>

namespace valdrun::core {

OperationQueue::OperationQueue() : thread_([this] { run(); }) {}

OperationQueue::~OperationQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Notifies after the lock is released, so the woken worker does not block on it at once.
    wake_.notify_one();
    thread_.join();
}

void OperationQueue::submit(std::function<void()> operation) {
    {
        std::lock_guard lock(mutex_);
        operations_.push_back(std::move(operation));
    }
    wake_.notify_one();
}

void OperationQueue::run() {
    for (;;) {
        std::function<void()> operation;
        {
            std::unique_lock lock(mutex_);
            // The predicate guards against spurious wakeups and against a notify that came before
            // the wait.
            wake_.wait(lock, [this] { return stopping_ || !operations_.empty(); });
            if (operations_.empty()) return;  // stopping, and everything submitted has run
            operation = std::move(operations_.front());
            operations_.pop_front();
        }
        // Runs outside the lock, so submit can queue more work while an operation is running.
        operation();
    }
}

}  // namespace valdrun::core
