#include "loop.h"

#include <chrono>

#include "loop/timerevent.h"

namespace testing_support {

bool runLoopUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A timer at the deadline wakes the loop up, so the check below sees it in time.
    sim::EventLoop& loop = sim::EventLoop::instance();
    sim::TimerEvent wake(loop, [] {});
    wake.scheduleAt(deadline);
    loop.runUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
    return done();
}

void runLoopFor(int ms) {
    runLoopUntil([] { return false; }, ms);
}

}  // namespace testing_support
