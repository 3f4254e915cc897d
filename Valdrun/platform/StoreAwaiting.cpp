/*
 * Builds the poster that queues each store completion onto the event loop of the context object's
 * thread.
 */
#include "Valdrun/platform/StoreAwaiting.h"

#include <QMetaObject>
#include <QObject>

namespace valdrun {

core::PostToCaller postToThreadOf(QObject* context) {
    return [context](std::function<void()> job) {
        QMetaObject::invokeMethod(context, std::move(job), Qt::QueuedConnection);
    };
}

}  // namespace valdrun
