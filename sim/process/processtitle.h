#pragma once
// How ps, top and pgrep show this process: its name (/proc/PID/comm) and its
// command line (/proc/PID/cmdline), for a helper forked from a program that
// must not look like the program itself.
#include <cstddef>

namespace sim {

// The memory of the program's argument strings, which the kernel shows as its
// command line: from argv[0] to the end of the last string that follows on
// without a gap. The environment's strings after it are never part of it.
struct ArgvArea {
    char* start = nullptr;
    std::size_t size = 0;
};
ArgvArea argvArea(int argc, char** argv);

// Names this process `name` (15 bytes at most are kept) and writes `title`
// over `area`, cut to what fits and the rest zeroed, so that the command line
// reads as the title alone. In a fork's child that memory is its own copy: the
// program's command line stays as it was. Only memory writes and prctl:
// fit for a fork's child of a process with threads.
void retitleProcess(ArgvArea area, const char* name, const char* title);

}  // namespace sim
