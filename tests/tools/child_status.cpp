// Test child: ends in a chosen way.
//   child_status exit N      exits with code N
//   child_status signal N    is ended by signal N
//   child_status sleep MS    sleeps, then exits 0 (a child that keeps running)
//   child_status echo TEXT   writes TEXT to stdout and exits 0
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    const char* what = argv[1];
    if (!std::strcmp(what, "exit")) return std::atoi(argv[2]);
    if (!std::strcmp(what, "signal")) {
        const int sig = std::atoi(argv[2]);
        signal(sig, SIG_DFL);
        raise(sig);
        return 65;
    }
    if (!std::strcmp(what, "sleep")) {
        usleep(static_cast<useconds_t>(std::atoi(argv[2])) * 1000);
        return 0;
    }
    if (!std::strcmp(what, "echo")) {
        const size_t n = std::strlen(argv[2]);
        return write(1, argv[2], n) == static_cast<ssize_t>(n) ? 0 : 66;
    }
    return 64;
}
