#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace valdrun::core {

// Runs submitted operations one at a time, in submission order, on a thread of
// its own. Each operation runs to its end before the next begins, so state that
// only operations touch needs no lock. The destructor lets every operation that
// was already submitted finish, then joins the thread.
class OperationQueue {
public:
    OperationQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // Queues `operation`. It must not throw: what it produces, it hands on itself.
    void submit(std::function<void()> operation);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> operations_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts after the queue exists
};

}  // namespace valdrun::core
