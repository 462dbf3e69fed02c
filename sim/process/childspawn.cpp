#include "process/childspawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "process/boundspawn.h"
#include "process/emulator.h"

namespace sim {
namespace {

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

// A pipe whose both ends are close-on-exec, non-blocking (the child's end is
// made blocking in the child) and above the standard descriptors.
int makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return errno;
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

}  // namespace

int spawnChild(const std::vector<std::string>& argv, SpawnedChild& child) {
    if (argv.empty() || argv[0].empty()) return ENOENT;
    UniqueFd outRead, outWrite, errRead, errWrite;
    if (int rc = makePipe(outRead, outWrite)) return rc;
    if (int rc = makePipe(errRead, errWrite)) return rc;

    ChildPlan plan;
    plan.argv = withEmulator(argv);  // argv itself but in emulated test builds
    plan.fds = {{STDIN_FILENO, -1, "/dev/null", O_RDONLY},
                {STDOUT_FILENO, outWrite.get(), {}, 0, true},
                {STDERR_FILENO, errWrite.get(), {}, 0, true}};
    // A failed exec is the result here, so "could not start" is told apart
    // from "exited non-zero".
    pid_t pid = -1;
    int pidfd = -1;
    if (int rc = spawnBoundChild(plan, pid, &pidfd)) return rc;

    child.pid = pid;
    child.pidfd = UniqueFd(pidfd >= 0 ? pidfd : openPidFd(pid));
    child.out = std::move(outRead);
    child.err = std::move(errRead);
    return 0;
}

}  // namespace sim
