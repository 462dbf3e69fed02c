#pragma once
// Processes as /proc tells of them, for tests that must not trust the host's
// own bookkeeping: what a test left running, a process's children, a group,
// the descriptors a process holds and its resident size.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct ChildInfo {
    pid_t pid = 0;
    bool zombie = false;
    std::string command;  // its argument vector, blank separated
};

// Every process whose parent is `parent`, zombies included.
std::vector<ChildInfo> childrenOf(pid_t parent);
// Those of this program (orphans given back to it included).
std::vector<ChildInfo> childrenOfThisProcess();

// The processes of group `pgid` that still run: zombies do not count (a
// killed grandchild may wait a moment for its new parent to reap it).
std::vector<pid_t> runningGroupMembers(pid_t pgid);
// Ends whatever is left of group `pgid`, so that a failed test leaves nothing behind.
void killGroup(pid_t pgid);

// Reaps ended children and gives the live ones up to `graceSeconds` to end;
// kills and reaps those that remain (with their process groups) and returns them.
std::vector<ChildInfo> endChildren(double graceSeconds = 2.0);

// The live processes whose environment holds `entry` ("NAME=VALUE") exactly:
// what a run left, found by the marker the test gave it, whatever each is named.
std::vector<pid_t> processesMarked(const std::string& entry);

// True once `pid` is no process at all: reaped, not merely a zombie.
bool processGone(pid_t pid);
// True when `pid` is gone or a zombie.
bool processEnded(pid_t pid);

// The targets of the process's open descriptors, "FD TARGET" ("2 pipe:[123]",
// "0 /dev/null"...), sorted.
std::vector<std::string> openDescriptors(pid_t pid);
// The same, less the copies of its standard error beyond descriptor 2: a host
// may open one for itself at its first message and keep it for the whole run.
std::vector<std::string> openDescriptorsButStderrCopies(pid_t pid);
// VmRSS in kilobytes. Where /proc cannot tell, these throw std::runtime_error
// rather than answer "none".
long residentKb(pid_t pid);

}  // namespace testing_support
