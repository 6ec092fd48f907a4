/*
 * Tests for TVtlTimer, a timer moved only by hand. While the timer runs, each forward(step) adds
 * the step to an elapsed count. Once that count reaches the interval, the callback runs once with
 * the interval and the timer, and the count returns to zero. Most slots build a timer with record
 * as the callback and an RFirings as the user data, then read back what the callback saw. Edge
 * cases covered are stopped timers, the INT_MAX default with sums that would overflow int,
 * setInterval, interval zero, single-shot mode and invoke.
 */
#include <quillon/vtltimer.h>

#include <QtTest>

#include <climits>

using namespace NS_UTLib;

namespace {

// What the callback saw: one entry per firing, the interval it was given.
struct RFirings
{
    QList<int> intervals;
    QList<TVtlTimer*> timers;
};

// Casts the user data back to RFirings, so it may only run on timers built with an RFirings as
// user data.
void record(int interval, TVtlTimer* timer)
{
    auto* firings = static_cast<RFirings*>(timer->userData());
    firings->intervals.append(interval);
    firings->timers.append(timer);
}

} // namespace

class TestVtlTimer : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        TVtlTimer plain;
        QCOMPARE(plain.interval(), INT_MAX);
        QCOMPARE(plain.elapsed(), 0);
        QVERIFY(!plain.isRunning());
        QVERIFY(!plain.isSingleShot());
        QCOMPARE(plain.userData(), nullptr);

        int owner = 0;
        // The user data here is an int, which is only allowed because this timer is never started
        // and so record never runs.
        TVtlTimer timer(100, &record, &owner);
        QCOMPARE(timer.interval(), 100);
        QCOMPARE(timer.userData(), static_cast<void*>(&owner));
        QVERIFY(!timer.isRunning());
    }

    void stepsGatherUntilTheInterval()
    {
        RFirings firings;
        TVtlTimer timer(100, &record, &firings);
        timer.start();
        for (int i = 0; i < 3; ++i)
            timer.forward(30);
        QCOMPARE(timer.elapsed(), 90);
        QVERIFY(firings.intervals.isEmpty());
        timer.forward(30); // 120: fires, the 20 beyond are dropped
        QCOMPARE(firings.intervals, QList<int>{100});
        QCOMPARE(firings.timers.first(), &timer);
        // The count resets to zero instead of carrying the 20 over. The next firing needs a full
        // 100 more: 99 does not fire, and the 1 after it does.
        QCOMPARE(timer.elapsed(), 0);
        QVERIFY(timer.isRunning());
        timer.forward(99);
        QCOMPARE(firings.intervals.size(), 1);
        timer.forward(1);
        QCOMPARE(firings.intervals.size(), 2);
    }

    void aLongStepFiresOnce()
    {
        RFirings firings;
        TVtlTimer timer(100, &record, &firings);
        timer.start();
        // 350 is three and a half intervals, yet one forward fires at most once and then clears
        // the count.
        timer.forward(350);
        QCOMPARE(firings.intervals.size(), 1);
        QCOMPARE(timer.elapsed(), 0);
    }

    void stoppedTimerIgnoresSteps()
    {
        RFirings firings;
        TVtlTimer timer(100, &record, &firings);
        // Before start, steps neither fire nor add to the count.
        timer.forward(500);
        QVERIFY(firings.intervals.isEmpty());
        QCOMPARE(timer.elapsed(), 0);

        timer.start();
        timer.forward(40);
        timer.stop();
        // stop keeps the 40 already gathered, and later steps add nothing.
        timer.forward(500);
        QCOMPARE(timer.elapsed(), 40);
        QVERIFY(firings.intervals.isEmpty());
    }

    void defaultTimerFiresAtTheLargestInt_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("firings");
        QTest::newRow("one short") << QList<int>{INT_MAX - 1} << 0;
        QTest::newRow("reaches it") << QList<int>{INT_MAX - 1, 1} << 1;
        QTest::newRow("in one step") << QList<int>{INT_MAX} << 1;
        // The sum passes the largest int: it must fire, not wrap negative.
        QTest::newRow("passes it") << QList<int>{0x40000000, 0x40000000} << 1;
        QTest::newRow("passes it by far") << QList<int>{INT_MAX - 5, INT_MAX} << 1;
    }
    void defaultTimerFiresAtTheLargestInt()
    {
        QFETCH(QList<int>, steps);
        QFETCH(int, firings);
        // The lambda has no capture, so the counter it bumps is a static, reset for each data row.
        static int fired;
        fired = 0;
        TVtlTimer timer(
            INT_MAX, [](int, TVtlTimer*) { ++fired; }, nullptr);
        timer.start();
        for (int step : steps)
            timer.forward(step);
        QCOMPARE(fired, firings);
        // Whether it fired or not, the count is never negative, as a wrapped sum would be.
        QVERIFY(timer.elapsed() >= 0);

        // Without a callback the same steps still reset the count.
        TVtlTimer plain;
        plain.start();
        for (int step : steps)
            plain.forward(step);
        // Only the "one short" row does not fire, and it has one step, so its count equals that
        // step. Every other row resets to 0.
        QCOMPARE(plain.elapsed(), firings ? 0 : steps.first());
    }

    void setIntervalStops()
    {
        RFirings firings;
        TVtlTimer timer(100, &record, &firings);
        timer.start();
        timer.forward(60);
        // setInterval stops the timer but keeps the 60 gathered. The later start clears the count,
        // so 50 is measured from zero.
        timer.setInterval(50);
        QVERIFY(!timer.isRunning());
        QCOMPARE(timer.elapsed(), 60);
        QCOMPARE(timer.interval(), 50);
        timer.forward(100);
        QVERIFY(firings.intervals.isEmpty());
        timer.start();
        QCOMPARE(timer.elapsed(), 0);
        timer.forward(49);
        QVERIFY(firings.intervals.isEmpty());
        timer.forward(1);
        QCOMPARE(firings.intervals, QList<int>{50});
    }

    void intervalZeroFiresOnEveryStep()
    {
        RFirings firings;
        TVtlTimer timer(0, &record, &firings);
        timer.start();
        // With interval 0, any step reaches it, even 0, so each forward fires and passes 0.
        timer.forward(0);
        timer.forward(0);
        timer.forward(7);
        QCOMPARE(firings.intervals, (QList<int>{0, 0, 0}));
    }

    void singleShotStopsAfterFiring()
    {
        RFirings firings;
        TVtlTimer timer(10, &record, &firings);
        timer.setSingleShot(true);
        timer.start();
        timer.forward(15);
        QCOMPARE(firings.intervals.size(), 1);
        QVERIFY(!timer.isRunning());
        timer.forward(15);
        QCOMPARE(firings.intervals.size(), 1);

        TVtlTimer silent(10, nullptr, nullptr);
        silent.setSingleShot(true);
        silent.start();
        // Without a callback, single-shot still stops: 8 + 8 = 16 reaches 10, the count clears and
        // the timer stops.
        silent.forward(8);
        silent.forward(8);
        QVERIFY(!silent.isRunning());
        QCOMPARE(silent.elapsed(), 0);
    }

    void invokeCallsAtOnceAndChangesNothing()
    {
        RFirings firings;
        TVtlTimer timer(100, &record, &firings);
        timer.invoke(); // not running: still called
        QCOMPARE(firings.intervals, QList<int>{100});
        timer.start();
        timer.forward(30);
        // invoke runs the callback with the interval but leaves the count at 30 and the timer
        // running.
        timer.invoke();
        QCOMPARE(firings.intervals.size(), 2);
        QCOMPARE(timer.elapsed(), 30);
        QVERIFY(timer.isRunning());

        TVtlTimer plain;
        plain.invoke(); // no callback: nothing happens
        QVERIFY(!plain.isRunning());
    }
};

QTEST_APPLESS_MAIN(TestVtlTimer)
#include "tst_vtltimer.moc"
