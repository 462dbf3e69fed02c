#pragma once
// What shows the running children (the front ends' status line) learns of a
// child's end here: once it is reaped and before its container's exit signal
// runs its handlers, which may hold the loop still for long (the player pauses
// a second after each track). A listener belongs to its owner and stops
// listening when destroyed. Must be used from the thread that runs the
// EventLoop.
#include <functional>

namespace sim {

class ChildEndListener {
public:
    // `onEnd` may neither start nor end children, nor destroy a listener.
    explicit ChildEndListener(std::function<void()> onEnd);
    ~ChildEndListener();
    ChildEndListener(const ChildEndListener&) = delete;
    ChildEndListener& operator=(const ChildEndListener&) = delete;

private:
    friend void announceChildEnd();
    std::function<void()> onEnd_;
};

// Tells every listener; the container calls it before it reports an end.
void announceChildEnd();

}  // namespace sim
