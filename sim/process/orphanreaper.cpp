#include "process/orphanreaper.h"

#include <signal.h>

#include <map>
#include <memory>

#include "process/exitwatch.h"
#include "process/killgrace.h"

namespace sim {
namespace {

struct Orphan {
    std::unique_ptr<ExitWatch> exit;
    EventLoop::Id killTimer = 0;
};

// Never destroyed: children may still be adopted while statics go away.
std::map<pid_t, Orphan>& orphans() {
    static auto* all = new std::map<pid_t, Orphan>;
    return *all;
}

}  // namespace

void signalChildGroup(pid_t pid, int sig) {
    if (pid <= 0) return;
    if (::kill(-pid, sig) != 0) ::kill(pid, sig);
}

void adoptOrphan(pid_t pid, UniqueFd pidfd) {
    signalChildGroup(pid, SIGTERM);
    EventLoop& loop = EventLoop::instance();
    Orphan& orphan = orphans()[pid];
    orphan.killTimer = loop.addTimer(kKillGrace, [pid] {
        auto it = orphans().find(pid);
        if (it == orphans().end()) return;
        it->second.killTimer = 0;
        signalChildGroup(pid, SIGKILL);
    });
    orphan.exit = std::make_unique<ExitWatch>(pid, std::move(pidfd), [pid](int) {
        auto it = orphans().find(pid);
        if (it == orphans().end()) return;
        if (it->second.killTimer) EventLoop::instance().cancelTimer(it->second.killTimer);
        orphans().erase(it);
    });
}

std::size_t orphanCount() {
    return orphans().size();
}

void reapOrphansNow() {
    auto& all = orphans();
    for (auto& [pid, orphan] : all) {
        if (orphan.killTimer) EventLoop::instance().cancelTimer(orphan.killTimer);
        signalChildGroup(pid, SIGKILL);
        orphan.exit->reapBlocking();
    }
    all.clear();
}

}  // namespace sim
