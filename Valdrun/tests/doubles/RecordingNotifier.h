#pragma once

#include "Valdrun/platform/Notifier.h"

#include <QList>

namespace valdrun::testing {

// Keeps every notification it is asked to post.
class RecordingNotifier final : public Notifier {
public:
    void requestAuthorization() override { ++authorizationRequests; }
    void post(const Notification& notification) override { posted.append(notification); }

    int authorizationRequests = 0;
    QList<Notification> posted;
};

}  // namespace valdrun::testing
