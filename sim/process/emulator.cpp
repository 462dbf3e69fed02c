#include "process/emulator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "posix/uniquefd.h"

namespace sim {
namespace {

// The emulator's command, blank-separated; set only by foreign test builds
// (cmake/targets.cmake), so every other build starts its children as given.
#ifdef SIM_CHILD_EMULATOR
constexpr const char* kEmulator = SIM_CHILD_EMULATOR;
#else
constexpr const char* kEmulator = nullptr;
#endif
// The loader's root the emulator is given with -L, a path that may hold
// blanks (the box's sysroot); empty when the words above say it all.
#ifdef SIM_CHILD_EMULATOR_ROOT
constexpr const char* kEmulatorRoot = SIM_CHILD_EMULATOR_ROOT;
#else
constexpr const char* kEmulatorRoot = "";
#endif

// Class, byte order and machine from an ELF file's header, or empty.
std::string elfIdentity(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    char header[20];
    if (!fd || ::read(fd.get(), header, sizeof header) != static_cast<ssize_t>(sizeof header)) return {};
    if (std::memcmp(header, "\177ELF", 4) != 0) return {};
    return std::string(header + 4, 2) + std::string(header + 18, 2);
}

// What posix_spawnp would run for `name`: itself when it holds a slash, else
// the first executable file of that name on PATH.
std::string resolve(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/bin:/usr/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

bool childrenEmulated() {
    // The emulator is there only where the build's programs run under it: the
    // same programs on a PowerPC kernel (scripts/box-vm's guest) run their
    // children themselves.
    static const bool emulated = [] {
        if (!kEmulator) return false;
        std::istringstream words(kEmulator);
        std::string program;
        words >> program;
        return !program.empty() && ::access(program.c_str(), X_OK) == 0;
    }();
    return emulated;
}

const char* emulatorCommand() {
    return childrenEmulated() ? kEmulator : "";
}

const char* emulatorRoot() {
    return kEmulatorRoot;
}

namespace {

// The words withEmulator puts before the child's own argv[0].
std::vector<std::string> emulatorWords() {
    std::vector<std::string> out;
    std::istringstream words(kEmulator);
    for (std::string w; words >> w;) out.push_back(w);
    if (*kEmulatorRoot) out.insert(out.end(), {"-L", kEmulatorRoot});
    // -0: the child sees argv[0] as it was given, not the resolved path.
    out.push_back("-0");
    return out;
}

}  // namespace

std::vector<std::string> withEmulator(const std::vector<std::string>& argv) {
    if (!childrenEmulated() || argv.empty() || argv[0].empty()) return argv;
    // Under qemu-user /proc/self/exe is the emulated program, not qemu.
    static const std::string own = elfIdentity("/proc/self/exe");
    const std::string program = resolve(argv[0]);
    if (own.empty() || program.empty() || ::access(program.c_str(), X_OK) != 0 || elfIdentity(program) != own)
        return argv;
    std::vector<std::string> out = emulatorWords();
    out.insert(out.end(), {argv[0], program});
    out.insert(out.end(), argv.begin() + 1, argv.end());
    return out;
}

std::vector<std::string> withoutEmulator(const std::vector<std::string>& argv) {
    if (!childrenEmulated()) return argv;
    const std::vector<std::string> words = emulatorWords();
    // The words, then argv[0] and the program's resolved path.
    if (argv.size() < words.size() + 2 || !std::equal(words.begin(), words.end(), argv.begin())) return argv;
    std::vector<std::string> out = {argv[words.size()]};
    out.insert(out.end(), argv.begin() + static_cast<long>(words.size()) + 2, argv.end());
    return out;
}

}  // namespace sim
