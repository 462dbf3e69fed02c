#include "process/boundspawn.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "posix/pipepair.h"
#include "posix/uniquefd.h"
#include "process/emulator.h"
#include "process/ownpid.h"

extern char** environ;

#ifndef SYS_close_range
#define SYS_close_range 436  // the same number on every machine
#endif
#ifndef CLONE_PIDFD
#define CLONE_PIDFD 0x00001000
#endif

// The child shares our memory until it execs: no sanitizer bookkeeping may run
// there, only the raw system calls below.
#define CHILD_CODE __attribute__((no_sanitize("address", "undefined")))

namespace sim {
namespace {

constexpr int kSignals = 64;               // 1 .. 64, the kernel's _NSIG - 1
constexpr unsigned long kSigsetBytes = 8;  // the kernel's sigset: 64 bits
constexpr size_t kStackBytes = 32 * 1024;

// The kernel's sigaction for rt_sigaction: all zero is SIG_DFL, a handler of
// 1 is SIG_IGN; the handler comes first on every machine built for here.
struct KernelSigaction {
    unsigned long handler;
    unsigned long flags;
    unsigned long restorer;
    unsigned long mask[2];
};

struct RawFdStep {
    int target;
    int source;
    const char* path;
    int flags;
    bool blocking;
};

// What the child leaves in our memory while it shares it: that it ran, and
// the errno of a failure. The parent resumes only once the child has exec'd or
// ended, so both are final then.
struct SharedReport {
    bool ran = false;
    int error = 0;
};

// Everything the child reads, prepared by the parent: plain pointers only.
struct ChildArgs {
    char* const* argv;
    char* const* envp;
    const char* const* programs;  // the files to exec, in turn (PATH search)
    size_t programCount;
    const RawFdStep* fds;
    size_t fdCount;
    bool closeOthers;
    bool newSession;
    const sigset_t* mask;
    const int* ignored;
    size_t ignoredCount;
    struct RawLimit {
        int resource;
        std::uint64_t value[2];  // struct rlimit64: soft, hard
    };
    const RawLimit* limits;
    size_t limitCount;
    pid_t parent;
    SharedReport* report;
    int errorFd;  // -1, or a close-on-exec pipe: an exec that works closes it
};

[[noreturn]] CHILD_CODE void childFails(const ChildArgs& a, int error) {
    a.report->error = error;
    if (a.errorFd >= 0) syscall(SYS_write, a.errorFd, &error, sizeof error);
    syscall(SYS_exit_group, 127);
    __builtin_unreachable();
}

CHILD_CODE bool isIgnored(const ChildArgs& a, int sig) {
    for (size_t i = 0; i < a.ignoredCount; ++i)
        if (a.ignored[i] == sig) return true;
    return false;
}

CHILD_CODE void closeFrom(const ChildArgs& a, int first) {
    // The error pipe's end is always above the standard descriptors (errorPipe).
    if (a.errorFd < first) {
        if (syscall(SYS_close_range, first, ~0U, 0) == 0) return;
    } else {
        const unsigned keep = static_cast<unsigned>(a.errorFd);
        const bool below =
            keep == static_cast<unsigned>(first) || syscall(SYS_close_range, first, keep - 1, 0) == 0;
        if (below && syscall(SYS_close_range, keep + 1, ~0U, 0) == 0) return;
    }
    for (int fd = first; fd < 65536; ++fd)  // a kernel without close_range
        if (fd != a.errorFd) syscall(SYS_close, fd);
}

CHILD_CODE int childMain(void* p) {
    const ChildArgs& a = *static_cast<const ChildArgs*>(p);
    a.report->ran = true;
    // Every signal arrives blocked (the parent blocked them all for the clone):
    // no handler of the parent's can run here before its disposition is reset.
    for (int sig = 1; sig <= kSignals; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP) continue;
        KernelSigaction sa = {};
        if (isIgnored(a, sig)) sa.handler = 1;
        syscall(SYS_rt_sigaction, sig, &sa, nullptr, kSigsetBytes);
    }
    if (a.newSession ? syscall(SYS_setsid) < 0 : syscall(SYS_setpgid, 0, 0) != 0) childFails(a, errno);

    // The parent may have died before the request: then it is too late for
    // the signal, and the child is already someone else's. A kernel or
    // emulator that refuses the request still gets the child started.
    syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (syscall(SYS_getppid) != a.parent) syscall(SYS_exit_group, 127);

    for (size_t i = 0; i < a.limitCount; ++i)
        if (syscall(SYS_prlimit64, 0, a.limits[i].resource, a.limits[i].value, nullptr) != 0)
            childFails(a, errno);
    for (size_t i = 0; i < a.fdCount; ++i) {
        const RawFdStep& s = a.fds[i];
        if (s.blocking && syscall(SYS_fcntl, s.source, F_SETFL, 0) != 0) childFails(a, errno);
        if (s.source == s.target) {
            if (syscall(SYS_fcntl, s.target, F_SETFD, 0) != 0) childFails(a, errno);
            continue;
        }
        const long fd = s.source >= 0 ? s.source : syscall(SYS_openat, AT_FDCWD, s.path, s.flags, 0644);
        if (fd < 0) childFails(a, errno);
        if (fd == s.target) continue;  // opened onto a free target itself
        if (syscall(SYS_dup3, fd, s.target, 0) < 0) childFails(a, errno);
        if (s.source < 0) syscall(SYS_close, fd);
    }
    if (a.closeOthers) closeFrom(a, 3);
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, a.mask, nullptr, kSigsetBytes);

    int error = ENOENT;
    for (size_t i = 0; i < a.programCount; ++i) {
        syscall(SYS_execve, a.programs[i], a.argv, a.envp);
        // As execvp: a file found but not runnable is the answer unless a
        // later one runs; a missing one is passed over.
        if (errno == EACCES || error != EACCES) error = errno;
        if (errno != ENOENT && errno != ENOTDIR && errno != EACCES) break;
    }
    childFails(a, error);
}

// What execvp would try for `name`: itself when it holds a slash, else each
// PATH folder's file of that name.
std::vector<std::string> programsFor(const std::string& name) {
    if (name.find('/') != std::string::npos) return {name};
    std::vector<std::string> out;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/bin:/usr/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        out.push_back((dir.empty() ? "." : dir) + "/" + name);
    return out;
}

std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// Every signal blocked, glibc's own included, while the child shares our
// memory; the earlier mask back when the object goes.
class AllSignalsBlocked {
public:
    AllSignalsBlocked() {
        std::uint64_t all = ~std::uint64_t{0};
        syscall(SYS_rt_sigprocmask, SIG_SETMASK, &all, &saved_, kSigsetBytes);
    }
    ~AllSignalsBlocked() { syscall(SYS_rt_sigprocmask, SIG_SETMASK, &saved_, nullptr, kSigsetBytes); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

private:
    std::uint64_t saved_ = 0;
};

// Whether the child's writes reach our memory: a clone with CLONE_VM. An
// emulator or a tool that runs the clone as a fork (qemu-user, valgrind) gives
// the child a copy, and only a pipe can carry its failure back. Unknown until
// the first spawn shows it; a spawn that cannot count on the memory makes
// the pipe.
enum Sharing { unknownSharing, memoryShared, memoryCopied };
std::atomic<int> childSharesMemory{unknownSharing};

// Whether the kernel takes CLONE_PIDFD; a kernel older than the flag ignores
// it, and then no pidfd comes back. The emulated builds never ask: qemu-user
// runs the clone as a fork and would have to make the pidfd itself.
std::atomic<bool> pidfdRefused{childrenEmulated()};

// A close-on-exec pipe the child reports a failure on; the writing end above
// the standard descriptors, so that the child's own steps cannot overwrite it.
int errorPipe(PipePair& pipe) {
    if (!pipe) return pipe.error;
    if (pipe.writeEnd.get() <= 2) {
        const int moved = ::fcntl(pipe.writeEnd.get(), F_DUPFD_CLOEXEC, 3);
        if (moved < 0) return errno;
        pipe.writeEnd = UniqueFd(moved);
    }
    return 0;
}

// The child's report: 0 once it has exec'd (the pipe closed unwritten).
int childReport(UniqueFd& readEnd) {
    int error = 0;
    ssize_t n;
    while ((n = ::read(readEnd.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// The plan in the plain form the child reads: ChildArgs points into it, so
// it lives until the child has exec'd.
struct RawPlan {
    explicit RawPlan(const ChildPlan& plan);

    std::vector<std::string> programs;
    std::vector<const char*> programPtrs;
    std::vector<char*> argv;
    std::vector<char*> envp;  // empty: ours
    std::vector<RawFdStep> fds;
    std::vector<ChildArgs::RawLimit> limits;
};

// The soft limit asked for, held to our hard limit, which the child keeps.
ChildArgs::RawLimit rawLimit(const ChildPlan::Limit& l) {
    rlimit now{};
    ::getrlimit(l.resource, &now);
    const std::uint64_t hard = now.rlim_max == RLIM_INFINITY ? ~std::uint64_t{0} : now.rlim_max;
    return {l.resource, {std::min(static_cast<std::uint64_t>(l.soft), hard), hard}};
}

RawPlan::RawPlan(const ChildPlan& plan)
    : programs(programsFor(plan.argv[0])),
      argv(pointers(plan.argv)),
      envp(plan.env.empty() ? std::vector<char*>{} : pointers(plan.env)) {
    for (const std::string& s : programs) programPtrs.push_back(s.c_str());
    for (const ChildPlan::FdStep& s : plan.fds)
        fds.push_back({s.target, s.source, s.path.c_str(), s.flags, s.blocking && s.source >= 0});
    for (const ChildPlan::Limit& l : plan.limits) limits.push_back(rawLimit(l));
}

ChildArgs childArgs(const ChildPlan& plan, const RawPlan& raw, SharedReport* report, int errorFd) {
    ChildArgs args{};
    args.argv = raw.argv.data();
    args.envp = plan.env.empty() ? environ : raw.envp.data();
    args.programs = raw.programPtrs.data();
    args.programCount = raw.programPtrs.size();
    args.fds = raw.fds.data();
    args.fdCount = raw.fds.size();
    args.closeOthers = plan.closeOtherFds;
    args.newSession = plan.newSession;
    args.mask = &plan.mask;
    args.ignored = plan.ignored.data();
    args.ignoredCount = plan.ignored.size();
    args.limits = raw.limits.data();
    args.limitCount = raw.limits.size();
    args.parent = ownPid();
    args.report = report;
    args.errorFd = errorFd;
    return args;
}

// Clones the child and returns once it has exec'd or ended: 0 with its pid in
// `child`, or the clone's errno.
int cloneChild(ChildArgs& args, int* pidfd, pid_t& child) {
    // The child runs on this, in our frame: we wait in the clone meanwhile.
    alignas(16) char stack[kStackBytes];
    const AllSignalsBlocked blocked;
    int flags = CLONE_VM | CLONE_VFORK | SIGCHLD;
    if (pidfd && !pidfdRefused.load()) flags |= CLONE_PIDFD;
    child = ::clone(childMain, stack + sizeof stack, flags, &args, pidfd);
    if (child < 0 && errno == EINVAL && (flags & CLONE_PIDFD)) {
        pidfdRefused.store(true);
        child = ::clone(childMain, stack + sizeof stack, flags & ~CLONE_PIDFD, &args, pidfd);
    }
    return child < 0 ? errno : 0;
}

// The child's failure, or 0 once it has exec'd. A child that never ran (killed
// at once) left neither report: its end is seen as any other.
int childError(const SharedReport& shared, std::optional<PipePair>& reportPipe) {
    if (shared.ran) return shared.error;
    return reportPipe ? childReport(reportPipe->readEnd) : 0;
}

// A child whose start failed has ended: reaped here, its pidfd closed.
void reapFailedChild(pid_t child, int* pidfd) {
    if (pidfd && *pidfd >= 0) {
        ::close(*pidfd);
        *pidfd = -1;
    }
    int status;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

int spawnBoundChild(const ChildPlan& plan, pid_t& pid, int* pidfd) {
    if (pidfd) *pidfd = -1;
    if (plan.argv.empty() || plan.argv[0].empty()) return ENOENT;
    const RawPlan raw(plan);

    std::optional<PipePair> reportPipe;
    if (childSharesMemory.load() != memoryShared) {
        reportPipe.emplace();
        if (int rc = errorPipe(*reportPipe)) return rc;
    }
    SharedReport shared;
    ChildArgs args = childArgs(plan, raw, &shared, reportPipe ? reportPipe->writeEnd.get() : -1);

    pid_t child;
    if (int rc = cloneChild(args, pidfd, child)) return rc;
    int expected = unknownSharing;
    childSharesMemory.compare_exchange_strong(expected, shared.ran ? memoryShared : memoryCopied);
    if (reportPipe) reportPipe->writeEnd.close();
    if (const int error = childError(shared, reportPipe)) {
        reapFailedChild(child, pidfd);
        return error;
    }
    pid = child;
    return 0;
}

SpawnReportPath spawnReportPath() {
    switch (childSharesMemory.load()) {
        case memoryShared:
            return SpawnReportPath::sharedMemory;
        case memoryCopied:
            return SpawnReportPath::pipe;
        default:
            return SpawnReportPath::unknown;
    }
}

}  // namespace sim
