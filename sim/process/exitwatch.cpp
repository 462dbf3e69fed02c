#include "process/exitwatch.h"

#include <sys/wait.h>

#include <cerrno>

namespace sim {
namespace {

// Without a pidfd the child is looked at this often.
constexpr std::chrono::milliseconds kPollInterval(20);

// Reported when the child was reaped behind our back (a host that ignores
// SIGCHLD has its children reaped by the kernel), so the status is lost.
constexpr int kUnknownStatus = 255;

}  // namespace

int exitStatusFromWait(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return kUnknownStatus;
}

ExitWatch::ExitWatch(pid_t pid, UniqueFd pidfd, std::function<void(int)> onExit)
    : pid_(pid),
      pidfd_(std::move(pidfd)),
      onExit_(std::move(onExit)),
      pidfdWatch_(EventLoop::instance(), [this](short) { poll(); }),
      pollTimer_(EventLoop::instance(), [this] {
          if (!poll()) startWatching();
      }) {
    startWatching();
}

void ExitWatch::startWatching() {
    if (pidfd_)
        pidfdWatch_.start(pidfd_.get(), POLLIN);
    else
        pollTimer_.schedule(kPollInterval);
}

void ExitWatch::stopWatching() {
    pidfdWatch_.cancel();
    pollTimer_.cancel();
}

UniqueFd ExitWatch::release() {
    stopWatching();
    onExit_ = nullptr;
    return std::move(pidfd_);
}

bool ExitWatch::poll() {
    if (reaped_) return true;
    int waitStatus = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &waitStatus, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;  // still running
    reaped_ = true;
    stopWatching();
    pidfd_.close();
    const int status = r == pid_ ? exitStatusFromWait(waitStatus) : kUnknownStatus;
    // A copy on the stack: the handler may destroy this watch.
    std::function<void(int)> onExit = std::move(onExit_);
    if (onExit) onExit(status);
    return true;
}

int ExitWatch::reapBlocking() {
    stopWatching();
    if (reaped_) return kUnknownStatus;
    int waitStatus = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &waitStatus, 0);
    } while (r < 0 && errno == EINTR);
    reaped_ = true;
    pidfd_.close();
    return r == pid_ ? exitStatusFromWait(waitStatus) : kUnknownStatus;
}

}  // namespace sim
