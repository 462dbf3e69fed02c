#pragma once
// What a process really holds, read from /proc rather than from the code's
// own counters: its children (with their state), descriptors, resident size.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace fault {

struct ProcessInfo {
    pid_t pid = 0;
    char state = '?';  // 'Z' for a zombie
    std::string name;  // comm
};

// The processes whose parent is `parent`.
std::vector<ProcessInfo> childrenOf(pid_t parent);
// True while `pid` exists and is not a zombie.
bool isRunning(pid_t pid);
// The targets of the process's open descriptors ("pipe:[123]", "/dev/null"...), sorted.
std::vector<std::string> openDescriptors(pid_t pid);
// The same, less the copies of its standard error beyond descriptor 2: a host
// may open one for itself at its first message and keep it for the whole run.
std::vector<std::string> openDescriptorsButStderrCopies(pid_t pid);
// VmRSS in kilobytes, -1 when unknown.
long residentKb(pid_t pid);

// Polls `done` every few milliseconds for at most `limitSeconds`; returns done().
// The limits find hangs on a loaded machine; they time nothing.
bool eventually(const std::function<bool()>& done, double limitSeconds = 10);

}  // namespace fault
