#include "process/processtitle.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cstring>

namespace sim {

ArgvArea argvArea(int argc, char** argv) {
    if (argc < 1 || !argv || !argv[0]) return {};
    char* end = argv[0] + std::strlen(argv[0]) + 1;
    for (int i = 1; i < argc && argv[i] == end; ++i) end += std::strlen(argv[i]) + 1;
    return {argv[0], static_cast<std::size_t>(end - argv[0])};
}

void retitleProcess(ArgvArea area, const char* name, const char* title) {
    // The command line first: a new name then tells that both are in place.
    if (area.start && area.size > 0) {
        // The last byte stays zero: the kernel then shows the whole area, not
        // a title that runs on into the environment.
        const std::size_t length = std::min(std::strlen(title), area.size - 1);
        std::memcpy(area.start, title, length);
        std::memset(area.start + length, 0, area.size - length);
    }
    ::prctl(PR_SET_NAME, name, 0, 0, 0);
}

}  // namespace sim
