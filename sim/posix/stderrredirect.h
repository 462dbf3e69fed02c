#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "posix/uniquefd.h"

namespace sim {

// Puts another descriptor in place of standard error while it lives and the
// real one back when destroyed (or at restore()). stdio's buffer is flushed at
// both switches, so nothing written before lands on the wrong side.
class StderrRedirect {
public:
    // `target` stays the caller's; standard error gets a copy of it.
    explicit StderrRedirect(int target) {
        std::fflush(stderr);
        UniqueFd saved(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
        if (saved && ::dup2(target, STDERR_FILENO) >= 0) saved_ = std::move(saved);
    }
    StderrRedirect(const StderrRedirect&) = delete;
    StderrRedirect& operator=(const StderrRedirect&) = delete;
    ~StderrRedirect() { restore(); }

    // False when standard error could not be switched (it is then unchanged).
    explicit operator bool() const { return static_cast<bool>(saved_); }
    // The real standard error while redirected, else -1.
    int real() const { return saved_.get(); }

    void restore() {
        if (!saved_) return;
        std::fflush(stderr);
        ::dup2(saved_.get(), STDERR_FILENO);
        saved_.close();
    }

private:
    UniqueFd saved_;
};

}  // namespace sim
