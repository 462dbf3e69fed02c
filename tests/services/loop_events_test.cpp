// The loop's owning events: a TimerEvent or FdWatch leaves the loop with its
// owner, keeps its registration when moved, and may be destroyed by its own callback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loop.h"
#include "loop/fdwatch.h"
#include "loop/timerevent.h"
#include "posix/pipepair.h"
#include "testing/test_hooks.h"

namespace {

using std::chrono::milliseconds;
using testing_support::runLoopFor;
using testing_support::runLoopUntil;

// Checks that timers and descriptor watches stay registered with the event loop exactly as long as
// they should: through moves, cancels, resets and destruction inside a callback. The tests arm an
// event, run the shared loop and compare counters that the callbacks raise. runLoopUntil waits for
// something that must happen, and a runLoopFor after it leaves time for something that must not.
// The loop is reset around each test.
class LoopEventsTest : public ::testing::Test {
protected:
    void SetUp() override { sim::resetEventLoop(); }
    void TearDown() override { sim::resetEventLoop(); }
    sim::EventLoop& loop = sim::EventLoop::instance();
};

TEST_F(LoopEventsTest, TimersFireOnceInDueOrderAndDestructionCancels) {
    std::vector<std::string> log;
    sim::TimerEvent late(loop, [&] { log.push_back("late"); });
    sim::TimerEvent early(loop, [&] { log.push_back("early"); });
    auto gone = std::make_unique<sim::TimerEvent>(loop, [&] { log.push_back("gone"); });
    late.schedule(milliseconds(20));
    early.schedule(milliseconds(1));
    gone->schedule(milliseconds(1));
    // Destroyed while still scheduled, with the same delay as "early": the pending count drops
    // from three to two, and "gone" must never reach the log.
    gone.reset();
    EXPECT_EQ(sim::pendingTimerCount(), 2u);

    ASSERT_TRUE(runLoopUntil([&] { return log.size() == 2; }));
    // Longer than both delays, so a timer that fired again would show up as an extra log entry.
    runLoopFor(30);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "late"}));
    EXPECT_FALSE(early.isPending());
    EXPECT_EQ(sim::pendingTimerCount(), 0u);
}

TEST_F(LoopEventsTest, RescheduleReplacesAndCancelIsFinal) {
    int fired = 0;
    sim::TimerEvent timer(loop, [&] { ++fired; });
    timer.schedule(milliseconds(60000));
    // Replaces the 60000 ms schedule. If it were added instead, the pending count would be 2.
    timer.schedule(milliseconds(1));
    EXPECT_EQ(sim::pendingTimerCount(), 1u);
    ASSERT_TRUE(runLoopUntil([&] { return fired == 1; }));
    timer.schedule(milliseconds(1));
    timer.cancel();
    // Cancelling an idle timer must do no harm.
    timer.cancel();
    runLoopFor(20);
    EXPECT_EQ(fired, 1);
}

TEST_F(LoopEventsTest, AMovedEventKeepsItsRegistration) {
    int timerFired = 0, watchFired = 0;
    sim::TimerEvent first(loop, [&] { ++timerFired; });
    first.schedule(milliseconds(5));
    std::vector<sim::TimerEvent> timers;
    timers.push_back(std::move(first));
    // Growing the vector puts the event at a new address, so the loop must not be left with the
    // old one.
    timers.reserve(8);  // moves it again
    EXPECT_FALSE(first.isPending());
    EXPECT_TRUE(timers[0].isPending());

    // Declared before the watch and so destroyed after it: the descriptor stays open while it is
    // watched.
    sim::PipePair pipe;
    ASSERT_TRUE(pipe);
    std::unique_ptr<sim::FdWatch> watch;
    {
        sim::FdWatch original(loop, [&](short) {
            ++watchFired;
            char c;
            // The byte has to be taken out. The poll reports a readable pipe again each round, so
            // an unread byte would push watchFired past 1.
            EXPECT_EQ(::read(pipe.readEnd.get(), &c, 1), 1);
        });
        original.start(pipe.readEnd.get(), POLLIN);
        watch = std::make_unique<sim::FdWatch>(std::move(original));
        EXPECT_FALSE(original.isActive());
    }  // the moved-from watch goes: the registration stays with the new one
    ASSERT_EQ(::write(pipe.writeEnd.get(), "x", 1), 1);
    ASSERT_TRUE(runLoopUntil([&] { return timerFired == 1 && watchFired == 1; }));
    EXPECT_TRUE(watch->isActive());
    watch.reset();
    // Makes the pipe readable once more; with the watch gone, nothing may react.
    ASSERT_EQ(::write(pipe.writeEnd.get(), "y", 1), 1);
    runLoopFor(20);
    EXPECT_EQ(watchFired, 1);
    EXPECT_EQ(timerFired, 1);
}

TEST_F(LoopEventsTest, CallbacksMayDestroyTheirOwnEventOrAnotherOfTheSameRound) {
    sim::PipePair a, b;
    ASSERT_TRUE(a && b);
    // Both pipes hold a byte before the watches start, so a single poll can find both ready.
    ASSERT_EQ(::write(a.writeEnd.get(), "x", 1), 1);
    ASSERT_EQ(::write(b.writeEnd.get(), "x", 1), 1);
    std::unique_ptr<sim::FdWatch> first, second;
    int calls = 0;
    // Whichever runs first destroys both: the other, ready in the same poll, must not run.
    auto destroyBoth = [&](short) {
        ++calls;
        // This may destroy the watch whose callback is running. The callback still needs its
        // captures to reach the second pointer, so its function object must outlive the watch
        // until the call returns.
        first.reset();
        second.reset();
    };
    first = std::make_unique<sim::FdWatch>(loop, destroyBoth);
    second = std::make_unique<sim::FdWatch>(loop, destroyBoth);
    first->start(a.readEnd.get(), POLLIN);
    second->start(b.readEnd.get(), POLLIN);

    std::unique_ptr<sim::TimerEvent> timer;
    timer = std::make_unique<sim::TimerEvent>(loop, [&] { timer.reset(); });
    timer->schedule(milliseconds(1));
    ASSERT_TRUE(runLoopUntil([&] { return !timer && calls > 0; }));
    runLoopFor(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sim::pendingTimerCount(), 0u);
}

// A descriptor that is ready for good (a child flooding its output, on a
// single CPU) must not keep the idle handler, the key script, from its turns.
TEST_F(LoopEventsTest, TheIdleHandlerGetsTurnsWhileADescriptorIsReadyForGood) {
    sim::PipePair pipe;
    ASSERT_TRUE(pipe);
    int ready = 0, idleTurns = 0;
    sim::FdWatch always(loop, [&](short) { ++ready; });
    always.start(pipe.writeEnd.get(), POLLOUT);  // an empty pipe always takes more
    loop.setIdleHandler([&] {
        ++idleTurns;
        return false;
    });
    const auto start = std::chrono::steady_clock::now();
    loop.runUntil([&] {
        return idleTurns >= 3 || std::chrono::steady_clock::now() - start > std::chrono::seconds(20);
    });
    loop.setIdleHandler(nullptr);
    EXPECT_GE(idleTurns, 3);
    EXPECT_GT(ready, idleTurns);
}

// The idle handler's next turn comes when the loop is idle, not after one
// pass of the work its last turn started: the time of a turn that took long
// (a step under an emulator or valgrind) is no work of the loop's. The first
// turn starts a chain of follow-ups, each a posted call that posts the next;
// the next turn must see them all done.
TEST_F(LoopEventsTest, AStepThatTakesLongStillLetsItsFollowUpsRunBeforeTheNext) {
    constexpr int kFollowUps = 20;
    int followUps = 0, turns = 0, seenAtNextTurn = -1;
    std::function<void()> followUp = [&] {
        if (++followUps < kFollowUps) loop.post(followUp);
    };
    loop.setIdleHandler([&] {
        if (++turns == 1) {
            std::this_thread::sleep_for(milliseconds(150));
            loop.post(followUp);
        } else if (seenAtNextTurn < 0) {
            seenAtNextTurn = followUps;
        }
        return false;
    });
    loop.runUntil([&] { return seenAtNextTurn >= 0; });
    loop.setIdleHandler(nullptr);
    EXPECT_EQ(seenAtNextTurn, kFollowUps);
}

TEST_F(LoopEventsTest, ResetLeavesTheEventsIdleAndUsable) {
    int fired = 0;
    sim::TimerEvent timer(loop, [&] { ++fired; });
    timer.schedule(milliseconds(1));
    // Drops the registration while the timer object lives on. The timer has to learn of it, so
    // that it reports itself idle and can be scheduled again.
    sim::resetEventLoop();
    EXPECT_FALSE(timer.isPending());
    runLoopFor(10);
    EXPECT_EQ(fired, 0);
    timer.schedule(milliseconds(1));
    EXPECT_TRUE(runLoopUntil([&] { return fired == 1; }));
}

}  // namespace
