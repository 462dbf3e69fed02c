#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "posix/uniquefd.h"

namespace sim {

// Both ends of a new pipe, each owned on its own, so that one can be handed on
// (to a child, to standard error) or closed early while the other stays.
struct PipePair {
    // `flags` as for pipe2 (O_CLOEXEC, O_NONBLOCK); on failure both ends are
    // empty and `error` holds errno.
    explicit PipePair(int flags = O_CLOEXEC) {
        int fds[2];
        if (::pipe2(fds, flags) != 0) {
            error = errno;
            return;
        }
        readEnd = UniqueFd(fds[0]);
        writeEnd = UniqueFd(fds[1]);
    }

    explicit operator bool() const { return readEnd && writeEnd; }

    UniqueFd readEnd;
    UniqueFd writeEnd;
    int error = 0;
};

}  // namespace sim
