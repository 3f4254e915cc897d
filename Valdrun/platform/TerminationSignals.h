#pragma once

#include "posix/UniqueFd.h"

#include <QObject>

#include <signal.h>

#include <array>

class QSocketNotifier;

namespace valdrun {

// SIGTERM, SIGHUP and SIGINT (the session ending, the terminal going away,
// Ctrl+C) as a Qt signal on the thread that made this object, so that the
// application can quit as Ctrl+Q does, saving what it has queued, instead of
// dying with it.
//
// The handler marks that quitting has begun (beginQuitting()) and writes the
// signal's number to a pipe; a socket notifier reads it in the event loop.
// Signals that arrive while the event loop does not run (at start-up, while
// quitting) are kept in the pipe or dropped, never fatal. One instance at a
// time: it owns the process's handlers for these signals and puts the former
// ones back when destroyed.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    // Throws std::system_error when the pipe or a handler cannot be set up,
    // std::logic_error when another instance exists.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    // One of the three signals arrived; `number` is SIGTERM, SIGHUP or SIGINT.
    void received(int number);

private:
    void readPending();

    posix::UniqueFd readEnd_;
    posix::UniqueFd writeEnd_;
    QSocketNotifier* notifier_ = nullptr;
    std::array<struct sigaction, 3> former_{};
};

}  // namespace valdrun
