/*
 * Keeps the loop's entry in step with the timer object: due_ and key_ together name the entry, so
 * a move points it at the new address and cancel() removes it.
 */
#include "loop/timerevent.h"

namespace sim {

TimerEvent::TimerEvent(TimerEvent&& other) noexcept
    : loop_(other.loop_), callback_(std::move(other.callback_)), due_(other.due_), key_(other.key_) {
    if (key_) loop_->moveTimer(due_, key_, this);
    other.key_ = 0;
}

TimerEvent& TimerEvent::operator=(TimerEvent&& other) noexcept {
    if (this == &other) return *this;
    cancel();
    loop_ = other.loop_;
    callback_ = std::move(other.callback_);
    due_ = other.due_;
    key_ = other.key_;
    if (key_) loop_->moveTimer(due_, key_, this);
    other.key_ = 0;
    return *this;
}

void TimerEvent::scheduleAt(Clock::time_point due) {
    // Comes first because removal needs the old due_.
    cancel();
    due_ = due;
    key_ = loop_->addTimer(due, this);
}

void TimerEvent::cancel() {
    if (!key_) return;
    loop_->removeTimer(due_, key_);
    key_ = 0;
}

}  // namespace sim
