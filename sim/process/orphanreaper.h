#pragma once
// Children whose container was deleted while they, or others of their process
// group, still ran. The GUI thread never waits for them: the reaper ends the
// group from the event loop and reaps the child, so that no zombie and no
// member of the group is left behind. Must be used from the thread that runs
// the EventLoop.
#include <cstddef>

#include "posix/uniquefd.h"
#include "process/killescalation.h"

namespace sim {

// Takes over `escalation`'s group: a leader still alive is sent SIGTERM now
// (SIGKILL stays due when it was due, or follows after the grace period) and
// reaped through `pidfd` (invalid: by polling) once it has ended; a group
// whose leader was reaped already gets the rest of its escalation.
void adoptOrphan(KillEscalation& escalation, UniqueFd pidfd);

// Groups adopted and not yet over.
std::size_t orphanCount();

// Kills every adopted group at once and reaps the children, blocking (test teardown).
void reapOrphansNow();

}  // namespace sim
