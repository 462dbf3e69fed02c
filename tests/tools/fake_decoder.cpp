// A decoder command for the tests. It appends what it was started with to the
// file named by $FAKE_DECODER_LOG and lives as long as the test tells it:
//   start <monotonic ns> <pid> <argv[0] in hex> <argv[1] in hex> ...
//   end <monotonic ns> <pid>
// It runs until the file $FAKE_DECODER_HOLD exists (when set), or for
// $FAKE_DECODER_MS milliseconds (default 0), and exits with $FAKE_DECODER_EXIT.
// SIGTERM ends it at once (the default action); "end" is then not written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "decoder_log.h"

namespace {

long long monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    decoder_log::append("FAKE_DECODER_LOG", "start " + std::to_string(monotonicNs()) + " " +
                                                std::to_string(::getpid()) +
                                                decoder_log::hexArguments(argc, argv) + "\n");

    if (const char* hold = std::getenv("FAKE_DECODER_HOLD")) {
        struct stat st;
        while (::stat(hold, &st) != 0) ::usleep(5000);
    } else if (const char* ms = std::getenv("FAKE_DECODER_MS")) {
        ::usleep(static_cast<useconds_t>(std::atol(ms)) * 1000);
    }

    decoder_log::append("FAKE_DECODER_LOG",
                        "end " + std::to_string(monotonicNs()) + " " + std::to_string(::getpid()) + "\n");
    const char* code = std::getenv("FAKE_DECODER_EXIT");
    return code ? std::atoi(code) : 0;
}
