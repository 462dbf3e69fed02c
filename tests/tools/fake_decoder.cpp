// A decoder command for the tests. It appends what it was started with to the
// file named by $FAKE_DECODER_LOG and lives as long as the test tells it:
//   start <monotonic ns> <pid> <argv[0] in hex> <argv[1] in hex> ...
//   end <monotonic ns> <pid>
// It runs until the file $FAKE_DECODER_HOLD exists (when set), or for
// $FAKE_DECODER_MS milliseconds (default 0), and exits with $FAKE_DECODER_EXIT.
// SIGTERM ends it at once (the default action); "end" is then not written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

long long monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::string hex(const char* s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (; *s; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

void logLine(const std::string& line) {
    const char* log = std::getenv("FAKE_DECODER_LOG");
    if (!log) return;
    int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t n = ::write(fd, line.data(), line.size());
    (void)n;
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    std::string line = "start " + std::to_string(monotonicNs()) + " " + std::to_string(::getpid());
    for (int i = 0; i < argc; ++i) line += " " + hex(argv[i]);
    logLine(line + "\n");

    if (const char* hold = std::getenv("FAKE_DECODER_HOLD")) {
        struct stat st;
        while (::stat(hold, &st) != 0) ::usleep(5000);
    } else if (const char* ms = std::getenv("FAKE_DECODER_MS")) {
        ::usleep(static_cast<useconds_t>(std::atol(ms)) * 1000);
    }

    logLine("end " + std::to_string(monotonicNs()) + " " + std::to_string(::getpid()) + "\n");
    const char* code = std::getenv("FAKE_DECODER_EXIT");
    return code ? std::atoi(code) : 0;
}
