#pragma once
// The process groups of our children, ended however we end, SIGKILL included.
//
// A child's parent-death signal ends the child alone; what it started in its
// group would live on. So a guardian process ends the groups: it holds one end
// of a socket whose other end only we hold, and when it reads end of file (we
// are gone, by whatever way) it sends SIGKILL to every group listed and ends.
// The list lies in memory it shares with us, so a group that comes or goes is
// a store there: no call, and the guardian is not woken. Starting a group asks
// once, without waiting, whether the guardian is still there (a new one is
// started if not). It runs in a process group of its own, so that a kill of
// ours spares it, and it is not our child (it is init's, or the nearest
// subreaper's), so that it is never counted among our children.
//
// A fatal signal's handler (fatalsignals.h) reads the same list and ends the
// groups itself before the signal takes effect.
// guardGroup and releaseGroup must be called from one thread.
#include <sys/types.h>

namespace sim {

// Group `pgid` is one of ours from now on; counted, so a group handed from
// one owner to another may be guarded twice for a moment.
void guardGroup(pid_t pgid);
// One guard of group `pgid` is over; at none it is no longer ours.
void releaseGroup(pid_t pgid);
// SIGKILL to every group guarded now. Async-signal-safe.
void killGuardedGroups();

// Starts the guardian now rather than at the first group, so that it holds
// its descriptor from the start; false when it could not be started.
bool startGroupGuardian();

// Our orderly end: the guardian is told we are done and waited for, so that
// it is gone before we are (a tool that follows our children, valgrind's
// for one, sees it end). A later group starts a new one.
void stopGroupGuardian();

// The program's argument strings (processtitle.h), which the guardian, a fork
// with its own copy of them, writes its title over: "boxsim-guardian (ends
// the child process groups of PID when it goes)", cut to their length, and
// "boxsim-guardian" as its process name. Given by main before the guardian
// starts; without them the guardian has its process name alone.
void setGuardianTitleArea(int argc, char** argv);

// The guardian's pid (0 before it has started); for tests.
pid_t guardianPid();

}  // namespace sim
