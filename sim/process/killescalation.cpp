#include "process/killescalation.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "process/uniquefd.h"

namespace sim {
namespace {

// Never destroyed: escalations in objects that outlive the statics may still leave it.
std::set<KillEscalation*>& trackedGroups() {
    static auto* all = new std::set<KillEscalation*>;
    return *all;
}

// Owns a directory stream.
class DirStream {
public:
    explicit DirStream(const char* path) : dir_(::opendir(path)) {}
    ~DirStream() {
        if (dir_) ::closedir(dir_);
    }
    DirStream(const DirStream&) = delete;
    DirStream& operator=(const DirStream&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

// The state and process group of process `name` (a /proc entry), from its stat line.
bool readStat(const char* name, char& state, pid_t& pgrp) {
    const std::string path = std::string("/proc/") + name + "/stat";
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return false;
    char buf[512];
    const ssize_t n = ::read(fd.get(), buf, sizeof buf - 1);
    if (n <= 0) return false;
    buf[n] = '\0';
    // "pid (comm) state ppid pgrp ...": comm may hold anything, so from the last ')'.
    const char* close = std::strrchr(buf, ')');
    int ppid, group;
    if (!close || std::sscanf(close + 1, " %c %d %d", &state, &ppid, &group) != 3) return false;
    pgrp = group;
    return true;
}

// True while a process of group `pgid` runs: a zombie (a reaped-to-be leader, a
// killed member its new parent has not reaped yet) counts as gone. Without
// /proc, whatever kill() still reaches counts.
bool groupHasLiveMembers(pid_t pgid) {
    if (pgid <= 0) return false;
    DirStream proc("/proc");
    if (!proc.get()) return ::kill(-pgid, 0) == 0;
    while (const dirent* e = ::readdir(proc.get())) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        char state;
        pid_t pgrp;
        if (readStat(e->d_name, state, pgrp) && pgrp == pgid && state != 'Z' && state != 'X') return true;
    }
    return false;
}

// Blocks until `left()` is false or `deadline` has passed.
template <typename Pred>
void waitUntil(EventLoop::Clock::time_point deadline, Pred left) {
    while (left() && EventLoop::Clock::now() < deadline) {
        const timespec step{0, 5 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
}

}  // namespace

KillEscalation::KillEscalation(EventLoop& loop, std::function<void()> onKilled)
    : timer_(loop, [this] { onGrace(); }), onKilled_(std::move(onKilled)) {}

KillEscalation::~KillEscalation() {
    trackedGroups().erase(this);
}

void KillEscalation::track(pid_t leader) {
    stopTracking();
    if (leader <= 0) return;
    leader_ = leader;
    leaderAlive_ = true;
    killed_ = false;
    trackedGroups().insert(this);
}

void KillEscalation::stopTracking() {
    timer_.cancel();
    trackedGroups().erase(this);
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
    if (other.timer_.isPending()) timer_.scheduleAt(other.timer_.due());
    other.stopTracking();
}

void KillEscalation::onGrace() {
    send(SIGKILL);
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
}

}  // namespace sim
