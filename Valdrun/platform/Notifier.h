#pragma once

#include <QString>

namespace valdrun {

enum class NotificationUrgency {
    normal,
    critical,  // the desktop may keep it on screen and let it through "do not disturb"
};

// One local notification: shown at once, with a sound.
struct Notification {
    QString identifier;
    QString title;
    QString body;
    NotificationUrgency urgency = NotificationUrgency::normal;
    // A sound-theme name such as "alarm-clock-elapsed"; empty: the desktop's
    // sound for a new message.
    QString soundName{};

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
