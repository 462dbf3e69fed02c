/*
 * Registers a descriptor with the loop, which holds a raw pointer to the object while key_ is
 * nonzero, so moves repoint that entry.
 */
#include "loop/fdwatch.h"

namespace sim {

FdWatch::FdWatch(FdWatch&& other) noexcept
    : loop_(other.loop_),
      callback_(std::move(other.callback_)),
      fd_(other.fd_),
      events_(other.events_),
      key_(other.key_) {
    if (key_) loop_->moveWatch(key_, this);
    // Otherwise a later cancel() on the source would remove the entry now pointing here.
    other.key_ = 0;
}

FdWatch& FdWatch::operator=(FdWatch&& other) noexcept {
    if (this == &other) return *this;
    // Must precede the overwrite of key_, which is needed to remove the old entry.
    cancel();
    loop_ = other.loop_;
    callback_ = std::move(other.callback_);
    fd_ = other.fd_;
    events_ = other.events_;
    key_ = other.key_;
    if (key_) loop_->moveWatch(key_, this);
    other.key_ = 0;
    return *this;
}

void FdWatch::start(int fd, short events) {
    cancel();
    fd_ = fd;
    events_ = events;
    key_ = loop_->addWatch(this);
}

void FdWatch::cancel() {
    if (!key_) return;
    loop_->removeWatch(key_);
    key_ = 0;
}

}  // namespace sim
