// The window front end lives in a module of its own, boxsim_sdl.so beside
// boxsim, loaded with RTLD_LOCAL when it is asked for. SDL2 brings libpulse,
// libsndfile and with them the float Vorbis library, whose symbols share their
// names with libvorbisidec's: in boxsim's global scope they would take over
// the plug-in's calls into its own decoder library (and corrupt its records).
#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "screen/frontend.h"

namespace sim {
namespace {

std::string besideThisProgram(const char* name) {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", &self[0], self.size());
    if (n <= 0) return name;
    self.resize(static_cast<size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + name;
}

}  // namespace

std::unique_ptr<FrontEnd> makeSdlFrontEnd(std::string* error) {
    const std::string path = besideThisProgram("boxsim_sdl.so");
    // Never closed: the front end's code runs until boxsim ends.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *error = std::string("the window front end cannot be loaded: ") + ::dlerror();
        return nullptr;
    }
    using Factory = FrontEnd* (*)();
    auto make = reinterpret_cast<Factory>(::dlsym(module, "boxsim_make_sdl_front_end"));
    if (!make) {
        *error = path + " has no boxsim_make_sdl_front_end";
        return nullptr;
    }
    return std::unique_ptr<FrontEnd>(make());
}

}  // namespace sim
