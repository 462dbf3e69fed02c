// Any file name the player builds a decoder command line for must come back
// from the host's splitting as exactly one argument, byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "commandline.h"  // the player's quoting
#include "estring.h"
#include "process/splitcommandline.h"  // the host's splitting

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Up to the first NUL: file names and paths hold none.
    std::string file(reinterpret_cast<const char*>(data), size);
    file = file.substr(0, file.find('\0'));

    const std::vector<std::string> expected{"/bin/vorbis", "-j", file};
    if (sim::splitCommandLine(cmdline::decoderCommand("/bin/vorbis", file)) != expected) std::abort();
    // A decoder path that needs quoting itself (a box root with blanks).
    const std::string command = "/media/my box/" + file.substr(0, 8);
    if (sim::splitCommandLine(cmdline::decoderCommand(command.c_str(), file)) !=
        std::vector<std::string>{command, "-j", file})
        std::abort();
    // The host's own quoting agrees with the player's.
    if (sim::splitCommandLine("x " + sim::shellQuote(file)) != std::vector<std::string>{"x", file})
        std::abort();
    return 0;
}
