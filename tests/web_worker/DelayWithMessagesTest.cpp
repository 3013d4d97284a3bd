#include "platform/core/TickCount.h"
#include "web/uFunction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>

namespace {

class DelayWithMessagesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetTickCountSource(nullptr);
        QCoreApplication::processEvents(); // leave no queued event to the next test
    }
};

} // namespace

TEST_F(DelayWithMessagesTest, ZeroOrNegativeTimeReturnsWithoutDispatching)
{
    for (const qint32 Time : {0, -1, -100, std::numeric_limits<qint32>::min()}) {
        bool Dispatched = false;
        QTimer::singleShot(0, [&Dispatched] { Dispatched = true; });
        DelayWithMessages(Time);
        EXPECT_FALSE(Dispatched) << Time;
        QCoreApplication::processEvents();
        EXPECT_TRUE(Dispatched);
    }
}

TEST_F(DelayWithMessagesTest, WaitsTheFullTimeWithNothingArriving)
{
    QElapsedTimer Clock;
    Clock.start();
    DelayWithMessages(300);
    // The tick counter counts whole milliseconds, and its millisecond starts at another
    // moment than this clock's: the two may disagree by one.
    EXPECT_GE(Clock.elapsed(), 300 - 1);
}

// Events keep arriving, so the wait recomputes what is left from the tick counter after
// each; the counter starts 50 ms before it wraps to 0.
TEST_F(DelayWithMessagesTest, WaitAcrossTheTickWrapLastsItsFullTime)
{
    QElapsedTimer Clock;
    Clock.start();
    const quint32 Start = std::numeric_limits<quint32>::max() - 50;
    SetTickCountSource([&Clock, Start] { return Start + static_cast<quint32>(Clock.elapsed()); });

    int Ticks = 0;
    QTimer Input;
    QObject::connect(&Input, &QTimer::timeout, [&Ticks] { ++Ticks; });
    Input.start(10);

    const qint64 Begin = Clock.elapsed();
    DelayWithMessages(400);
    const qint64 Waited = Clock.elapsed() - Begin;

    EXPECT_GE(Waited, 400);
    EXPECT_GT(Ticks, 1) << "events were dispatched during the wait";
    EXPECT_LT(GetTickCount(), 1000u) << "the counter wrapped during the wait";
}

// A handler that takes longer than what is left (here: the counter jumps while it runs)
// ends the wait as soon as it returns.
TEST_F(DelayWithMessagesTest, TimeSpentInHandlersCountsAgainstTheWait)
{
    quint32 Now = 1000;
    SetTickCountSource([&Now] { return Now; });

    bool LongHandlerRan = false;
    bool LaterEventRan = false;
    QObject Context; // cancels the timers that have not fired when the test ends
    QTimer::singleShot(0, &Context, [&] {
        LongHandlerRan = true;
        Now += 600;
    });
    QTimer::singleShot(200, &Context, [&LaterEventRan] { LaterEventRan = true; });

    DelayWithMessages(500);

    EXPECT_TRUE(LongHandlerRan);
    EXPECT_FALSE(LaterEventRan) << "the wait went on after its time was used up";
}
