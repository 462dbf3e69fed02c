#pragma once
// The host's event loop: one per process, run on the GUI thread. Modal runs nest:
// eWidget::exec() calls runUntil() with its own condition, so an inner exec runs
// the same loop until its widget closes, and the outer one then carries on.
//
// One iteration: run posted calls, fire due timers (monotonic clock), then poll
// the watched descriptors until the next timer is due. When an iteration finds
// nothing to do, the idle handler (the key script) gets a turn.
//
// Timers and descriptor watches are registered through TimerEvent and FdWatch,
// objects that belong to their owner and leave the loop when destroyed.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace sim {

class TimerEvent;
class FdWatch;

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;

    static EventLoop& instance();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Calls `fn` from the loop at the start of its next iteration. For one-off
    // calls whose captures outlive them; an owner that may go first holds a
    // TimerEvent instead.
    void post(std::function<void()> fn);

    // Runs iterations until `done()` is true; `done` is checked before each one.
    void runUntil(const std::function<bool()>& done);
    // Runs one iteration, waiting at most `maxWait` for something to happen.
    // Returns true when it handled anything (not counting the idle handler).
    bool runOnce(std::chrono::milliseconds maxWait);

    // Called when an iteration found nothing to do; returns true when it did
    // something itself (so the loop polls again at once).
    void setIdleHandler(std::function<bool()> fn);

    // Child processes: the container calls notifyChildExit() once its exit
    // signal's handlers have returned; the key script's wait:exit step waits on
    // the count.
    void notifyChildExit();
    std::uint64_t childExitCount() const;

private:
    friend class TimerEvent;
    friend class FdWatch;
    friend void resetEventLoop();
    friend std::size_t pendingTimerCount();

    EventLoop();
    void reset();
    std::uint64_t addTimer(Clock::time_point due, TimerEvent* event);
    void removeTimer(Clock::time_point due, std::uint64_t key);
    void moveTimer(Clock::time_point due, std::uint64_t key, TimerEvent* to);
    std::uint64_t addWatch(FdWatch* watch);
    void removeWatch(std::uint64_t key);
    void moveWatch(std::uint64_t key, FdWatch* to);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sim
