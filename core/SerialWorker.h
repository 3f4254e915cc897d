#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace valdrun::core {

// Runs submitted operations one at a time, in submission order, on a thread of
// its own. Each operation runs to its end before the next begins, so state that
// only operations touch needs no lock. The destructor lets every operation that
// was already submitted finish, then joins the thread.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Queues `operation`; the future carries its result or the exception it threw.
    template <class Operation>
    auto submit(Operation operation) -> std::future<std::invoke_result_t<Operation&>> {
        using Result = std::invoke_result_t<Operation&>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(operation));
        auto future = task->get_future();
        enqueue([task] { (*task)(); });
        return future;
    }

private:
    void enqueue(std::function<void()> job);
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts after the queue exists
};

}  // namespace valdrun::core
