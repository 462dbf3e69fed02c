#include "process/killescalation.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <vector>

#include "process/groupguardian.h"
#include "process/groupmembers.h"

namespace sim {
namespace {

// Never destroyed: escalations in objects that outlive the statics may still leave it.
std::set<KillEscalation*>& trackedGroups() {
    static auto* all = new std::set<KillEscalation*>;
    return *all;
}

// Blocks until `left()` is false or `deadline` has passed.
template <typename Pred>
void waitUntil(EventLoop::Clock::time_point deadline, Pred left) {
    while (left() && EventLoop::Clock::now() < deadline) {
        const timespec step{0, 5 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
}

// Groups sent SIGKILL and no longer tracked, whose members may still be on
// their way out (SIGKILL takes effect a moment after it is sent). Only the host's
// own end waits for them; entries whose groups are gone are dropped as others come.
std::vector<pid_t>& killedGroups() {
    static auto* all = new std::vector<pid_t>;
    return *all;
}

void noteKilled(pid_t pgid) {
    auto& all = killedGroups();
    std::vector<pid_t> left;
    for (pid_t g : all)
        if (groupHasLiveMembers(g)) left.push_back(g);
    left.push_back(pgid);
    all.swap(left);
}

}  // namespace

KillEscalation::KillEscalation(EventLoop& loop, std::function<void()> onKilled)
    : timer_(loop, [this] { onGrace(); }), onKilled_(std::move(onKilled)) {}

KillEscalation::~KillEscalation() {
    if (trackedGroups().erase(this) > 0) releaseGroup(leader_);
}

void KillEscalation::track(pid_t leader) {
    stopTracking();
    if (leader <= 0) return;
    leader_ = leader;
    leaderAlive_ = true;
    killed_ = false;
    trackedGroups().insert(this);
    guardGroup(leader_);
}

void KillEscalation::stopTracking() {
    timer_.cancel();
    if (trackedGroups().erase(this) > 0) releaseGroup(leader_);
    leader_ = -1;
    leaderAlive_ = false;
}

// Once the leader is reaped only the group is signalled: the members that are
// left keep its id from being handed to another process.
bool KillEscalation::send(int sig) {
    bool reached = ::kill(-leader_, sig) == 0;
    if (leaderAlive_ && ::getpgid(leader_) != leader_ && ::kill(leader_, sig) == 0) reached = true;
    return reached;
}

void KillEscalation::start() {
    if (!tracking() || killed_) return;
    if (!send(SIGTERM) && !leaderAlive_) {
        stopTracking();
        return;
    }
    if (!timer_.isPending()) timer_.schedule(kKillGrace);
}

void KillEscalation::killNow() {
    if (!tracking()) return;
    timer_.cancel();
    send(SIGKILL);
    noteKilled(leader_);
    killed_ = true;
    if (!leaderAlive_) stopTracking();
}

void KillEscalation::leaderReaped() {
    if (!tracking()) return;
    leaderAlive_ = false;
    if (killed_ || !send(SIGTERM)) {
        stopTracking();
        return;
    }
    if (!timer_.isPending()) timer_.schedule(kKillGrace);
}

void KillEscalation::takeOver(KillEscalation& other) {
    stopTracking();
    if (!other.tracking()) return;
    leader_ = other.leader_;
    leaderAlive_ = other.leaderAlive_;
    killed_ = other.killed_;
    trackedGroups().insert(this);
    guardGroup(leader_);
    if (other.timer_.isPending()) timer_.scheduleAt(other.timer_.due());
    other.stopTracking();
}

void KillEscalation::onGrace() {
    send(SIGKILL);
    noteKilled(leader_);
    killed_ = true;
    if (!leaderAlive_) stopTracking();
    // A copy: the callback may destroy this escalation.
    const std::function<void()> onKilled = onKilled_;
    if (onKilled) onKilled();
}

void endAllChildGroups() {
    const std::vector<KillEscalation*> groups(trackedGroups().begin(), trackedGroups().end());
    const auto anyLeft = [&groups] {
        for (KillEscalation* g : groups)
            if (groupHasLiveMembers(g->leader_)) return true;
        for (pid_t killed : killedGroups())
            if (groupHasLiveMembers(killed)) return true;
        return false;
    };
    for (KillEscalation* g : groups) {
        g->timer_.cancel();
        g->send(SIGTERM);
    }
    waitUntil(EventLoop::Clock::now() + kKillGrace, anyLeft);
    for (KillEscalation* g : groups)
        if (groupHasLiveMembers(g->leader_)) g->send(SIGKILL);
    // SIGKILL is sent at once but takes effect a moment later.
    waitUntil(EventLoop::Clock::now() + kKillGrace, anyLeft);
    for (KillEscalation* g : groups) {
        if (g->leaderAlive_) {
            int status;
            while (::waitpid(g->leader_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        g->stopTracking();
    }
    // Nothing is left for the guardian to end; it goes before we do.
    stopGroupGuardian();
}

}  // namespace sim
