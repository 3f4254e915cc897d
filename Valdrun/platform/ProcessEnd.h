#pragma once

#include <QDeadlineTimer>

#include <chrono>

class QCoreApplication;

namespace valdrun {

// Quitting takes one grace period in all, counted from the moment it begins
// (a termination signal, Ctrl+Q, the last main window closed). What the end
// waits for beyond this program's own work (bridges that linger, host
// lookups that a name server never answers) stops before its last part,
// which the process keeps for ending itself.
inline constexpr std::chrono::milliseconds quitGracePeriod{2000};
// That last part; also all that the very end, after the application object
// has gone, may take when quitting has not begun (it normally takes a few
// milliseconds).
inline constexpr std::chrono::milliseconds endAllowance{500};

// Marks the moment quitting begins; later calls change nothing. Safe in a
// signal handler.
void beginQuitting() noexcept;

// Whether quitting has begun: from then on this copy is ending, whatever
// else comes.
bool quittingHasBegun() noexcept;

// Until when the end of the process may wait for another process (a bridge
// that has yet to exit): once quitting has begun, its grace period but for
// the end's allowance; before, `otherwise` from now.
QDeadlineTimer deadlineForWaitsAtTheEnd(std::chrono::milliseconds otherwise);

// Bounds the very end of the process. Once the application object `app` is
// destroyed, what is left of the exit (Qt's last waits, the static
// destructors, a sanitizer's leak check) normally takes a few milliseconds;
// but Qt waits there for host name lookups still running, which a name
// server that does not answer keeps busy for many seconds. A process still
// there `endAllowance` after `app` went, or once the waits at the end of a
// quit are over (deadlineForWaitsAtTheEnd()) if that comes first, ends at
// once with `status`, as read then. Call once, right after making `app`,
// before anything looks up a host name: both the deadline and the mark of a
// finished exit must come before Qt's own waits.
void boundTheEndOfTheProcess(QCoreApplication& app, const int& status);

}  // namespace valdrun
