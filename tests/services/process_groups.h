#pragma once
// What /proc says about a process group, for tests that must not trust the
// host's own bookkeeping.
#include <dirent.h>
#include <signal.h>
#include <sys/types.h>

#include <fstream>
#include <string>
#include <vector>

namespace child_tests {

// The processes of group `pgid` that still run: zombies do not count (a
// killed grandchild may wait a moment for its new parent to reap it).
inline std::vector<pid_t> runningMembers(pid_t pgid) {
    std::vector<pid_t> members;
    DIR* proc = ::opendir("/proc");
    if (!proc) return members;
    while (const dirent* e = ::readdir(proc)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t paren = line.rfind(')');
        if (paren == std::string::npos) continue;
        char state = 0;
        int ppid = 0, group = 0;
        if (std::sscanf(line.c_str() + paren + 1, " %c %d %d", &state, &ppid, &group) != 3) continue;
        if (group == pgid && state != 'Z' && state != 'X') members.push_back(std::stoi(e->d_name));
    }
    ::closedir(proc);
    return members;
}

// Ends whatever is left of group `pgid`, so that a failed test leaves nothing behind.
inline void killGroup(pid_t pgid) {
    if (pgid > 0) ::kill(-pgid, SIGKILL);
}

}  // namespace child_tests
