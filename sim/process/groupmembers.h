#pragma once
// What is left of a process group, as /proc tells it.
#include <sys/types.h>

namespace sim {

// True while a process of group `pgid` runs: a zombie (a leader not yet
// reaped, a killed member its new parent has not reaped yet) counts as gone.
// Without /proc, whatever kill() still reaches counts.
bool groupHasLiveMembers(pid_t pgid);

}  // namespace sim
