#pragma once

// Runs a QCoro task to its end from a test: start() begins it, and the test
// waits for `done` with a deadline (QTRY_VERIFY_WITH_TIMEOUT), then reads the
// value or the failure.

#ifndef Q_MOC_RUN  // moc cannot read QCoro's C++20 headers
#include <QCoroTask>
#endif
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace valdrun::testing {

template <class T>
struct TaskResult {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool done = false;
    std::optional<Value> value;
    std::exception_ptr error;

    // The failure's text (what()), or an empty string when the task succeeded.
    QString failure() const {
        if (!error) return {};
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("<not a std::exception>");
        }
    }

    // The failure as E, if it is one.
    template <class E>
    std::optional<E> failureAs() const {
        if (!error) return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

template <class T>
std::shared_ptr<TaskResult<T>> start(QCoro::Task<T> task) {
    auto result = std::make_shared<TaskResult<T>>();
    // The coroutine owns the task and the result's second reference; it ends
    // by itself when the task does.
    [](QCoro::Task<T> task, std::shared_ptr<TaskResult<T>> result) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result->value.emplace();
            } else {
                result->value = co_await task;
            }
        } catch (...) {
            result->error = std::current_exception();
        }
        result->done = true;
    }(std::move(task), result);
    return result;
}

}  // namespace valdrun::testing
