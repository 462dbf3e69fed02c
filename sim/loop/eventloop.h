#pragma once
// The host's event loop: one per process, run on the GUI thread. Modal runs nest:
// eWidget::exec() calls runUntil() with its own condition, so an inner exec runs
// the same loop until its widget closes, and the outer one then carries on.
//
// One iteration: run posted calls, fire due timers (monotonic clock), then poll
// the watched descriptors until the next timer is due. When an iteration finds
// nothing to do, the idle handler (the key script) gets a turn.
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace sim {

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;
    using Id = std::uint64_t;  // 0 is never a valid id

    static EventLoop& instance();

    // Calls `fn` once from the loop, at `due` or later.
    Id addTimer(Clock::time_point due, std::function<void()> fn);
    Id addTimer(std::chrono::milliseconds delay, std::function<void()> fn) {
        return addTimer(Clock::now() + delay, std::move(fn));
    }
    void cancelTimer(Id id);

    // Calls `fn(revents)` from the loop whenever poll() reports `events` on `fd`.
    Id watchFd(int fd, short events, std::function<void(short)> fn);
    void unwatchFd(Id id);

    // Calls `fn` from the loop at the start of its next iteration.
    void post(std::function<void()> fn);

    // Runs iterations until `done()` is true; `done` is checked before each one.
    void runUntil(const std::function<bool()>& done);
    // Runs one iteration, waiting at most `maxWait` for something to happen.
    // Returns true when it handled anything (not counting the idle handler).
    bool runOnce(std::chrono::milliseconds maxWait);

    // Called when an iteration found nothing to do; returns true when it did
    // something itself (so the loop polls again at once).
    void setIdleHandler(std::function<bool()> fn);

    // Drops every timer, watch, posted call and the idle handler (tests use it
    // between cases).
    void reset();

    std::size_t pendingTimers() const;

    // Child processes: the container calls notifyChildExit() once its exit
    // signal's handlers have returned; the key script's wait:exit step waits on
    // the count.
    void notifyChildExit();
    std::uint64_t childExitCount() const;

private:
    EventLoop();
    struct State;
    State* state_;
};

}  // namespace sim
