/*
 * Tests single-shot and repeating timers on the application's event loop. Each test counts or
 * flags emissions of timeout, runs the loop for a while and checks what is left. The handlers run
 * only while the loop does, and pendingTimerCount() of 0 shows that no expiry stays queued, which
 * waiting alone could not prove.
 */
#include <memory>

#include "etimer.h"
#include "loop.h"
#include "loop/eventloop.h"
#include "services/trace.h"
#include "testing/test_hooks.h"
#include "toolkit_fixture.h"

using testing_support::runLoopFor;
using testing_support::runLoopUntil;

using TimerTest = ToolkitTest;

TEST_F(TimerTest, SingleShotFiresOnceAndRecordsItsStart) {
    eTimer timer(eApp);
    int fired = 0;
    timer.timeout.connect([&] { ++fired; });
    EXPECT_FALSE(timer.isActive());

    timer.start(5, true);
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(runLoopUntil([&] { return fired > 0; }));
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(sim::pendingTimerCount(), 0u);  // nothing left that could fire again
    EXPECT_EQ(sim::traceEvents("timer.start"), std::vector<std::string>{"{\"ev\":\"timer.start\",\"ms\":5}"});
}

TEST_F(TimerTest, RestartReplacesTheRunningPeriod) {
    eTimer timer(eApp);
    int fired = 0;
    timer.timeout.connect([&] { ++fired; });
    timer.start(60000, true);
    // If the restart added a period instead of replacing it, the 60 s expiry would still be queued
    // and the pending count below would be 1.
    timer.start(1, true);
    ASSERT_TRUE(runLoopUntil([&] { return fired > 0; }));
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(sim::pendingTimerCount(), 0u);
    EXPECT_EQ(sim::traceEvents("timer.start").size(), 2u);
}

TEST_F(TimerTest, StopAndDestructionCancelTheExpiry) {
    // Declared before the timers because their handlers hold a reference to it.
    int fired = 0;
    eTimer stopped(eApp);
    stopped.timeout.connect([&] { ++fired; });
    stopped.start(1, true);
    stopped.stop();
    stopped.stop();  // harmless when not running
    EXPECT_FALSE(stopped.isActive());

    auto destroyed = std::make_unique<eTimer>(eApp);
    destroyed->timeout.connect([&] { ++fired; });
    destroyed->start(1, true);
    destroyed.reset();

    EXPECT_EQ(sim::pendingTimerCount(), 0u);
    // Both timers were due after 1 ms, so 20 ms gives a surviving expiry ample time to show up.
    runLoopFor(20);
    EXPECT_EQ(fired, 0);
}

TEST_F(TimerTest, RepeatingTimerRunsUntilItsHandlerStopsIt) {
    eTimer timer(eApp);
    int fired = 0;
    timer.timeout.connect([&] {
        // Stops the timer from inside its own emission, which must also cancel the expiry already
        // scheduled for the next period.
        if (++fired == 3) timer.stop();
    });
    timer.start(1, false);
    ASSERT_TRUE(runLoopUntil([&] { return fired >= 3; }));
    EXPECT_FALSE(timer.isActive());
    // Time for about ten more periods; a fourth emission would raise the count above 3.
    runLoopFor(10);
    EXPECT_EQ(fired, 3);
}

TEST_F(TimerTest, HandlerMayDestroyTheTimer) {
    auto timer = std::make_unique<eTimer>(eApp);
    bool fired = false;
    timer->timeout.connect([&] {
        fired = true;
        // Destroys the timer while its signal is still being emitted, so the emission must not
        // touch the timer once this handler returns.
        timer.reset();
    });
    timer->start(1, false);  // repeating: fire() rescheduled itself before the emission
    ASSERT_TRUE(runLoopUntil([&] { return fired; }));
    EXPECT_EQ(sim::pendingTimerCount(), 0u);
}
