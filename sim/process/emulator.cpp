#include "process/emulator.h"

#ifdef SIM_CHILD_EMULATOR
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "process/uniquefd.h"
#endif

namespace sim {

#ifndef SIM_CHILD_EMULATOR

bool childrenEmulated() { return false; }

std::vector<std::string> withEmulator(const std::vector<std::string>& argv) { return argv; }

#else

namespace {

// Class, byte order and machine of an ELF file's header: 20 bytes, or empty.
std::string elfIdentity(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char header[20];
    if (!fd.valid() || ::read(fd.get(), header, sizeof header) != static_cast<ssize_t>(sizeof header)) return {};
    if (std::memcmp(header, "\177ELF", 4) != 0) return {};
    return std::string(header + 4, 2) + std::string(header + 18, 2);
}

// What posix_spawnp would run for `name`: itself when it holds a slash, else
// the first executable file of that name on PATH.
std::string resolve(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/bin:/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

bool childrenEmulated() { return true; }

std::vector<std::string> withEmulator(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return argv;
    // Under qemu-user /proc/self/exe is the emulated program, not qemu.
    static const std::string own = elfIdentity("/proc/self/exe");
    const std::string program = resolve(argv[0]);
    if (own.empty() || program.empty() || ::access(program.c_str(), X_OK) != 0 || elfIdentity(program) != own)
        return argv;
    std::vector<std::string> out;
    std::istringstream words(SIM_CHILD_EMULATOR);  // the emulator's command, blank-separated
    for (std::string w; words >> w;) out.push_back(w);
    out.insert(out.end(), {"-0", argv[0], program});
    out.insert(out.end(), argv.begin() + 1, argv.end());
    return out;
}

#endif

}  // namespace sim
