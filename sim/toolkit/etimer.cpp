#include "etimer.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "loop/eventloop.h"
#include "services/trace.h"

namespace {
eApplication theApplication;
}

eApplication* const eApp = &theApplication;

// The application object is only a token: every timer runs on the one EventLoop.
eTimer::eTimer(eApplication*) {}

eTimer::~eTimer() {
    stop();
}

void eTimer::start(int msec, bool singleShot) {
    stop();
    interval_ = std::max(0, msec);
    singleShot_ = singleShot;
    sim::traceEvent("{\"ev\":\"timer.start\",\"ms\":" + std::to_string(msec) + "}");
    id_ = sim::EventLoop::instance().addTimer(std::chrono::milliseconds(interval_), [this] { fire(); });
}

void eTimer::stop() {
    if (id_ == 0) return;
    sim::EventLoop::instance().cancelTimer(id_);
    id_ = 0;
}

// A repeating timer is rescheduled before the emission, so a handler that stops,
// restarts or destroys the timer has the last word; nothing touches `this` after it.
void eTimer::fire() {
    id_ = 0;
    if (!singleShot_)
        id_ = sim::EventLoop::instance().addTimer(std::chrono::milliseconds(interval_), [this] { fire(); });
    timeout.emit();
}
