#pragma once
// The test program's own processes, read from /proc: what a test left running.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct ChildInfo {
    pid_t pid = 0;
    bool zombie = false;
    std::string command;  // its argument vector, blank separated
};

// Every process whose parent is this program (orphans given back to it included).
std::vector<ChildInfo> childrenOfThisProcess();

// Reaps ended children and gives the live ones up to `graceSeconds` to end;
// kills and reaps those that remain (with their process groups) and returns them.
std::vector<ChildInfo> endChildren(double graceSeconds = 2.0);

// True once `pid` is no process at all: reaped, not merely a zombie.
bool processGone(pid_t pid);
// True when `pid` is gone or a zombie.
bool processEnded(pid_t pid);

}  // namespace testing_support
