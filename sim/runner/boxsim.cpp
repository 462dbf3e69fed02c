// boxsim: runs a plug-in on the stand-in host.
//
//   boxsim [--root DIR] [--fontsize N] [--trace FILE] [--keys SCRIPT] PLUGIN.so
//
// Loads PLUGIN.so with dlopen (its toolkit symbols resolve to this program's,
// exported with ENABLE_EXPORTS), calls plugin_exec and exits with its result.
// The key script comes from --keys (comma-separated) or, without it, from
// standard input, one step a line as the lines arrive.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "loop/script.h"
#include "loop/signalwatch.h"
#include "plugin.h"
#include "process/killescalation.h"
#include "services/trace.h"
#include "toolkit/skin.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kScriptEnded = 3;

// Every way out once children may exist: their process groups end first.
[[noreturn]] void endNow(int status) {
    sim::endAllChildGroups();
    std::fflush(nullptr);
    std::_Exit(status);  // the plug-in is mid-run: no destructors
}

// Dies of `sig` as it would have without the handler, its children's groups ended first.
void endBySignal(int sig) {
    sim::endAllChildGroups();
    std::fflush(nullptr);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    std::_Exit(128 + sig);
}

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr,
                 "boxsim: %s\n"
                 "usage: boxsim [--root DIR] [--fontsize N] [--trace FILE] [--keys SCRIPT] PLUGIN.so\n",
                 problem.c_str());
    std::exit(kUsageError);
}

struct Options {
    std::string root;
    int fontSize = 0;  // 0: the skin's default
    std::string trace;
    bool haveKeys = false;
    std::string keys;
    std::string plugin;
};

int parseFontSize(const std::string& text) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n <= 0 || n > 1000)
        usage("--fontsize needs a positive number, not \"" + text + "\"");
    return static_cast<int>(n);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--root")
            o.root = value();
        else if (arg == "--fontsize")
            o.fontSize = parseFontSize(value());
        else if (arg == "--trace")
            o.trace = value();
        else if (arg == "--keys") {
            o.keys = value();
            o.haveKeys = true;
        } else if (arg.size() > 1 && arg[0] == '-')
            usage("unknown option " + arg);
        else if (o.plugin.empty())
            o.plugin = arg;
        else
            usage("only one plug-in can be run");
    }
    if (o.plugin.empty()) usage("no plug-in given");
    return o;
}

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::string cwd(4096, '\0');
    if (!::getcwd(&cwd[0], cwd.size())) usage("cannot resolve " + path);
    cwd.resize(cwd.find('\0'));
    return cwd + "/" + path;
}

// Every step of --keys is checked before the plug-in starts.
void checkSteps(const std::string& keys) {
    for (const std::string& step : sim::KeyScript::splitSteps(keys))
        if (!sim::KeyScript::isValidStep(step)) usage("unknown key-script step \"" + step + "\"");
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    // A reader of our output that goes away is no reason to die; writes just fail.
    ::signal(SIGPIPE, SIG_IGN);
    const sim::SignalWatch endSignals(sim::EventLoop::instance(), {SIGINT, SIGTERM, SIGHUP}, endBySignal);

    if (!o.root.empty()) ::setenv("QELBAR_ROOT", absolutePath(o.root).c_str(), 1);
    if (o.fontSize > 0) sim::setFontSize(o.fontSize);
    if (!o.trace.empty() && !sim::setTraceFile(o.trace)) usage("cannot open trace file " + o.trace);

    sim::KeyScript script;
    script.onExhausted = [] {
        std::fprintf(stderr, "boxsim: key script ended before the plug-in returned\n");
        endNow(kScriptEnded);
    };
    if (o.haveKeys) {
        // Steps from standard input keep the script's default: reported and skipped.
        script.onInvalidStep = [](const std::string& step) {
            std::fprintf(stderr, "boxsim: unknown key-script step \"%s\"\n", step.c_str());
            endNow(kUsageError);
        };
        checkSteps(o.keys);
        script.addSteps(o.keys);
        script.finishInput();
    } else {
        script.watchFd(STDIN_FILENO);
    }

    // The handle is never closed: objects of the plug-in may outlive the call.
    void* handle = ::dlopen(o.plugin.c_str(), RTLD_NOW);
    if (!handle) usage(std::string("cannot load plug-in: ") + ::dlerror());
    auto entry = reinterpret_cast<int (*)(PluginParam*)>(::dlsym(handle, "plugin_exec"));
    if (!entry) usage(o.plugin + " has no plugin_exec");

    script.install();
    const int result = entry(nullptr);
    sim::endAllChildGroups();
    std::fflush(nullptr);
    return result;
}
