#pragma once

#include <QString>

namespace valdrun {

// One local notification: shown at once, with the default sound.
struct Notification {
    QString identifier;
    QString title;
    QString body;

    friend bool operator==(const Notification&, const Notification&) = default;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Asks the user for permission to show alerts with sound; the answer is not used.
    virtual void requestAuthorization() = 0;
    // Posts without waiting for the result; failures are not reported.
    virtual void post(const Notification& notification) = 0;
};

}  // namespace valdrun
