// boxsim: runs a plug-in on the stand-in host.
//
//   boxsim [--root DIR] [--fontsize N] [--trace FILE] [--keys SCRIPT]
//          [--frontend tty|sdl|headless] [--snapshot FILE.png] PLUGIN.so
//   boxsim --help | --version
//
// Loads PLUGIN.so with dlopen (its toolkit symbols resolve to this program's,
// exported with ENABLE_EXPORTS), calls plugin_exec and exits with its result
// (4 in place of a 0 when a snapshot could not be written).
// Headless, the key script comes from --keys (comma-separated) or, without it,
// from standard input, one step a line as the lines arrive. The tty and sdl
// front ends show the drawn screen and take keys from the keyboard, after the
// steps of --keys if any.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "loop/signalwatch.h"
#include "plugin.h"
#include "process/fatalsignals.h"
#include "process/groupguardian.h"
#include "process/killescalation.h"
#include "process/splitcommandline.h"
#include "runner/pluginfile.h"
#include "runner/version.h"
#include "screen/frontend.h"
#include "screen/render.h"
#include "script/keyscript.h"
#include "script/step.h"
#include "services/trace.h"
#include "toolkit/skin.h"

namespace {

constexpr int kNotStarted = 2;  // a wrong command line, or what the run needs is not there
constexpr int kScriptEnded = 3;
constexpr int kSnapshotFailed = 4;  // the plug-in returned 0, but a picture asked for is missing

// Each line fits an 80-column terminal; an option is one line of its own.
constexpr char kUsage[] =
    "usage: boxsim [--root DIR] [--fontsize N] [--trace FILE] [--keys SCRIPT]\n"
    "              [--frontend tty|sdl|headless] [--snapshot FILE.png]\n"
    "              [--help] [--version] PLUGIN.so\n";

constexpr char kHelpOptions[] =
    "Runs a plug-in of the box on the stand-in host.\n"
    "\n"
    "  --root DIR          the box's / for the plug-in's fixed paths\n"
    "  --fontsize N        the skin's font size (default 20)\n"
    "  --trace FILE        append each host-service call to FILE, a JSON line each\n"
    "  --keys SCRIPT       comma-separated steps, checked before anything runs\n"
    "  --frontend KIND     tty (default on a terminal), sdl (a window) or headless\n"
    "  --snapshot FILE.png the drawn screen when the key script has run out\n"
    "  --help              this text\n"
    "  --version           boxsim's version and the commit it was built from\n"
    "\n"
    "Steps (--keys, or one a line on standard input when headless):\n";

constexpr char kHelpSteps[] =
    "                      the remote's keys; backspace deletes before the cursor\n"
    "  text:CHARS          type CHARS into the focused text field\n"
    "  sleep:MS            let MS milliseconds pass (0 to 999999999)\n"
    "  wait:exit           wait until the next child process has ended (at most\n"
    "                      60 s; fails at once when no child runs or ended)\n"
    "  dump                print the screen as one line of JSON\n"
    "  snapshot:FILE.png   write the drawn screen (720x576) to FILE.png\n"
    "  help                list the steps\n"
    "\n"
    "Exit status:\n"
    "  N                   the plug-in's result (plugin_exec returns 0)\n"
    "  2                   a wrong option or step, a plug-in that does not load,\n"
    "                      no terminal, or no display that the window opens on\n"
    "  3                   the key script ran out (or a wait:exit failed) before the\n"
    "                      plug-in returned, the terminal or window was closed (or\n"
    "                      Ctrl-C pressed in it), or the window's X display was lost\n"
    "  4                   the plug-in returned 0, but a snapshot could not be\n"
    "                      written\n"
    "  128+N               ended by signal N (SIGINT, SIGTERM, SIGHUP), as the\n"
    "                      shell shows it\n";

// The help, the remote's key names as the key script reads them.
std::string helpText() {
    return std::string(kHelpOptions) + "  " + sim::keyNamesText() + "\n" + kHelpSteps;
}

// A command line boxsim cannot read: what is wrong, then how it is written.
[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "boxsim: %s\n%s", problem.c_str(), kUsage);
    std::exit(kNotStarted);
}

constexpr size_t kColumns = 80;  // a terminal's width: past it, what to do goes on a line of its own

// Anything else that keeps the plug-in from running: what failed and why on
// the first line, a path it names last, so that a long one pushes no cause
// out of sight; then what to do about it, on that line where the two fit a
// terminal's width, else on its own; then any lines more that `what` brings
// (what a library said).
[[noreturn]] void cannotRun(const std::string& what, const std::string& remedy) {
    const size_t end = what.find('\n');
    const std::string reason = what.substr(0, end),
                      more = end == std::string::npos ? "" : what.substr(end + 1);
    std::string text = "boxsim: " + reason;
    text += text.size() + 2 + remedy.size() <= kColumns ? "; " + remedy : "\n  " + remedy;
    std::istringstream lines(more);
    for (std::string line; std::getline(lines, line);) text += "\n  " + line;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::exit(kNotStarted);
}

enum class FrontEndKind { Default, Tty, Sdl, Headless };

struct Options {
    std::string root;
    int fontSize = 0;  // 0: the skin's default
    std::string trace;
    bool haveKeys = false;
    std::string keys;
    std::string plugin;
    FrontEndKind frontEnd = FrontEndKind::Default;
    std::string snapshot;
    std::string program;  // argv[0]: how to run this boxsim again, for a hint
};

FrontEndKind parseFrontEnd(const std::string& text) {
    if (text == "tty") return FrontEndKind::Tty;
    if (text == "sdl") return FrontEndKind::Sdl;
    if (text == "headless") return FrontEndKind::Headless;
    usage("--frontend is tty, sdl or headless, not \"" + text + "\"");
}

int parseFontSize(const std::string& text) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n <= 0 || n > 1000)
        usage("--fontsize needs a positive number, not \"" + text + "\"");
    return static_cast<int>(n);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    o.program = argv[0];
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
        } else if (arg == "--frontend")
            o.frontEnd = parseFrontEnd(value());
        else if (arg == "--snapshot")
            o.snapshot = value();
        else if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::fputs(helpText().c_str(), stdout);
            std::exit(0);
        } else if (arg == "--version") {
            std::fputs(sim::versionText().c_str(), stdout);
            std::exit(0);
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
    if (!::getcwd(&cwd[0], cwd.size()))
        cannotRun(std::string("cannot resolve a relative path (") + std::strerror(errno) + "): " + path,
                  "give it as an absolute path");
    cwd.resize(cwd.find('\0'));
    return cwd + "/" + path;
}

// A program path as a shell takes it back: quoted only when it must be.
std::string asTyped(const std::string& path) {
    constexpr char kPlain[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._+-";
    const bool plain = !path.empty() && path.find_first_not_of(kPlain) == std::string::npos;
    return plain ? path : sim::shellQuote(path);
}

// A boxsim without the drawn screen cannot write the snapshot a run asks for:
// refused before anything runs, as what it cannot do is.
void refuseSnapshots(const std::string& asked) {
    std::string why;
    if (!sim::drawsSnapshots(&why)) cannotRun("no snapshots (" + why + "): " + asked, "leave it out");
}

// Every step of --keys is checked before the plug-in starts. The hint names
// boxsim as it was started (build/boxsim, or a script's full path), since it
// is seldom on the PATH.
void checkSteps(const std::string& keys, const std::string& program) {
    for (const std::string& step : sim::splitSteps(keys)) {
        const std::optional<sim::Step> parsed = sim::parseStep(step);
        if (!parsed)
            cannotRun(sim::wrongStepText(step, " in --keys"), asTyped(program) + " --help lists the steps");
        if (std::holds_alternative<sim::SnapshotStep>(*parsed))
            refuseSnapshots("--keys' " + sim::trimmedStepText(step));
    }
}

// A snapshot that fails does not stop the run (the plug-in still gets the
// steps after it), but boxsim's status says so at the end.
bool snapshotFailed = false;

void snapshot(const std::string& path) {
    std::string error;
    if (path.empty()) return;
    if (sim::writeSnapshot(path, &error)) return;
    snapshotFailed = true;
    std::fprintf(stderr, "boxsim: cannot write the snapshot (%s): %s\n", error.c_str(), path.c_str());
}

// The front end that shows the screen, if any; boxsim ends through endBoxsim.
// Never destroyed: an exit() from inside a library (Xlib's, when the display
// has gone) must not run the front end's teardown against that library again.
// Every orderly way out stops it first.
std::unique_ptr<sim::FrontEnd>& frontEnd = *new std::unique_ptr<sim::FrontEnd>;

// After the front end gave the terminal back: why boxsim ended, for the person
// who watched it (headless runs say what they must on their own).
void sayWhyItEnded(const std::string& why) {
    if (frontEnd) std::fprintf(stderr, "boxsim: %s\n", why.c_str());
}

// Every way out of boxsim but the plug-in's return passes here.
[[noreturn]] void endBoxsim(int status, const std::string& why) {
    if (frontEnd) frontEnd->stop();
    sayWhyItEnded(why + " (status " + std::to_string(status) + ")");
    // No decoder plays on without its host.
    sim::endAllChildGroups();
    std::fflush(nullptr);
    std::_Exit(status);  // the plug-in is mid-run: no destructors
}

// Dies of `sig` as it would have without the handler, the terminal given back
// and its children's groups ended first.
void endBySignal(int sig) {
    if (frontEnd) frontEnd->stop();
    const char* name = ::sigabbrev_np(sig);
    sayWhyItEnded(name ? std::string("ended by SIG") + name : "ended by signal " + std::to_string(sig));
    sim::endAllChildGroups();
    std::fflush(nullptr);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    std::_Exit(128 + sig);
}

FrontEndKind chooseFrontEnd(const Options& o) {
    if (o.frontEnd != FrontEndKind::Default) return o.frontEnd;
    if (!o.haveKeys && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return FrontEndKind::Tty;
    return FrontEndKind::Headless;
}

// Any way out but the signals main watches ends the children's groups too.
void installEndings() {
    // A reader of our output that goes away is no reason to die; writes just fail.
    ::signal(SIGPIPE, SIG_IGN);
    sim::endChildGroupsWithThisProcess();
    // Any other way out, such as a library's exit() (Xlib's, when the window's
    // display goes away), ends the children's groups too. Registered after the
    // loop exists, so it runs while the loop still does.
    std::atexit([] { sim::endAllChildGroups(); });
}

void setUpHost(const Options& o) {
    if (!o.root.empty()) ::setenv("QELBAR_ROOT", absolutePath(o.root).c_str(), 1);
    if (o.fontSize > 0) sim::setFontSize(o.fontSize);
    if (!o.trace.empty() && !sim::setTraceFile(o.trace))
        cannotRun(std::string("cannot open the trace (") + std::strerror(errno) + "): " + o.trace,
                  "give --trace a file in a folder that exists and can be written");
    sim::followVideoPlane();
}

// What the script's steps that are not keys do, and how its end ends boxsim.
// --snapshot is written when the script runs out, or when the plug-in returns
// first (`snapshotDue` tells which has not happened yet).
void connectScript(sim::KeyScript& script, const Options& o, bool& snapshotDue) {
    // --keys was checked whole before: only standard input brings unknown steps.
    script.onInvalidStep = [](const std::string& step) {
        std::string problem;
        sim::parseStep(step, &problem);
        const std::string m = problem.empty()
                                  ? "unknown step \"" + step + "\" ignored (the step help lists them)"
                                  : "step \"" + step + "\" ignored: " + problem;
        if (frontEnd)
            frontEnd->showMessage(m);
        else
            std::fprintf(stderr, "boxsim: %s\n", m.c_str());
    };
    // The steps after a wait:exit that saw no exit would run against a state
    // the script did not mean: it ends as a script that ran out does.
    script.onStepFailed = [](const std::string& why) {
        std::fprintf(stderr, "boxsim: key script stopped: %s\n", why.c_str());
        endBoxsim(kScriptEnded, "a step of the key script failed");
    };
    script.onSnapshot = snapshot;
    script.onHelp = [] {
        if (frontEnd)
            frontEnd->showKeyList();
        else
            std::fputs(helpText().c_str(), stderr);
    };
    script.onExhausted = [&snapshotDue, path = o.snapshot] {
        if (snapshotDue) snapshot(path);
        snapshotDue = false;
        std::fprintf(stderr, "boxsim: key script ended before the plug-in returned\n");
        endBoxsim(kScriptEnded, "the key script ran out");
    };
}

// The steps of --keys, checked whole first; headless without them, standard input.
void feedScript(sim::KeyScript& script, const Options& o, FrontEndKind kind) {
    if (!o.snapshot.empty()) refuseSnapshots("--snapshot");
    if (o.haveKeys) {
        checkSteps(o.keys, o.program);
        script.addSteps(o.keys);
    }
    if (kind != FrontEndKind::Headless) return;
    if (o.haveKeys)
        script.finishInput();
    else
        script.watchFd(STDIN_FILENO);
}

using PluginEntry = int (*)(PluginParam*);

// dlerror() without the path it starts with and the loader's "cannot open
// shared object file", which say nothing the refusal does not.
std::string whyNotLoaded(const std::string& path, const char* dlError) {
    std::string why = dlError ? dlError : "unknown error";
    if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);
    const std::string openFailed = "cannot open shared object file: ";
    if (why.rfind(openFailed, 0) == 0) why.erase(0, openFailed.size());
    return why;
}

PluginEntry loadPlugin(const std::string& argument) {
    constexpr char kRemedy[] = "give the path of a built plug-in, such as build/rodere_varo.so";
    const std::string path = sim::pluginPath(argument);
    // The handle is never closed: objects of the plug-in may outlive the call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW);
    if (!handle) {
        const std::string loader = whyNotLoaded(path, ::dlerror());
        const std::string why = sim::whyNoPlugin(path);
        cannotRun("cannot load the plug-in (" + (why.empty() ? loader : why) + "): " + path, kRemedy);
    }
    auto entry = reinterpret_cast<PluginEntry>(::dlsym(handle, "plugin_exec"));
    if (!entry) cannotRun("no plug-in of the box (it has no plugin_exec): " + path, kRemedy);
    return entry;
}

void startFrontEnd(FrontEndKind kind, sim::KeyScript& script) {
    if (kind == FrontEndKind::Headless) return;
    const bool tty = kind == FrontEndKind::Tty;
    const char* otherKinds =
        tty ? "try --frontend sdl, or headless with --keys" : "try --frontend tty or headless";
    std::string error;
    frontEnd = tty ? sim::makeTtyFrontEnd() : sim::makeSdlFrontEnd(&error);
    if (!frontEnd) cannotRun(error, otherKinds);
    frontEnd->onClosed = [](const std::string& why) { endBoxsim(kScriptEnded, why); };
    if (!frontEnd->start(script, &error)) {
        frontEnd.reset();
        cannotRun(error, otherKinds);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    sim::setGuardianTitleArea(argc, argv);
    const sim::SignalWatch endSignals(sim::EventLoop::instance(), {SIGINT, SIGTERM, SIGHUP}, endBySignal);
    installEndings();
    setUpHost(o);
    const FrontEndKind kind = chooseFrontEnd(o);
    sim::KeyScript script;
    bool snapshotDue = !o.snapshot.empty();
    connectScript(script, o, snapshotDue);
    feedScript(script, o, kind);
    const PluginEntry entry = loadPlugin(o.plugin);
    startFrontEnd(kind, script);

    script.install();
    const int result = entry(nullptr);
    if (snapshotDue) snapshot(o.snapshot);
    if (frontEnd) frontEnd->stop();
    const bool pictureMissing = result == 0 && snapshotFailed;
    sayWhyItEnded("the plug-in returned " + std::to_string(result) +
                  (pictureMissing ? ", but a snapshot could not be written (status " +
                                        std::to_string(kSnapshotFailed) + ")"
                                  : ""));
    sim::endAllChildGroups();
    std::fflush(nullptr);
    return pictureMissing ? kSnapshotFailed : result;
}
