#pragma once

#include <QObject>

#include <functional>

namespace valdrun {

// Runs a pane's refresh once, on the event loop's next turn, however often it
// is asked for in this one: a burst of model changes (the node table as a
// radio reports it at connection) redraws the pane once instead of once per
// change.
class CoalescedRefresh {
public:
    // `owner` lives at least as long as this object; the refresh runs in its
    // thread and not after it is gone.
    CoalescedRefresh(QObject& owner, std::function<void()> refresh)
        : owner_(owner), refresh_(std::move(refresh)) {}

    void request() {
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            &owner_,
            [this] {
                pending_ = false;
                refresh_();
            },
            Qt::QueuedConnection);
    }

private:
    QObject& owner_;
    std::function<void()> refresh_;
    bool pending_ = false;
};

}  // namespace valdrun
