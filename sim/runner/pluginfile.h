#pragma once
// The plug-in file boxsim is asked to run, taken as the path it names: a name
// without a slash would make dlopen search the library path and boxsim's
// RUNPATH (the build folder) and load another object of that name.
#include <string>

namespace sim {

// `argument` as a path dlopen takes as it stands: "./NAME" for a bare name.
std::string pluginPath(const std::string& argument);

// Why the file at `path` cannot be a plug-in boxsim loads, read from its own
// first bytes: a folder, no ELF object, no shared object, or one built for
// another machine (named, with this one's). Empty when none of these is so
// (then only dlopen knows why).
std::string whyNoPlugin(const std::string& path);

}  // namespace sim
