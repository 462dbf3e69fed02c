#include "process/childspawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "process/emulator.h"

extern char** environ;

namespace sim {
namespace {

// The C records posix_spawn takes, owned for the length of one spawn.
class SpawnActions {
public:
    SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
    bool ok_;
};

class SpawnAttributes {
public:
    SpawnAttributes() { ok_ = posix_spawnattr_init(&attr_) == 0; }
    ~SpawnAttributes() {
        if (ok_) posix_spawnattr_destroy(&attr_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    bool ok() const { return ok_; }
    posix_spawnattr_t* get() { return &attr_; }

private:
    posix_spawnattr_t attr_;
    bool ok_;
};

// Moves `fd` to 3 or above, so that placing the pipes on 0, 1 and 2 in the
// child can never overwrite one of them (a host started with a standard
// descriptor closed gets pipe ends there).
int aboveStandardFds(UniqueFd& fd) {
    if (fd.get() > 2) return 0;
    const int moved = fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return errno;
    fd = UniqueFd(moved);
    return 0;
}

// A pipe whose both ends are close-on-exec and above the standard descriptors.
int makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    readEnd = UniqueFd(fds[0]);
    writeEnd = UniqueFd(fds[1]);
    if (int rc = aboveStandardFds(readEnd)) return rc;
    return aboveStandardFds(writeEnd);
}

int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));  // always close-on-exec
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// glibc keeps the signals from 32 up to SIGRTMIN for itself: sigfillset leaves
// them out, sigaddset refuses them, and its posix_spawn then hands them to the
// child ignored (an ignored signal stays ignored across exec). Their bits are
// set by hand so that they, too, start at their default in the child.
void addLibcInternalSignals(sigset_t& set) {
#if defined(__GLIBC__) && defined(__SIGRTMIN)
    constexpr int wordBits = 8 * sizeof set.__val[0];
    for (int sig = __SIGRTMIN; sig < SIGRTMIN; ++sig)
        set.__val[(sig - 1) / wordBits] |= 1UL << ((sig - 1) % wordBits);
#else
    (void)set;
#endif
}

int setUp(SpawnActions& actions, SpawnAttributes& attr, int outFd, int errFd) {
    if (!actions.ok() || !attr.ok()) return ENOMEM;
    posix_spawn_file_actions_t* fa = actions.get();
    if (int rc = posix_spawn_file_actions_addopen(fa, 0, "/dev/null", O_RDONLY, 0)) return rc;
    if (int rc = posix_spawn_file_actions_adddup2(fa, outFd, 1)) return rc;
    if (int rc = posix_spawn_file_actions_adddup2(fa, errFd, 2)) return rc;
    // Whatever the host has open without close-on-exec stays out of the child.
    if (int rc = posix_spawn_file_actions_addclosefrom_np(fa, 3)) return rc;

    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    addLibcInternalSignals(all);
    posix_spawnattr_t* a = attr.get();
    if (int rc = posix_spawnattr_setsigmask(a, &none)) return rc;
    if (int rc = posix_spawnattr_setsigdefault(a, &all)) return rc;
    if (int rc = posix_spawnattr_setpgroup(a, 0)) return rc;
    return posix_spawnattr_setflags(a,
                                    POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
}

}  // namespace

int spawnChild(const std::vector<std::string>& argv, SpawnedChild& child) {
    if (argv.empty() || argv[0].empty()) return ENOENT;
    UniqueFd outRead, outWrite, errRead, errWrite;
    if (int rc = makePipe(outRead, outWrite)) return rc;
    if (int rc = makePipe(errRead, errWrite)) return rc;

    SpawnActions actions;
    SpawnAttributes attr;
    if (int rc = setUp(actions, attr, outWrite.get(), errWrite.get())) return rc;

    if (int rc = emulatedStartError(argv)) return rc;         // 0 but in emulated test builds
    const std::vector<std::string> run = withEmulator(argv);  // argv itself but in emulated test builds
    std::vector<char*> args;
    args.reserve(run.size() + 1);
    for (const std::string& a : run) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // glibc reports a failed exec as the result here, so "could not start" is
    // told apart from "exited non-zero".
    pid_t pid = -1;
    const bool bareName = run[0].find('/') == std::string::npos;
    const int rc = bareName ? posix_spawnp(&pid, args[0], actions.get(), attr.get(), args.data(), environ)
                            : posix_spawn(&pid, args[0], actions.get(), attr.get(), args.data(), environ);
    if (rc != 0) return rc;

    fcntl(outRead.get(), F_SETFL, fcntl(outRead.get(), F_GETFL) | O_NONBLOCK);
    fcntl(errRead.get(), F_SETFL, fcntl(errRead.get(), F_GETFL) | O_NONBLOCK);
    child.pid = pid;
    child.pidfd = UniqueFd(openPidFd(pid));
    child.out = std::move(outRead);
    child.err = std::move(errRead);
    return 0;
}

}  // namespace sim
