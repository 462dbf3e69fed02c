#include "process/stderrforward.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "posix/uniquefd.h"

namespace sim {
namespace {

// How the bytes go out without waiting, decided by what descriptor 2 is.
enum class Route {
    None,      // no standard error: bytes are dropped
    Reopened,  // a pipe or terminal, opened again non-blocking (descriptor 2's own flags stay as they are)
    Socket,    // send() with MSG_DONTWAIT
    Polled,    // writes of at most PIPE_BUF once poll() says there is room
    Direct,    // a regular file: a write never waits for a reader
};

// Where the bytes go for one copy. The reopened descriptor lives only as long
// as the copy, so the host holds no descriptor of its own for standard error.
struct Target {
    Route route = Route::None;
    UniqueFd reopened;
};

struct State {
    size_t dropped = 0;
    bool atLineStart = true;
};

State& state() {
    static State s;
    return s;
}

// Follows descriptor 2 to what it is now: tests and runners may replace it.
Target currentTarget() {
    Target t;
    struct stat st;
    if (::fstat(STDERR_FILENO, &st) != 0) return t;
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        // A FIFO without a reader refuses the open (ENXIO); poll() then reports the error.
        t.reopened = UniqueFd(::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        t.route = t.reopened ? Route::Reopened : Route::Polled;
    } else if (S_ISSOCK(st.st_mode)) {
        t.route = Route::Socket;
    } else {
        t.route = Route::Direct;
    }
    return t;
}

ssize_t writeOnce(Target& t, const char* data, size_t n) {
    switch (t.route) {
        case Route::None:
            errno = EBADF;
            return -1;
        case Route::Reopened:
            return ::write(t.reopened.get(), data, n);
        case Route::Socket:
            return ::send(STDERR_FILENO, data, n, MSG_DONTWAIT | MSG_NOSIGNAL);
        case Route::Polled: {
            pollfd p{STDERR_FILENO, POLLOUT, 0};
            if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) {
                errno = EAGAIN;
                return -1;
            }
            return ::write(STDERR_FILENO, data, n < PIPE_BUF ? n : PIPE_BUF);
        }
        case Route::Direct:
            return ::write(STDERR_FILENO, data, n);
    }
    return -1;
}

// What of `data` went out before standard error would have made us wait.
size_t writeWithoutWaiting(const char* data, size_t n) {
    Target t = currentTarget();
    size_t done = 0;
    while (done < n) {
        const ssize_t w = writeOnce(t, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    if (done > 0) state().atLineStart = data[done - 1] == '\n';
    return done;
}

}  // namespace

void reportDroppedStderr() {
    State& st = state();
    if (st.dropped == 0) return;
    std::string note = st.atLineStart ? "" : "\n";
    note += "eConsoleAppContainer: dropped " + std::to_string(st.dropped) +
            " bytes of child error output that standard error could not take\n";
    // Short enough to go out whole on a pipe, or not at all.
    if (writeWithoutWaiting(note.data(), note.size()) > 0) st.dropped = 0;
}

void forwardToStderr(const char* data, size_t n) {
    State& st = state();
    reportDroppedStderr();
    if (st.dropped > 0) {  // nothing after a gap until the gap has been told
        st.dropped += n;
        return;
    }
    st.dropped += n - writeWithoutWaiting(data, n);
}

}  // namespace sim
