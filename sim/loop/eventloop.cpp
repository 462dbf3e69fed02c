#include "loop/eventloop.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

namespace sim {

struct EventLoop::State {
    struct Timer {
        Clock::time_point due;
        std::function<void()> fn;
    };
    struct Watch {
        int fd;
        short events;
        std::function<void(short)> fn;
    };
    Id nextId = 1;
    // Ordered by (due, id), so timers due at the same moment fire in the order they were added.
    std::map<std::pair<Clock::time_point, Id>, std::function<void()>> timers;
    std::map<Id, Clock::time_point> timerDue;
    std::map<Id, Watch> watches;
    std::vector<std::function<void()>> posted;
    std::function<bool()> idle;
    std::uint64_t childExits = 0;
};

EventLoop& EventLoop::instance() {
    static EventLoop loop;
    return loop;
}

EventLoop::EventLoop() : state_(new State) {}

EventLoop::Id EventLoop::addTimer(Clock::time_point due, std::function<void()> fn) {
    const Id id = state_->nextId++;
    state_->timers.emplace(std::make_pair(due, id), std::move(fn));
    state_->timerDue.emplace(id, due);
    return id;
}

void EventLoop::cancelTimer(Id id) {
    auto it = state_->timerDue.find(id);
    if (it == state_->timerDue.end()) return;
    state_->timers.erase(std::make_pair(it->second, id));
    state_->timerDue.erase(it);
}

EventLoop::Id EventLoop::watchFd(int fd, short events, std::function<void(short)> fn) {
    const Id id = state_->nextId++;
    state_->watches.emplace(id, State::Watch{fd, events, std::move(fn)});
    return id;
}

void EventLoop::unwatchFd(Id id) {
    state_->watches.erase(id);
}

void EventLoop::post(std::function<void()> fn) {
    state_->posted.push_back(std::move(fn));
}

void EventLoop::setIdleHandler(std::function<bool()> fn) {
    state_->idle = std::move(fn);
}

void EventLoop::reset() {
    state_->timers.clear();
    state_->timerDue.clear();
    state_->watches.clear();
    state_->posted.clear();
    state_->idle = nullptr;
}

std::size_t EventLoop::pendingTimers() const {
    return state_->timers.size();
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

    // Due timers, one at a time: a handler may add or cancel others.
    for (;;) {
        if (st.timers.empty()) break;
        auto it = st.timers.begin();
        if (it->first.first > Clock::now()) break;
        std::function<void()> fn = std::move(it->second);
        st.timerDue.erase(it->first.second);
        st.timers.erase(it);
        fn();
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
    std::vector<Id> ids;
    fds.reserve(st.watches.size());
    for (const auto& [id, w] : st.watches) {
        fds.push_back(pollfd{w.fd, w.events, 0});
        ids.push_back(id);
    }
    int n = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    if (n < 0 && errno != EINTR) n = 0;
    for (size_t i = 0; n > 0 && i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        // The watch may have been removed by an earlier handler of this round.
        auto it = st.watches.find(ids[i]);
        if (it == st.watches.end()) continue;
        std::function<void(short)> fn = it->second.fn;  // the handler may unwatch itself
        fn(fds[i].revents);
        handled = true;
    }
    return handled;
}

void EventLoop::runUntil(const std::function<bool()>& done) {
    while (!done()) {
        if (runOnce(std::chrono::milliseconds(0))) continue;
        // Nothing was ready: the idle handler (the key script) gets a turn.
        if (state_->idle) {
            std::function<bool()> idle = state_->idle;
            if (idle()) continue;
        }
        if (done()) break;
        runOnce(std::chrono::milliseconds(100));
    }
}

}  // namespace sim
