#include "children.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "childrun.h"
#include "posix/dirstream.h"
#include "process/groupguardian.h"
#include "temproot.h"

namespace testing_support {
namespace {

struct ProcStat {
    char state = 0;  // 'Z' a zombie, 'X' dead
    pid_t parent = 0;
    pid_t group = 0;
};

// The fields of /proc/PID/stat the tests look at; false when it is gone.
bool readStat(pid_t pid, ProcStat* st) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');  // the name may hold blanks and parentheses
    if (paren == std::string::npos) return false;
    int parent = 0, group = 0;
    // For "12 (a) b) S 1 12" the last parenthesis is the one after "b", so the scan starts at " S
    // 1 12" and gives state S, parent 1 and group 12.
    if (std::sscanf(stat.c_str() + paren + 1, " %c %d %d", &st->state, &parent, &group) != 3) return false;
    st->parent = parent;
    st->group = group;
    return true;
}

// A /proc that cannot be listed, or that is another PID namespace's (a
// command in a namespace of its own that kept its parent's /proc), would show
// no process of ours at all, and every check that nothing is left would pass.
sim::DirStream procOfThisNamespace() {
    sim::DirStream proc("/proc");
    char self[32] = {};
    const ssize_t n = ::readlink("/proc/self", self, sizeof self - 1);
    if (!proc || n <= 0 || std::string(self, static_cast<size_t>(n)) != std::to_string(::getpid()))
        throw std::runtime_error(
            "/proc is not this process's: /proc/self names " +
            (n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("nothing")) +
            ", this process is " + std::to_string(::getpid()));
    return proc;
}

// Calls f(pid, stat) for every process there is.
template <typename F>
void eachProcess(F f) {
    sim::DirStream proc = procOfThisNamespace();
    while (const dirent* e = proc.next()) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        ProcStat st;
        if (pid > 0 && *end == '\0' && readStat(static_cast<pid_t>(pid), &st)) f(static_cast<pid_t>(pid), st);
    }
}

// Collects by pid and without blocking. This uses up the exit status: a ChildRun that has not yet
// reaped the same child could no longer get it, and its waitFor() would run to its limit.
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

std::vector<ChildInfo> childrenOf(pid_t parent) {
    std::vector<ChildInfo> out;
    eachProcess([&](pid_t pid, const ProcStat& st) {
        if (st.parent != parent) return;
        ChildInfo c;
        c.pid = pid;
        c.zombie = st.state == 'Z';
        std::string cmdline = readFile("/proc/" + std::to_string(pid) + "/cmdline");
        // The kernel ends each argument with a NUL, so "sleep\0" "5\0" reads "sleep 5 ", with a
        // blank at the end. A zombie's command line is empty.
        for (char& ch : cmdline)
            if (ch == '\0') ch = ' ';
        c.command = cmdline;
        out.push_back(c);
    });
    return out;
}

// The program's guardian of its children's groups is its child too (the
// program is the subreaper of what it starts); it lives as long as the program.
std::vector<ChildInfo> childrenOfThisProcess() {
    std::vector<ChildInfo> out = childrenOf(::getpid());
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const ChildInfo& c) { return c.pid == sim::guardianPid(); }),
              out.end());
    return out;
}

std::vector<pid_t> runningGroupMembers(pid_t pgid) {
    std::vector<pid_t> members;
    eachProcess([&](pid_t pid, const ProcStat& st) {
        if (st.group == pgid && st.state != 'Z' && st.state != 'X') members.push_back(pid);
    });
    return members;
}

void killGroup(pid_t pgid) {
    // A group of 0 would make kill() signal the caller's own group, the test program included.
    if (pgid > 0) ::kill(-pgid, SIGKILL);
}

std::vector<ChildInfo> endChildren(double graceSeconds) {
    const double deadline = monotonicSeconds() + graceSeconds;
    std::vector<ChildInfo> live;
    // Looks at least once, even with no grace time, so children that have already ended are reaped
    // and not reported. `live` keeps the last look, and is what gets killed and returned below.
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
        // SIGKILL cannot be caught or ignored, so this wait may block; only an interruption by a
        // signal repeats it.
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

std::vector<pid_t> processesMarked(const std::string& entry) {
    std::vector<pid_t> out;
    eachProcess([&](pid_t pid, const ProcStat& st) {
        if (st.state == 'Z' || st.state == 'X') return;
        // NUL-separated entries; a zombie's, or a stranger's, reads empty.
        const std::string env = readFile("/proc/" + std::to_string(pid) + "/environ");
        for (size_t at = 0; at < env.size(); at = env.find('\0', at) + 1) {
            // The comparison takes in the closing NUL and starts only at the beginning of an
            // entry, so "A=1" matches neither "A=12" nor "BA=1".
            if (env.compare(at, entry.size() + 1, entry.c_str(), entry.size() + 1) == 0) {
                out.push_back(pid);
                return;
            }
            // Without this, find() would give npos for a last entry that has no NUL, npos + 1
            // would be 0, and the search would start over for ever.
            if (env.find('\0', at) == std::string::npos) break;
        }
    });
    return out;
}

bool processGone(pid_t pid) {
    // Signal 0 only checks that the pid exists. A zombie still does, and a refusal for lack of
    // permission also means there is a process, so ESRCH alone counts.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool processEnded(pid_t pid) {
    ProcStat st;
    // `st` is filled only when readStat() succeeds, so that test has to come first.
    return !readStat(pid, &st) || st.state == 'Z' || st.state == 'X';
}

std::vector<std::string> openDescriptors(pid_t pid) {
    std::vector<std::string> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    sim::DirStream d(dir.c_str());
    // None would compare equal to none: a list that cannot be read is no list.
    if (!d) throw std::runtime_error("cannot list " + dir + ": " + std::strerror(errno));
    while (const dirent* e = d.next()) {
        if (e->d_name[0] == '.') continue;
        char target[4096];
        const ssize_t n = ::readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
        target[n < 0 ? 0 : n] = '\0';
        out.push_back(std::string(e->d_name) + " " + target);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> openDescriptorsButStderrCopies(pid_t pid) {
    const std::vector<std::string> all = openDescriptors(pid);
    std::string stderrTarget;
    for (const std::string& d : all)
        if (d.compare(0, 2, "2 ") == 0) stderrTarget = d.substr(2);
    std::vector<std::string> out;
    for (const std::string& d : all) {
        const size_t blank = d.find(' ');
        // Copies are told by their target alone: with "2 pipe:[9]", "7 pipe:[9]" is dropped. So
        // are descriptors 0 and 1 if they lead to the same place, as when all three are /dev/null.
        // Without a descriptor 2 nothing is dropped.
        if (d.compare(0, 2, "2 ") != 0 && !stderrTarget.empty() && d.substr(blank + 1) == stderrTarget)
            continue;
        out.push_back(d);
    }
    return out;
}

long residentKb(pid_t pid) {
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    throw std::runtime_error("no VmRSS in /proc/" + std::to_string(pid) + "/status");
}

}  // namespace testing_support
