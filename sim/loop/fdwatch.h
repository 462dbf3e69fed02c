#pragma once
// A descriptor watch that is a member of its owner: made with the loop and a
// callback, started on a descriptor, and taken off the loop when it is
// destroyed. The descriptor stays the owner's; close it after the watch stops.
// Must be used from the thread that runs the EventLoop.
#include <poll.h>

#include <cstdint>
#include <functional>

#include "loop/eventloop.h"

namespace sim {

class FdWatch {
public:
    // Receives poll()'s revents.
    using Callback = std::function<void(short)>;

    FdWatch(EventLoop& loop, Callback callback) : loop_(&loop), callback_(std::move(callback)) {}
    ~FdWatch() { cancel(); }
    // A moved watch keeps watching; the one it came from is idle.
    FdWatch(FdWatch&& other) noexcept;
    FdWatch& operator=(FdWatch&& other) noexcept;
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;

    // Calls the callback from the loop whenever poll() reports `events` on
    // `fd`, until cancelled. The callback may cancel or destroy the watch.
    void start(int fd, short events);
    void cancel();

    bool isActive() const { return key_ != 0; }

private:
    friend class EventLoop;

    EventLoop* loop_;
    Callback callback_;
    int fd_ = -1;
    short events_ = 0;
    std::uint64_t key_ = 0;  // the loop's key while active, 0 when idle
};

}  // namespace sim
