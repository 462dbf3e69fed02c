// A decoder command that misbehaves on purpose, for the fault and load tests.
// It appends one line to the file named by $FAULT_LOG when it starts:
//   start <pid> <pgid> <argv[0] in hex> <argv[1] in hex> ...
// and then does what $FAULT_MODE says:
//   hold          runs until it is ended (SIGTERM ends it)
//   sleep:MS      runs MS milliseconds, exits 0 (a short track)
//   exit          exits 0 at once
//   crash         dies of SIGSEGV at once
//   ignore-term   ignores SIGTERM and runs until it is killed
//   flood         writes to standard output and error without pause
//   grandchild    starts a grandchild that keeps the output pipes open and
//                 ignores SIGTERM, logs "grandchild <pid>", then exits 0
// Whatever it does, it is gone after 60 seconds (alarm), so a failed test
// leaves nothing behind for long.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "decoder_log.h"

namespace {

[[noreturn]] void waitForever() {
    for (;;) ::pause();
}

[[noreturn]] void flood() {
    std::vector<char> block(64 * 1024, 'x');
    for (;;) {
        // A full pipe blocks here, as it would block a real chatty decoder.
        if (::write(STDERR_FILENO, block.data(), block.size()) < 0 && errno != EINTR) waitForever();
        if (::write(STDOUT_FILENO, block.data(), block.size()) < 0 && errno != EINTR) waitForever();
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::alarm(60);
    const char* env = std::getenv("FAULT_MODE");
    const std::string mode = env ? env : "hold";
    if (mode == "ignore-term") ::signal(SIGTERM, SIG_IGN);  // before it says it started

    decoder_log::append("FAULT_LOG", "start " + std::to_string(::getpid()) + " " +
                                         std::to_string(::getpgrp()) + decoder_log::hexArguments(argc, argv) +
                                         "\n");

    if (mode == "hold" || mode == "ignore-term") waitForever();
    if (mode.compare(0, 6, "sleep:") == 0) {
        ::usleep(static_cast<useconds_t>(std::atoi(mode.c_str() + 6)) * 1000);
        return 0;
    }
    if (mode == "exit") return 0;
    if (mode == "crash") {
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);
        return 1;
    }
    if (mode == "flood") flood();
    if (mode == "grandchild") {
        const pid_t child = ::fork();
        if (child < 0) return 1;
        if (child == 0) {
            ::signal(SIGTERM, SIG_IGN);
            waitForever();
        }
        decoder_log::append("FAULT_LOG", "grandchild " + std::to_string(child) + "\n");
        return 0;
    }
    return 64;
}
