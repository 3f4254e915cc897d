/*
 * Keeps the displayed "now" as a cached copy of the wall clock that only advance refreshes, and
 * any signal of a watched object calls advance. The text helpers measure against that cached
 * value, not against a fresh reading.
 */
#include "Valdrun/ui/DisplayClock.h"

#include <QMetaMethod>

namespace valdrun {

DisplayClock::DisplayClock(Clock& clock, QObject* parent) : QObject(parent), clock_(clock), now_(clock.now()) {}

void DisplayClock::watch(QObject* source) {
    const QMetaObject* meta = source->metaObject();
    const QMetaMethod advanceSlot = metaObject()->method(metaObject()->indexOfSlot("advance()"));
    // QObject's own signals (destroyed, objectNameChanged) say nothing about state.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal) connect(source, method, this, advanceSlot);
    }
}

void DisplayClock::advance() {
    now_ = clock_.now();
    emit advanced();
}

QString DisplayClock::relativeText(Instant then) const {
    return QString::fromStdString(texts_.relative(then, now_));
}

QString DisplayClock::absoluteText(Instant at) const { return QString::fromStdString(texts_.absolute(at)); }

QString DisplayClock::timeText(Instant at) const { return QString::fromStdString(texts_.time(at)); }

}  // namespace valdrun
