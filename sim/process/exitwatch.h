#pragma once
// Learning from the event loop that a child has ended, and reaping it.
#include <sys/types.h>

#include <functional>

#include "loop/fdwatch.h"
#include "loop/timerevent.h"
#include "posix/uniquefd.h"

namespace sim {

// The status the host reports for a wait() status: the exit code, or 128 + the
// signal that ended the process.
int exitStatusFromWait(int waitStatus);

// Watches one child (by its pidfd; by polling when there is none), reaps it
// with waitpid(pid) as soon as it has ended, never waitpid(-1), and then calls
// `onExit(status)` once from the loop. `onExit` may destroy the watch.
// Must be used from the thread that runs the EventLoop.
class ExitWatch {
public:
    ExitWatch(pid_t pid, UniqueFd pidfd, std::function<void(int)> onExit);
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;
    // Stops watching; a child not yet reaped stays unreaped.
    ~ExitWatch() = default;

    pid_t pid() const { return pid_; }
    bool reaped() const { return reaped_; }

    // Stops watching and hands over the pidfd (to whoever reaps the child now).
    UniqueFd release();

    // Blocks until the child has ended and reaps it, without calling onExit
    // (for teardown in tests). Returns the status.
    int reapBlocking();

private:
    void startWatching();
    void stopWatching();
    // Reaps and reports the child if it has ended; then returns true, and this
    // watch may be gone.
    bool poll();

    pid_t pid_;
    UniqueFd pidfd_;
    std::function<void(int)> onExit_;
    FdWatch pidfdWatch_;
    TimerEvent pollTimer_;
    bool reaped_ = false;
};

}  // namespace sim
