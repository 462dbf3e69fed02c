#include "loop/eventloop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include "loop/fdwatch.h"
#include "loop/timerevent.h"
#include "testing/test_hooks.h"

namespace sim {

// The loop holds no callback of its own: it points at the registered events,
// which take themselves off (or move their entry) before they go.
struct EventLoop::State {
    std::uint64_t nextKey = 1;
    // Ordered by (due, key), so timers due at the same moment fire in the order they were scheduled.
    std::map<std::pair<Clock::time_point, std::uint64_t>, TimerEvent*> timers;
    std::map<std::uint64_t, FdWatch*> watches;
    std::vector<std::function<void()>> posted;
    std::function<bool()> idle;
    std::uint64_t childExits = 0;
};

EventLoop& EventLoop::instance() {
    // Never destroyed: objects of the plug-in and the host's registries may cancel their events after main.
    static EventLoop* const loop = new EventLoop;
    return *loop;
}

EventLoop::EventLoop() : state_(std::make_unique<State>()) {}

EventLoop::~EventLoop() {
    reset();
}

std::uint64_t EventLoop::addTimer(Clock::time_point due, TimerEvent* event) {
    const std::uint64_t key = state_->nextKey++;
    state_->timers.emplace(std::make_pair(due, key), event);
    return key;
}

void EventLoop::removeTimer(Clock::time_point due, std::uint64_t key) {
    state_->timers.erase(std::make_pair(due, key));
}

void EventLoop::moveTimer(Clock::time_point due, std::uint64_t key, TimerEvent* to) {
    auto it = state_->timers.find(std::make_pair(due, key));
    if (it != state_->timers.end()) it->second = to;
}

std::uint64_t EventLoop::addWatch(FdWatch* watch) {
    const std::uint64_t key = state_->nextKey++;
    state_->watches.emplace(key, watch);
    return key;
}

void EventLoop::removeWatch(std::uint64_t key) {
    state_->watches.erase(key);
}

void EventLoop::moveWatch(std::uint64_t key, FdWatch* to) {
    auto it = state_->watches.find(key);
    if (it != state_->watches.end()) it->second = to;
}

void EventLoop::post(std::function<void()> fn) {
    state_->posted.push_back(std::move(fn));
}

void EventLoop::setIdleHandler(std::function<bool()> fn) {
    state_->idle = std::move(fn);
}

// The events stay with their owners, idle.
void EventLoop::reset() {
    for (auto& [key, timer] : state_->timers) timer->key_ = 0;
    for (auto& [key, watch] : state_->watches) watch->key_ = 0;
    state_->timers.clear();
    state_->watches.clear();
    state_->posted.clear();
    state_->idle = nullptr;
}

void EventLoop::notifyChildExit() {
    ++state_->childExits;
}

std::uint64_t EventLoop::childExitCount() const {
    return state_->childExits;
}

bool EventLoop::runOnce(std::chrono::milliseconds maxWait) {
    State& st = *state_;
    bool handled = false;

    // Posted calls: take the batch first, so calls posted meanwhile wait a turn.
    if (!st.posted.empty()) {
        std::vector<std::function<void()>> batch;
        batch.swap(st.posted);
        for (auto& fn : batch) fn();
        handled = true;
    }

    // Due timers, one at a time: a callback may schedule or cancel others, or
    // destroy its own timer (so it runs from a copy).
    for (;;) {
        if (st.timers.empty()) break;
        auto it = st.timers.begin();
        if (it->first.first > Clock::now()) break;
        TimerEvent* timer = it->second;
        st.timers.erase(it);
        timer->key_ = 0;
        const TimerEvent::Callback callback = timer->callback_;
        if (callback) callback();
        handled = true;
    }

    // Descriptors, waiting at most until the next timer is due (not at all when
    // something was handled: the caller may have a condition to check).
    auto wait = handled ? std::chrono::milliseconds(0) : maxWait;
    if (!st.posted.empty()) wait = std::chrono::milliseconds(0);
    if (!st.timers.empty()) {
        auto untilTimer = std::chrono::duration_cast<std::chrono::milliseconds>(
            st.timers.begin()->first.first - Clock::now() + std::chrono::microseconds(999));
        wait = std::max(std::chrono::milliseconds(0), std::min(wait, untilTimer));
    }
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> keys;
    fds.reserve(st.watches.size());
    keys.reserve(st.watches.size());
    for (const auto& [key, watch] : st.watches) {
        fds.push_back(pollfd{watch->fd_, watch->events_, 0});
        keys.push_back(key);
    }
    int n = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    if (n < 0 && errno != EINTR) n = 0;
    for (size_t i = 0; n > 0 && i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        // The watch may have been cancelled by an earlier callback of this round.
        auto it = st.watches.find(keys[i]);
        if (it == st.watches.end()) continue;
        const FdWatch::Callback callback = it->second->callback_;  // it may destroy its watch
        if (callback) callback(fds[i].revents);
        handled = true;
    }
    return handled;
}

// The longest the idle handler waits while the loop is busy without a pause.
// A child that floods its output keeps its pipe readable for good on a
// single CPU (the box's): it fills the pipe again before we poll, and the
// key script would never get its turn.
constexpr auto kLongestBusySpell = std::chrono::milliseconds(100);

// The busy spell counts from the start of the first turn that handled
// something after the idle handler's turn: neither the idle handler's own
// time (a step that takes long) nor time spent waiting in poll is work, and
// a step counted early would catch the work its step before it started half
// way.
void EventLoop::runUntil(const std::function<bool()>& done) {
    // When the busy spell began; no std::optional, as GCC 12 for i386 takes
    // its engaged value for one that may be uninitialised (-Werror).
    bool busy = false;
    Clock::time_point busySince{};
    while (!done()) {
        const auto turnStart = Clock::now();
        const bool handled = runOnce(std::chrono::milliseconds(0));
        if (handled) {
            if (!busy) {
                busySince = turnStart;
                busy = true;
            }
            if (Clock::now() - busySince < kLongestBusySpell) continue;
        }
        // Nothing was ready, or nothing but work for too long: the idle
        // handler (the key script) gets a turn.
        busy = false;
        if (state_->idle) {
            std::function<bool()> idle = state_->idle;
            if (idle()) continue;
        }
        if (handled || done()) continue;
        // What this wait brings is work from the moment it came.
        if (runOnce(std::chrono::milliseconds(100))) {
            busySince = Clock::now();
            busy = true;
        }
    }
}

std::size_t pendingTimerCount() {
    return EventLoop::instance().state_->timers.size();
}

}  // namespace sim
