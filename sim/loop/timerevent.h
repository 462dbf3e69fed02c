#pragma once
// A timer that is a member of its owner: made with the loop and a callback,
// scheduled and cancelled as often as needed, and taken off the loop when it is
// destroyed, so that no expiry can reach an owner that has gone.
// Must be used from the thread that runs the EventLoop.
#include <chrono>
#include <cstdint>
#include <functional>

#include "loop/eventloop.h"

namespace sim {

class TimerEvent {
public:
    using Clock = EventLoop::Clock;
    using Callback = std::function<void()>;

    TimerEvent(EventLoop& loop, Callback callback) : loop_(&loop), callback_(std::move(callback)) {}
    ~TimerEvent() { cancel(); }
    // A moved timer keeps its expiry; the one it came from is idle.
    TimerEvent(TimerEvent&& other) noexcept;
    TimerEvent& operator=(TimerEvent&& other) noexcept;
    TimerEvent(const TimerEvent&) = delete;
    TimerEvent& operator=(const TimerEvent&) = delete;

    // (Re)schedules the one call of the callback; timers due at the same moment
    // run in the order they were scheduled. The callback may destroy the timer.
    void schedule(std::chrono::milliseconds delay) { scheduleAt(Clock::now() + delay); }
    void scheduleAt(Clock::time_point due);
    void cancel();

    bool isPending() const { return key_ != 0; }
    // When it is due; only meaningful while pending.
    Clock::time_point due() const { return due_; }

private:
    friend class EventLoop;

    EventLoop* loop_;
    Callback callback_;
    Clock::time_point due_{};
    std::uint64_t key_ = 0;  // the loop's key while pending, 0 when idle
};

}  // namespace sim
