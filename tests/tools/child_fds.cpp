// Test child: lists its open descriptors, one "FD TARGET" line each.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "posix/dirstream.h"

int main() {
    sim::DirStream dir("/proc/self/fd");
    if (!dir) return 65;
    // Reading the directory opens a descriptor that is itself listed there; it is left out below
    // so that only inherited ones are reported.
    const int own = dir.fd();
    std::string out;
    while (const dirent* e = dir.next()) {
        if (e->d_name[0] == '.') continue;
        const int fd = std::atoi(e->d_name);
        if (fd == own) continue;
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        // readlink adds no terminator, so one byte is kept for it; on failure the target becomes
        // empty.
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        target[n < 0 ? 0 : n] = '\0';
        out += std::to_string(fd) + " " + target + "\n";
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 66;
}
