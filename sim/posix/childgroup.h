#pragma once
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

namespace sim {

// Owns a child process that leads a process group of its own (spawned with
// POSIX_SPAWN_SETPGROUP, or forked and given setpgid(0, 0)): destroying it
// kills the whole group and reaps the child, so that a test or a benchmark
// that fails half-way leaves nothing running. Grandchildren in the group are
// ended too; their reaping is their new parent's.
class ChildGroup {
public:
    explicit ChildGroup(pid_t pid = -1) : pid_(pid) {}
    ChildGroup(ChildGroup&& other) noexcept : pid_(other.release()) {}
    ChildGroup& operator=(ChildGroup&& other) noexcept {
        if (this != &other) {
            end();
            pid_ = other.release();
        }
        return *this;
    }
    ChildGroup(const ChildGroup&) = delete;
    ChildGroup& operator=(const ChildGroup&) = delete;
    ~ChildGroup() { end(); }

    pid_t pid() const { return pid_; }
    explicit operator bool() const { return pid_ > 0; }
    pid_t release() {
        const pid_t pid = pid_;
        pid_ = -1;
        return pid;
    }

    // Waits for the child to end by itself and returns its wait status (-1
    // when there is no child or waiting failed). The group's other members
    // are left alone: the caller waited for the leader only.
    int wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return r < 0 ? -1 : status;
    }

    // Kills the group (and the child itself, should it not have formed the
    // group yet) and reaps the child.
    void end() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        wait();
    }

private:
    pid_t pid_;
};

}  // namespace sim
