/*
 * Drives the test clock by hand to check timer order, stopping and the split between wall time and
 * uptime, then checks the system clock's uptime, its instants' round trip through the files' date
 * form, and its timers on the real event loop. The test clock's timers fire only inside advance(),
 * so each check is exact.
 */
#include "Valdrun/tests/doubles/ManualClock.h"

#include <QtTest>

using namespace std::chrono_literals;
using valdrun::testing::ManualClock;

class ClockTests : public QObject {
    Q_OBJECT
private slots:
    // Advancing 12s fires the repeating 5s timer at 5 and 10 and the one-shot at 7, in that order;
    // afterwards only the repeating timer stays active.
    void manualClockFiresDueTimersInDeadlineOrder() {
        ManualClock clock;
        const auto start = clock.now();
        QStringList fired;
        auto every5s = clock.makeTimer();
        every5s->onTimeout = [&] { fired << QString("5s@%1").arg((clock.now() - start) / 1s); };
        auto once7s = clock.makeTimer();
        once7s->onTimeout = [&] { fired << QString("7s@%1").arg((clock.now() - start) / 1s); };
        every5s->start(5s, true);
        once7s->start(7s, false);

        clock.advance(12s);
        QCOMPARE(fired, (QStringList{"5s@5", "7s@7", "5s@10"}));
        QVERIFY(!once7s->isActive());
        QCOMPARE(clock.activeTimerCount(), 1);
        QCOMPARE(clock.now() - start, 12s);
    }

    // Unstopped, a 250ms repeat over 5s would fire 20 times; the stop on the second call must end
    // it at 2.
    void stoppingFromInsideACallbackStopsTheTimer() {
        ManualClock clock;
        int count = 0;
        auto timer = clock.makeTimer();
        timer->onTimeout = [&] {
            if (++count == 2) timer->stop();
        };
        timer->start(250ms, true);
        clock.advance(5s);
        QCOMPARE(count, 2);
    }

    // A -1h then +25h step moves the wall clock a net 24h, yet the 5s timer still waits for 5s of
    // advance.
    void aWallClockStepMovesNeitherTheUptimeNorTheTimers() {
        ManualClock clock;
        const auto wall = clock.now();
        const auto uptime = clock.uptime();
        int fired = 0;
        auto timer = clock.makeTimer();
        timer->onTimeout = [&] { ++fired; };
        timer->start(5s, true);
        clock.stepWallClock(-1h);
        clock.stepWallClock(25h);
        QCOMPARE(clock.now() - wall, 24h);
        QCOMPARE(clock.uptime(), uptime);
        QCOMPARE(fired, 0);
        clock.advance(5s);
        QCOMPARE(fired, 1);
        QCOMPARE(clock.now() - wall, 24h + 5s);
        QCOMPARE(clock.uptime() - uptime, 5s);
    }

    void systemClockUptimeGoesOnAndCountsFromBoot() {
        valdrun::SystemClock clock;
        const auto first = clock.uptime();
        QVERIFY(first.time_since_epoch() > 0s);
        QTRY_VERIFY(clock.uptime() - first >= 10ms);
    }

    void systemClockInstantsSurviveTheFilesDateForm() {
        valdrun::SystemClock clock;
        // Many samples, so an instant whose conversion drifts by a unit is likely to be caught.
        for (int i = 0; i < 1000; ++i) {
            const auto now = clock.now();
            QCOMPARE(jsonwire::instantFromSecondsSinceReferenceDate(jsonwire::secondsSinceReferenceDate(now)), now);
        }
    }

    void systemClockTimerRunsOnTheEventLoop() {
        valdrun::SystemClock clock;
        auto timer = clock.makeTimer();
        bool fired = false;
        timer->onTimeout = [&] { fired = true; };
        // One-shot: once it has fired, the timer must no longer be active.
        timer->start(10ms, false);
        QTRY_VERIFY(fired);
        QVERIFY(!timer->isActive());
    }
};

QTEST_GUILESS_MAIN(ClockTests)
#include "ClockTests.moc"
