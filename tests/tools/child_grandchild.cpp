// Test child (also run as a decoder command, "-j FILE"): misbehaves as its
// first argument says or, when that is none of these, as $CHILD_MODE says:
//   hold         starts a grandchild that keeps stdout and stderr open; exits 0
//   ignore-term  starts a grandchild that ignores SIGTERM; exits 0
//   stay         starts a grandchild that ignores SIGTERM; waits to be ended
//   flood        writes to stderr without end
// It first writes "pid=P grandchild=G\n" (G 0 without a grandchild) to
// $CHILD_PIDS_FILE when set and, with a grandchild, to stdout. Every process it makes ends by itself
// after 30 seconds, so a failed test leaves nothing behind for long.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "posix/uniquefd.h"

namespace {

void writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t w = write(fd, s.data() + done, s.size() - done);
        if (w <= 0) return;
        done += static_cast<size_t>(w);
    }
}

void writePidsFile(const std::string& pids) {
    if (const char* file = std::getenv("CHILD_PIDS_FILE")) {
        const sim::UniqueFd fd(open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (fd) writeAll(fd.get(), pids);
    }
}

[[noreturn]] void waitToBeEnded() {
    alarm(30);
    for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "hold" && mode != "ignore-term" && mode != "stay" && mode != "flood")
        mode = std::getenv("CHILD_MODE") ? std::getenv("CHILD_MODE") : "";
    if (mode == "flood") {
        writePidsFile("pid=" + std::to_string(getpid()) + " grandchild=0\n");
        alarm(30);
        const std::string block(16 * 1024, 'e');
        for (;;)
            if (write(2, block.data(), block.size()) < 0 && errno != EINTR && errno != EAGAIN) return 65;
    }
    if (mode.empty()) return 64;

    // Ignoring from before the fork, so that no SIGTERM can come first.
    if (mode != "hold") signal(SIGTERM, SIG_IGN);
    const pid_t grandchild = fork();
    if (grandchild < 0) return 65;
    if (grandchild == 0) {
        if (mode != "hold") {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        }
        waitToBeEnded();
    }
    signal(SIGTERM, SIG_DFL);
    const std::string pids =
        "pid=" + std::to_string(getpid()) + " grandchild=" + std::to_string(grandchild) + "\n";
    writePidsFile(pids);
    writeAll(1, pids);
    if (mode == "stay") waitToBeEnded();
    return 0;
}
