#include "children.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "childrun.h"
#include "temproot.h"

namespace testing_support {
namespace {

// The state letter and parent of /proc/PID/stat; false when it is gone.
bool readStat(pid_t pid, char* state, pid_t* parent) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');  // the name may hold blanks and parentheses
    if (paren == std::string::npos || paren + 4 >= stat.size()) return false;
    *state = stat[paren + 2];
    *parent = static_cast<pid_t>(std::atol(stat.c_str() + paren + 4));
    return true;
}

void reapZombies(const std::vector<ChildInfo>& children) {
    for (const ChildInfo& c : children)
        if (c.zombie) ::waitpid(c.pid, nullptr, WNOHANG);
}

std::vector<ChildInfo> liveOnes(const std::vector<ChildInfo>& children) {
    std::vector<ChildInfo> live;
    for (const ChildInfo& c : children)
        if (!c.zombie) live.push_back(c);
    return live;
}

}  // namespace

std::vector<ChildInfo> childrenOfThisProcess() {
    std::vector<ChildInfo> out;
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc) return out;
    while (dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        char state = 0;
        pid_t parent = 0;
        if (!readStat(static_cast<pid_t>(pid), &state, &parent) || parent != self) continue;
        ChildInfo c;
        c.pid = static_cast<pid_t>(pid);
        c.zombie = state == 'Z';
        std::string cmdline = readFile("/proc/" + std::to_string(pid) + "/cmdline");
        for (char& ch : cmdline)
            if (ch == '\0') ch = ' ';
        c.command = cmdline;
        out.push_back(c);
    }
    ::closedir(proc);
    return out;
}

std::vector<ChildInfo> endChildren(double graceSeconds) {
    const double deadline = monotonicSeconds() + graceSeconds;
    std::vector<ChildInfo> live;
    for (;;) {
        const std::vector<ChildInfo> children = childrenOfThisProcess();
        reapZombies(children);
        live = liveOnes(children);
        if (live.empty() || !pauseUntil(deadline)) break;
    }
    for (const ChildInfo& c : live) {
        // Its group only when it leads one, never the test program's own.
        if (::getpgid(c.pid) == c.pid) ::kill(-c.pid, SIGKILL);
        ::kill(c.pid, SIGKILL);
        while (::waitpid(c.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // What the group kill ended comes back to this program: reap it too.
    const double reapDeadline = monotonicSeconds() + 1.0;
    for (std::vector<ChildInfo> rest = childrenOfThisProcess(); !rest.empty() && pauseUntil(reapDeadline);
         rest = childrenOfThisProcess())
        reapZombies(rest);
    return live;
}

bool processGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool processEnded(pid_t pid) {
    char state = 0;
    pid_t parent = 0;
    return !readStat(pid, &state, &parent) || state == 'Z';
}

}  // namespace testing_support
