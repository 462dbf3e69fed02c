#include "process/groupmembers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "posix/dirstream.h"
#include "posix/uniquefd.h"

namespace sim {
namespace {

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

}  // namespace

bool groupHasLiveMembers(pid_t pgid) {
    if (pgid <= 0) return false;
    DirStream proc("/proc");
    if (!proc) return ::kill(-pgid, 0) == 0;
    while (const dirent* e = proc.next()) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        char state;
        pid_t pgrp;
        if (readStat(e->d_name, state, pgrp) && pgrp == pgid && state != 'Z' && state != 'X') return true;
    }
    return false;
}

}  // namespace sim
