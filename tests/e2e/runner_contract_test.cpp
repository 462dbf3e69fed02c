// boxsim's own promises as a user meets them with the real plug-in: how a key
// script ends a run, steps from standard input, and the plug-in's one export.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "boxsimrun.h"

namespace {

using testing_support::Boxsim;
using testing_support::BoxsimResult;
using testing_support::TempRoot;

// boxsim with --keys `keys` (none for nullptr) and `input` on its standard
// input, closed after it, run to its end.
BoxsimResult runWithSteps(const TempRoot& root, const char* keys, const std::string& input) {
    testing_support::BoxsimOptions options;
    if (keys) options.args = {"--keys", keys};
    Boxsim boxsim(root, options);
    EXPECT_TRUE(boxsim.started());
    boxsim.send(input);
    boxsim.closeInput();
    boxsim.waitOrKill();
    return boxsim.result();
}

TEST(RunnerContract, HowTheKeyScriptEndsARun) {
    const struct {
        const char* name;
        bool decoder;       // false: the plug-in waits in its error box
        const char* keys;   // nullptr: the steps come from standard input
        const char* input;  // standard input, closed after it
        bool success;       // exit status 0, else any non-zero one
        size_t dumps;
        const char* stderrHas;  // "": nothing is asked of standard error
    } cases[] = {
        {"--keys ends while the player runs", true, "dump", "", false, 1, "script"},
        {"--keys ends in the error box", false, "", "", false, 0, "script"},
        {"standard input ends while the player runs", true, nullptr, "dump\n", false, 1, "script"},
        {"--keys with an unknown step runs nothing", true, "dump,jump", "", false, 0, "jump"},
        {"an unknown step from standard input is ignored", true, nullptr, "dump\njump\nexit\n", true, 1,
         "jump"},
        {"a step out of range from standard input is ignored, named as that", true, nullptr,
         "sleep:2147483648\ndump\nexit\n", true, 1,
         "step \"sleep:2147483648\" ignored: out of range (0 to 999999999 ms)"},
        {"steps left when the plug-in returns are dropped", true, "exit,dump,dump", "", true, 0, ""},
        {"standard input, CR LF lines", true, nullptr, "dump\r\n\r\nexit\r\n", true, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        if (c.decoder) testing_support::installDummyDecoder(root);
        root.writeSettings("0", "0", root.mkdirs("music"));

        const BoxsimResult r = runWithSteps(root, c.keys, c.input);
        ASSERT_TRUE(r.ended);
        ASSERT_GE(r.status, 0) << "a signal ended it: " << r.err;
        if (c.success) {
            EXPECT_EQ(r.status, 0) << r.err;
        } else {
            EXPECT_NE(r.status, 0) << r.err;
        }
        EXPECT_EQ(r.dumps.size(), c.dumps) << r.out;
        if (*c.stderrHas) {
            EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
        }
    }
}

// wait:exit takes the decoder's end that came since the key that stopped it,
// also when it was reaped before the step began; with no decoder left to
// wait for it stops the script at once, naming the step (status 3), and
// never waits for what cannot come.
TEST(RunnerContract, WaitExitTakesTheDecodersEndOrFailsAtOnce) {
    const struct {
        const char* keys;  // nullptr: "input" on standard input
        const char* input;
        int status;
        const char* stderrHas;  // "": nothing is asked of standard error
    } cases[] = {
        {"wait:exit,exit", "", 3,
         "boxsim: key script stopped: step 1, wait:exit, has no child process to wait for: none runs, and "
         "none has ended since the key script started\n"},
        {nullptr, "wait:exit\ndump\n", 3, "step 1, wait:exit, has no child process to wait for"},
        {"green,exit,wait:exit,wait:exit,exit", "", 3,
         "step 4, wait:exit, has no child process to wait for: none runs, and none has ended since step 3"},
        {"green,sleep:1500,exit,sleep:500,wait:exit,exit", "", 0, ""},
        {"green,exit,wait:exit,exit", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys ? c.keys : c.input);
        TempRoot root;
        root.write("/bin/vorbis", "#!/bin/sh\nexec sleep 30\n", 0755);
        root.write("/music/a.ogg", "not played: the decoder only sleeps");
        root.writeSettings("0", "0", root.path("/music"));
        const BoxsimResult r = runWithSteps(root, c.keys, c.input);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(r.dumps.empty()) << r.out;
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
    }
}

// Each line is a step as soon as it arrives: the dump comes while standard
// input is still open, and exit ends the run without waiting for its end.
TEST(RunnerContract, StepsFromStandardInputRunAsTheyArrive) {
    TempRoot root;
    testing_support::installDummyDecoder(root);
    root.writeSettings("0", "0", root.mkdirs("music"));
    Boxsim boxsim(root, {});
    ASSERT_TRUE(boxsim.started());

    ASSERT_TRUE(boxsim.send("dump\n"));
    std::string line;
    EXPECT_TRUE(boxsim.readLine(&line)) << "no dump while standard input stays open";
    ASSERT_TRUE(boxsim.send("exit\n"));
    boxsim.waitOrKill();
    boxsim.closeInput();
    const BoxsimResult r = boxsim.result();
    ASSERT_TRUE(r.ended) << "boxsim waited for the end of its input";
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u) << r.out;
    EXPECT_EQ(r.dumps[0]["windows"][0]["title"].asString(), " Tonfara");
}

std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        const std::string candidate = dirs.substr(start, colon - start) + "/" + program;
        if (colon > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = colon + 1;
    }
    return "";
}

// The host finds the entry by its plain C name; nothing else of the plug-in's
// own code is exported for the host's symbols to collide with. Instantiations
// of the standard library's templates keep the library's default visibility
// (an unoptimised build leaves some out of line), so those may show up too.
TEST(RunnerContract, ThePluginExportsOnlyPluginExecUnmangled) {
    const std::string nm = findOnPath("nm");
    if (nm.empty()) GTEST_SKIP() << "nm is not installed";
    TempRoot root;
    testing_support::ChildRun child({nm, "-D", "--defined-only", PLUGIN_PATH}, root.path("/nm"));
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitOrKill(testing_support::kBoxsimLimitSeconds));
    ASSERT_EQ(child.exitStatus(), 0) << child.err();

    std::vector<std::string> code;  // defined functions: type T (global) or W (weak)
    for (const std::string& line : testing_support::lines(child.out())) {
        const size_t type = line.find(' ');
        if (type == std::string::npos || type + 3 >= line.size()) continue;
        if (line[type + 1] != 'T' && line[type + 1] != 'W') continue;
        const std::string name = line.substr(type + 3);
        const bool standardLibrary =
            name.rfind("_ZNSt", 0) == 0 || name.rfind("_ZNKSt", 0) == 0 || name.rfind("_ZSt", 0) == 0;
        if (!standardLibrary) code.push_back(line.substr(type + 1));
    }
    EXPECT_EQ(code, std::vector<std::string>{"T plugin_exec"}) << child.out();
}

}  // namespace
