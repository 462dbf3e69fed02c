#include "oggfixture.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "process/emulator.h"

extern char** environ;

namespace testing_support {

bool makeOgg(const std::string& path, const OggSpec& spec) {
    const std::string tool = std::string(TOOLS_DIR) + "/make_ogg";
    std::vector<std::string> args = {
        tool, path, "--rate", std::to_string(spec.rate), "--channels", std::to_string(spec.channels)};
    if (spec.samples >= 0) {
        args.insert(args.end(), {"--samples", std::to_string(spec.samples)});
    } else {
        char seconds[64];
        std::snprintf(seconds, sizeof seconds, "%.17g", spec.seconds);  // round-trips exactly
        args.insert(args.end(), {"--seconds", seconds});
    }
    char tone[64];
    std::snprintf(tone, sizeof tone, "%.17g", spec.toneHz);
    args.insert(args.end(), {"--tone", tone});
    for (const std::string& c : spec.comments) args.insert(args.end(), {"--comment", c});

    args = sim::withEmulator(args);  // the tool itself but in emulated test builds
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    pid_t pid;
    const int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        std::fprintf(stderr, "makeOgg: cannot start %s: %s\n", tool.c_str(), std::strerror(rc));
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing_support
