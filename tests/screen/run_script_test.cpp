// scripts/run on a terminal, on a build made before (BOXSIM_BUILD): however
// boxsim ends, SIGKILL too, the terminal is as it was before, and boxsim's
// status is passed on; its own errors are one line each, the usage only for
// a command line it cannot read; and from a fresh clone, what it says while
// it builds and makes the demo stays off the standard output that a pipe reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "children.h"
#include "childrun.h"
#include "json_reader.h"
#include "posix/uniquefd.h"
#include "pty_run.h"
#include "screen_fixture.h"

namespace screen_tests {
namespace {

constexpr double kLimit = 20;
const std::string kScript = std::string(SOURCE_DIR) + "/scripts/run";

// A build folder as scripts/run uses one, made of links to this build: its
// demo root is the box's root, so that everything the run writes stays in it.
std::string linkedBuild(const BoxRoot& box) {
    const std::string build = box.root.mkdirs("build");
    EXPECT_EQ(::symlink(BOXSIM_PATH, (build + "/boxsim").c_str()), 0);
    EXPECT_EQ(::symlink(PLUGIN_PATH, (build + "/rodere_varo.so").c_str()), 0);
    EXPECT_EQ(::symlink(box.root.dir().c_str(), (build + "/root").c_str()), 0);
    box.root.write("/music/Harbour at Dusk.mvi", "");  // the demo music is there: none is made
    return build;
}

// The terminal's slave side, as the process `pid` has it on standard input.
sim::UniqueFd terminalOf(pid_t pid) {
    char target[PATH_MAX] = {};
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/0";
    if (::readlink(link.c_str(), target, sizeof target - 1) <= 0) return sim::UniqueFd();
    return sim::UniqueFd(::open(target, O_RDWR | O_NOCTTY | O_CLOEXEC));
}

// The boxsim that the script `script` runs, once it runs (the script itself, should it exec it).
pid_t boxsimOf(pid_t script) {
    pid_t found = -1;
    const auto isBoxsim = [](const testing_support::ChildInfo& c) {
        return !c.zombie && c.command.find("/boxsim ") != std::string::npos;
    };
    testing_support::eventually([&] {
        for (const testing_support::ChildInfo& c : testing_support::childrenOfThisProcess())
            if (c.pid == script && isBoxsim(c)) found = c.pid;
        for (const testing_support::ChildInfo& c : testing_support::childrenOf(script))
            if (isBoxsim(c)) found = c.pid;
        return found > 0;
    });
    return found;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(RunScript, TheTerminalIsAsBeforeHoweverBoxsimEnds) {
    enum class End { Quit, KillBoxsim, InterruptTheGroup, TerminateTheScript };
    struct Case {
        const char* name;
        End end;
        int status;             // of scripts/run: boxsim's, as the shell shows it
        const char* stderrHas;  // "" asks nothing
        std::string term = "xterm";
    } cases[] = {
        {"q closes the player", End::Quit, 0, ""},
        {"boxsim gets SIGKILL", End::KillBoxsim, 128 + SIGKILL, "scripts/run: boxsim ended by SIGKILL"},
        {"SIGINT to the terminal's group", End::InterruptTheGroup, 128 + SIGINT, "ended by SIGINT"},
        {"SIGTERM to the script alone", End::TerminateTheScript, 128 + SIGTERM, "ended by SIGTERM"},
        {"SIGKILL on a terminal without an alternate screen", End::KillBoxsim, 128 + SIGKILL,
         "scripts/run: boxsim ended by SIGKILL", "vt100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRoot box({"long.ogg"}, "0", "0", 60.0);
        const std::string marker = "BOXSIM_TEST_RUN=" + box.root.dir();
        PtyRun tty({"/usr/bin/env", "BOXSIM_BUILD=" + linkedBuild(box), marker, "/bin/bash", kScript}, 100,
                   30, box.root.path("/run"), {"TERM=" + c.term});
        ASSERT_TRUE(tty.started());
        const sim::UniqueFd terminal = terminalOf(tty.pid());
        ASSERT_TRUE(terminal) << "the script's terminal";
        ASSERT_TRUE(tty.waitFor("long.ogg", kLimit)) << tty.output();
        const pid_t boxsim = boxsimOf(tty.pid());
        ASSERT_GT(boxsim, 0) << tty.output();
        switch (c.end) {
            case End::Quit:
                tty.type("q");
                break;
            case End::KillBoxsim:
                tty.type("g");  // a decoder that must end with it
                ASSERT_TRUE(testing_support::eventually([&] {
                    return !testing_support::childrenOf(boxsim).empty();
                })) << tty.output();
                ::kill(boxsim, SIGKILL);
                break;
            case End::InterruptTheGroup:
                ::kill(-tty.pid(), SIGINT);  // the session's leader leads the foreground group
                break;
            case End::TerminateTheScript:
                ::kill(tty.pid(), SIGTERM);
                break;
        }
        ASSERT_TRUE(tty.waitExit(kLimit));
        EXPECT_EQ(tty.exitStatus(), c.status);
        termios modes{};
        ASSERT_EQ(::tcgetattr(terminal.get(), &modes), 0);
        EXPECT_TRUE(modes.c_lflag & ECHO) << "echo is back";
        EXPECT_TRUE(modes.c_lflag & ICANON) << "lines are back";
        EXPECT_TRUE(modes.c_lflag & ISIG) << "Ctrl-C is back";
        const std::string& out = tty.output();
        EXPECT_EQ(modesLeftSet(out, c.term), std::vector<std::string>{});
        if (const std::string rmcup = terminfoString(c.term, "rmcup"); !rmcup.empty()) {
            // Left once: a second time would put the cursor back above boxsim's last lines.
            EXPECT_EQ(count(out, rmcup), 1u);
        } else {
            // Nothing of boxsim's screen is left.
            const std::string clear = terminfoString(c.term, "clear");
            ASSERT_NE(out.rfind(clear), std::string::npos);
            EXPECT_EQ(shownText(out.substr(out.rfind(clear))), "");
        }
        const std::string err = testing_support::readFile(box.root.path("/run.err"));
        EXPECT_NE(err.find(c.stderrHas), std::string::npos) << err;
        EXPECT_TRUE(testing_support::eventually([&] {
            return testing_support::processesMarked(marker).empty();
        })) << "left running: "
            << testing_support::processesMarked(marker).size();
    }
}

TEST(RunScript, ItsOwnErrorsSayWhatToDo) {
    testing_support::TempRoot root;
    struct Row {
        std::vector<std::string> args;
        std::vector<std::string> env;
        int status;
        const char* message;
        bool usage;
    } rows[] = {
        {{"--bogus"}, {}, 2, "scripts/run: unknown option \"--bogus\"", true},
        {{"--keys"}, {}, 2, "scripts/run: --keys needs a value", true},
        {{"--sdl", "--keys", "exit"}, {}, 2, "scripts/run: --sdl and --keys are alternatives", true},
        {{"--keys", "dump", "--keys", "exit"}, {}, 2, "scripts/run: --keys is given twice", true},
        {{"--sdl"}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, 2, "--sdl needs a display", false},
        {{}, {"BOXSIM_BUILD=" + root.path("/none")}, 1, "is no folder; give a build folder", false},
        {{}, {"BOXSIM_BUILD=" + root.dir()}, 1, "holds no boxsim; build it there first", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        std::vector<std::string> argv = {"/bin/bash", kScript};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        testing_support::ChildOptions options;
        options.env = r.env;
        const testing_support::RunResult o = testing_support::run(argv, root.path("/run"), kLimit, options);
        EXPECT_EQ(o.exitCode, r.status);
        EXPECT_NE(o.err.find(r.message), std::string::npos) << o.err;
        const std::vector<std::string> lines = testing_support::lines(o.err);
        if (r.usage) {
            ASSERT_EQ(lines.size(), 2u) << o.err;
            EXPECT_EQ(lines[1].rfind("usage: scripts/run ", 0), 0u) << o.err;
        } else {
            EXPECT_EQ(lines.size(), 1u) << o.err;
        }
    }
}

// A clone that has never been built: scripts/run and the demo maker as they
// are, the package check answering as apt does, and a cmake on the PATH that
// "builds" by linking this build's programs into place, with progress lines.
struct FreshClone {
    testing_support::TempRoot root;
    std::string top = root.mkdirs("clone");
    std::vector<std::string> env;

    FreshClone() {
        root.mkdirs("clone/scripts");
        for (const char* script : {"run", "make-demo-music"})
            EXPECT_EQ(::symlink((std::string(SOURCE_DIR) + "/scripts/" + script).c_str(),
                                (top + "/scripts/" + script).c_str()),
                      0);
        root.write("/clone/scripts/install-deps", "#!/bin/sh\necho 'Reading package lists... Done'\n", 0755);
        root.write(
            "/fake-bin/cmake",
            "#!/bin/sh\n"
            "if [ \"$1\" = -S ]; then mkdir -p \"$4\" && : >\"$4/CMakeCache.txt\"; exit; fi\n"
            "b=$2\n"
            "echo '[ 50%] Building CXX object sim/runner/boxsim.cpp.o'\n"
            "mkdir -p \"$b/root/bin\" \"$b/tests/tools\" \"$b/demo\" &&\n"
            "  ln -sf \"$REAL_BOXSIM\" \"$b/boxsim\" && ln -sf \"$REAL_PLUGIN\" \"$b/rodere_varo.so\" &&\n"
            "  ln -sf \"$REAL_VORBIS\" \"$b/root/bin/vorbis\" &&\n"
            "  ln -sf \"$REAL_MAKE_OGG\" \"$b/tests/tools/make_ogg\" &&\n"
            "  ln -sf \"$REAL_STILL\" \"$b/demo/harbour_at_dusk.mvi\" &&\n"
            "  echo '[100%] Built target boxsim'\n",
            0755);
        const char* path = ::getenv("PATH");
        env = {"PATH=" + root.path("/fake-bin") + ":" + (path ? path : "/usr/bin:/bin"),
               "REAL_BOXSIM=" BOXSIM_PATH,
               "REAL_PLUGIN=" PLUGIN_PATH,
               "REAL_VORBIS=" VORBIS_PATH,
               "REAL_MAKE_OGG=" TOOLS_DIR "/make_ogg",
               "REAL_STILL=" DEMO_STILL,
               "BOXSIM_BUILD=",
               "BOXSIM_TEST_RUN=" + root.dir()};
    }
};

TEST(RunScript, StandardOutputUnderKeysAndStdinIsTheDumpsAlone) {
    FreshClone clone;
    struct Row {
        std::vector<std::string> args;
        const char* input;
        std::vector<const char*> said;  // on standard error, in this order
    } rows[] = {
        {{"--keys", "dump,exit,exit"},
         "",
         {"Reading package lists", "Building the plug-in, boxsim", "Making the demo music folder",
          "Wrote the demo settings"}},
        {{"--reset", "-i"}, "dump\nexit\n", {"Wrote the demo settings"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args.back());
        std::vector<std::string> argv = {"/bin/bash", clone.top + "/scripts/run"};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        testing_support::ChildOptions options;
        options.env = clone.env;
        options.inputPipe = true;
        testing_support::ChildRun run(argv, clone.root.path("/run"), options);
        ASSERT_TRUE(run.started());
        run.writeInput(r.input);
        run.closeInput();
        ASSERT_TRUE(run.waitOrKill(60)) << run.err();
        EXPECT_EQ(run.exitStatus(), 0) << run.err();
        const std::vector<std::string> out = testing_support::lines(run.out());
        ASSERT_EQ(out.size(), 1u) << "standard output:\n" << run.out();
        testing_support::Json dump;
        std::string error;
        EXPECT_TRUE(testing_support::Json::parse(out[0], &dump, &error)) << error << ": " << out[0];
        const std::string err = run.err();
        size_t at = 0;
        for (const char* line : r.said) {
            at = err.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << " in:\n" << err;
        }
    }
    EXPECT_TRUE(testing_support::eventually(
        [&] { return testing_support::processesMarked("BOXSIM_TEST_RUN=" + clone.root.dir()).empty(); }));
}

// What the user types is taken from where the user stands, not from the
// checkout: a snapshot's file in a step, a build folder in BOXSIM_BUILD.
TEST(RunScript, PathsTheUserGivesAreTakenFromWhereTheUserStands) {
    FreshClone clone;
    const std::string elsewhere = clone.root.mkdirs("elsewhere");
    ASSERT_EQ(::symlink((clone.top + "/build").c_str(), (elsewhere + "/build-link").c_str()), 0);
    const struct {
        const char* build;  // BOXSIM_BUILD, relative to `elsewhere`; empty: the clone's own, built first
        const char* shot;
    } rows[] = {{"", "first.png"}, {"build-link", "second.png"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shot);
        testing_support::ChildOptions options;
        options.env = clone.env;
        options.env.push_back(std::string("BOXSIM_BUILD=") + r.build);
        const testing_support::RunResult o = testing_support::run(
            {"/bin/bash", "-c", "cd \"$0\" && exec /bin/bash \"$@\"", elsewhere, clone.top + "/scripts/run",
             "--keys", std::string("snapshot:") + r.shot + ",exit"},
            clone.root.path("/run"), 60, options);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(::access((elsewhere + "/" + r.shot).c_str(), F_OK), 0) << o.err;
        EXPECT_NE(::access((clone.top + "/" + r.shot).c_str(), F_OK), 0) << "written into the checkout";
    }
}

}  // namespace
}  // namespace screen_tests
