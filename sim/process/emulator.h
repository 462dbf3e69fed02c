#pragma once
// Test builds for a foreign machine (powerpc, s390x under qemu-user) have to start
// their children through the emulator: qemu-user runs one program, and an exec
// of another foreign program fails unless a binfmt_misc handler is registered
// machine-wide, which these builds never do.
#include <string>
#include <vector>

namespace sim {

// True in a build whose children run through an emulator (SIM_CHILD_EMULATOR)
// while that emulator is there: false for the same build on its own
// machine's kernel, where nothing emulates it.
bool childrenEmulated();

// The emulator's command, blank-separated; "" where children are not emulated.
const char* emulatorCommand();

// The root the emulator's loader finds the machine's libraries in (qemu's -L,
// or QEMU_LD_PREFIX in the environment); "" where the command says it all.
const char* emulatorRoot();

// The argument vector to start instead of `argv`: in an emulated build, when
// argv[0] names an executable ELF program for this build's own machine, the
// emulator's command with `argv` after it (argv[0] kept for the child as it
// was); otherwise, and in every other build, `argv` itself. What cannot be
// started stays as it is, so a spawn fails the same way as without emulation.
std::vector<std::string> withEmulator(const std::vector<std::string>& argv);

// The argument vector a child was asked for, from the one withEmulator made of
// it (as /proc shows the child's command line): the emulator's words taken
// off. Any other vector is returned as it is.
std::vector<std::string> withoutEmulator(const std::vector<std::string>& argv);

}  // namespace sim
