#pragma once
// Ending a child's process group the way the host's kill does: SIGTERM to
// every member now, SIGKILL to whatever is left after a grace period.
//
// A KillEscalation tracks one group from the spawn of its leader (a child of
// ours) until nothing of it can be left: the leader has been reaped and the
// group had no member left, or got SIGKILL. While it tracks a group,
// endAllChildGroups() reaches it. Must be used from the thread that runs the
// EventLoop.
#include <sys/types.h>

#include <chrono>
#include <functional>

#include "loop/timerevent.h"

namespace sim {

// How long a group asked to end with SIGTERM has before it gets SIGKILL.
constexpr std::chrono::milliseconds kKillGrace(500);

class KillEscalation {
public:
    // `onKilled` runs after SIGKILL has been sent; it may destroy the escalation.
    explicit KillEscalation(EventLoop& loop, std::function<void()> onKilled = nullptr);
    ~KillEscalation();
    KillEscalation(const KillEscalation&) = delete;
    KillEscalation& operator=(const KillEscalation&) = delete;

    // Tracks the group that `leader`, a child just spawned, leads.
    void track(pid_t leader);
    // SIGTERM to the group (and to the leader, should it have left it) now,
    // SIGKILL after the grace period. Again while that is pending: SIGTERM only.
    void start();
    // SIGKILL to the group now; no escalation stays pending.
    void killNow();
    // The leader has been reaped: whatever is left of its group is ended as by
    // start(); with nothing left, tracking ends.
    void leaderReaped();
    // Carries on `other`'s group and pending SIGKILL, due when it was due there;
    // `other` tracks nothing afterwards.
    void takeOver(KillEscalation& other);

    bool tracking() const { return leader_ > 0; }
    bool leaderAlive() const { return tracking() && leaderAlive_; }
    // SIGKILL is still to come.
    bool isPending() const { return timer_.isPending(); }
    pid_t leader() const { return leader_; }

private:
    // Sends `sig` to what is left of the group; false when nothing was reached.
    bool send(int sig);
    void onGrace();
    void stopTracking();

    TimerEvent timer_;
    std::function<void()> onKilled_;
    pid_t leader_ = -1;  // the group's id, which the leader's pid is
    bool leaderAlive_ = false;
    bool killed_ = false;

    friend void endAllChildGroups();
};

// Ends every group a KillEscalation tracks, at once and blocking: SIGTERM, up
// to the grace period for them to go, then SIGKILL, and reaps the leaders; it
// also waits for the members of groups sent SIGKILL earlier to be gone. For
// the host's own end (every way out of boxsim) and nothing else: containers
// that still exist find their child already reaped. The groups' guardian is
// stopped last.
void endAllChildGroups();

}  // namespace sim
