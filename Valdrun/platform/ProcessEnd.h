#pragma once

#include <chrono>

class QCoreApplication;

namespace valdrun {

// Bounds the very end of the process. Once the application object `app` is
// destroyed, what is left of the exit (Qt's last waits, the static
// destructors, a sanitizer's leak check) normally takes a few milliseconds;
// but Qt waits there for host name lookups still running, which a name
// server that does not answer keeps busy for many seconds. A process still
// there `allowance` after `app` went ends at once with `status`, as read
// then. Call once, right after making `app`, before anything looks up a host
// name: both the deadline and the mark of a finished exit must come before
// Qt's own waits.
void boundTheEndOfTheProcess(QCoreApplication& app, const int& status, std::chrono::milliseconds allowance);

}  // namespace valdrun
