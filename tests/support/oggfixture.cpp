#include "oggfixture.h"

#include <cstdio>

#include "childrun.h"
#include "process/emulator.h"

namespace testing_support {

bool makeOgg(const std::string& path, const OggTrack& want) {
    // The box's machine's build encodes with the build machine's encoder under
    // qemu-user and with its own on a PowerPC kernel (tests/CMakeLists.txt).
#ifdef BOX_MACHINE_ENCODER
    const std::string tool =
        std::string(TOOLS_DIR) + (sim::childrenEmulated() ? "/make_ogg" : "/make_ogg-guest");
#else
    const std::string tool = std::string(TOOLS_DIR) + "/make_ogg";
#endif
    std::vector<std::string> args = {
        tool, path, "--rate", std::to_string(want.rate), "--channels", std::to_string(want.channels)};
    if (want.samples >= 0) {
        args.insert(args.end(), {"--samples", std::to_string(want.samples)});
    } else {
        char seconds[64];
        std::snprintf(seconds, sizeof seconds, "%.17g", want.seconds);  // round-trips exactly
        args.insert(args.end(), {"--seconds", seconds});
    }
    char tone[64];
    std::snprintf(tone, sizeof tone, "%.17g", want.toneHz);
    args.insert(args.end(), {"--tone", tone});
    for (const std::string& c : want.comments) args.insert(args.end(), {"--comment", c});

    // Far above any fixture's making; only a hung encoder reaches it. Its
    // messages go where the test program's go.
    ChildRun encoder(args, "");
    if (!encoder.started()) {
        std::fprintf(stderr, "makeOgg: cannot start %s\n", tool.c_str());
        return false;
    }
    return encoder.waitOrKill(120) && encoder.exitStatus() == 0;
}

}  // namespace testing_support
