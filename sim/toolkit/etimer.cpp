#include "etimer.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "loop/timerevent.h"
#include "services/trace.h"

namespace {
eApplication theApplication;
}

eApplication* const eApp = &theApplication;

struct eTimer::Impl {
    explicit Impl(eTimer* owner) : owner(owner), event(sim::EventLoop::instance(), [this] { fire(); }) {}

    // A repeating timer is rescheduled before the emission, so a handler that stops,
    // restarts or destroys the timer has the last word; nothing touches `this` after it.
    void fire() {
        if (!singleShot) event.schedule(std::chrono::milliseconds(interval));
        owner->timeout.emit();
    }

    eTimer* owner;
    int interval = 0;
    bool singleShot = true;
    sim::TimerEvent event;
};

// The application object is only a token: every timer runs on the one EventLoop.
eTimer::eTimer(eApplication*) : impl_(std::make_unique<Impl>(this)) {}

eTimer::~eTimer() = default;

void eTimer::start(int msec, bool singleShot) {
    impl_->interval = std::max(0, msec);
    impl_->singleShot = singleShot;
    sim::traceEvent("{\"ev\":\"timer.start\",\"ms\":" + std::to_string(msec) + "}");
    impl_->event.schedule(std::chrono::milliseconds(impl_->interval));
}

void eTimer::stop() {
    impl_->event.cancel();
}

bool eTimer::isActive() const {
    return impl_->event.isPending();
}
