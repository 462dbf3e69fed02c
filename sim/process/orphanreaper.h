#pragma once
// Children whose container was deleted while they ran. The GUI thread never
// waits for them: the reaper ends them from the event loop and reaps them, so
// that no zombie is left behind. Must be used from the thread that runs the
// EventLoop.
#include <sys/types.h>

#include <cstddef>

#include "process/uniquefd.h"

namespace sim {

// Sends SIGTERM to the child's process group now, SIGKILL after a grace
// period if it has not ended, and reaps it once it has.
void adoptOrphan(pid_t pid, UniqueFd pidfd);

// Children adopted and not yet reaped.
std::size_t orphanCount();

// Kills and reaps every adopted child at once, blocking (test teardown).
void reapOrphansNow();

// Sends `sig` to the child's process group, or to the child alone when it has
// left its group. Only for a child not yet reaped, so its pid is still ours.
void signalChildGroup(pid_t pid, int sig);

}  // namespace sim
