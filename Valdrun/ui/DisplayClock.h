#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// moc (Qt 6.4) cannot parse the C++20 headers behind these.
#ifndef Q_MOC_RUN
#include "Valdrun/platform/Clock.h"
#include "core/DateTexts.h"
#endif

namespace valdrun {

// The "now" that every view shows times against ("5 minutes ago", the hour a
// node counts as directly heard, the 24-hour movement window, the finder's
// signal-loss test), and the time texts measured from it.
//
// The windows redraw when the model or a monitor announces a change, not on a
// timer of their own: the composition lets the clock watch those objects, and
// each of their signals sets `now` to the wall clock's time and then emits
// `advanced`. `now` follows the wall clock both ways, so that after the user
// or the network sets it back, what happens now still reads "now"; timers and
// measured intervals run on the uptime and are not the display clock's.
// Presenters read `now()` when they compute a text and re-announce their
// time-dependent properties on `advanced`. One clock serves every window of
// the process.
class DisplayClock final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The display clock is made by the application.")

public:
    explicit DisplayClock(Clock& clock, QObject* parent = nullptr);

    Instant now() const { return now_; }

    // Every signal that `source`'s class declares advances the clock from now
    // on. Watch a source before presenters connect to it, so that their own
    // reactions already see the new time.
    void watch(QObject* source);

    // "5 minutes ago", "yesterday": `then` relative to `now()`, in words.
    QString relativeText(Instant then) const;
    // "Dec 14, 2026, 10:18 AM": the medium date with the short time.
    QString absoluteText(Instant at) const;
    // "10:18 AM": the short time of day alone.
    QString timeText(Instant at) const;

public slots:
    void advance();

signals:
    void advanced();

private:
    Clock& clock_;
    Instant now_;
    core::DateTexts texts_;
};

}  // namespace valdrun
