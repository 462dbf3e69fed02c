// boxsim's own checks, before any plug-in runs (the plug-in suites run it for real).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "childrun.h"
#include "temproot.h"

// A command line it cannot read shows how it is written; anything else that
// keeps the plug-in from running says what failed and what to do.
TEST(BoxsimTest, RefusesWhatItCannotRunWithStatusTwo) {
    testing_support::TempRoot root;
    const std::string host = std::string(BUILD_DIR) + "/libhostsim.so";  // a library without plugin_exec
    enum Says { Usage, OneLine };
    struct Row {
        std::vector<std::string> args;
        std::string message;
        Says says;
    };
    std::vector<Row> rows = {
        {{}, "no plug-in given", Usage},
        {{"--bogus", host}, "unknown option --bogus", Usage},
        {{"--fontsize", "0", host}, "--fontsize needs a positive number", Usage},
        {{"--fontsize"}, "--fontsize needs a value", Usage},
        {{host, host}, "only one plug-in", Usage},
        {{"--keys", "ok,jump", host}, "unknown key-script step \"jump\" in --keys", OneLine},
        {{"--keys", "ok,sleep:2147483648", host},
         "step \"sleep:2147483648\" in --keys: out of range (0 to 999999999 ms)",
         OneLine},
        {{"--trace", root.path("/no/such/dir/trace"), host},
         "cannot open the trace (No such file or directory): ",
         OneLine},
        {{root.path("/missing.so")},
         "cannot load the plug-in (No such file or directory): " + root.path("/missing.so") + "\n",
         OneLine},
        {{host}, "(it has no plugin_exec)", OneLine},
        // A boxsim built without the drawn screen (the foreign test builds) has
        // no window and writes no snapshot, and says so first; its terminal
        // is there where ncursesw is (the box's machine).
        {{"--frontend", "sdl", PLUGIN_PATH},
         BOXSIM_HAS_SCREEN ? "no display to open a window on" : "built without the drawn screen",
         OneLine},
        {{"--frontend", "tty", PLUGIN_PATH},
         BOXSIM_HAS_TTY ? "needs a terminal" : "built without the drawn screen",
         OneLine},
    };
    if (!BOXSIM_HAS_SCREEN) {
        // Refused before the plug-in runs, not a status 4 after it.
        const std::string why = "no snapshots (built without the drawn screen): ";
        const std::string picture = root.path("/s.png");
        rows.push_back({{"--snapshot", picture, PLUGIN_PATH}, why + "--snapshot", OneLine});
        rows.push_back({{"--keys", "dump,snapshot:" + picture + ",exit", PLUGIN_PATH},
                        why + "--keys' snapshot:" + picture,
                        OneLine});
    }
    testing_support::ChildOptions noDisplay;
    noDisplay.env = {"DISPLAY=", "WAYLAND_DISPLAY="};
    for (const Row& r : rows) {
        std::vector<std::string> argv = {BOXSIM_PATH};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        SCOPED_TRACE(testing::PrintToString(argv));
        const testing_support::RunResult o = testing_support::run(argv, root.path("/boxsim"), 30, noDisplay);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.err.rfind("boxsim: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(r.message), std::string::npos) << o.err;
        if (r.says == Usage) {
            EXPECT_NE(o.err.find("\nusage: boxsim "), std::string::npos) << o.err;
        } else {
            // The cause on a first line that fits a terminal; what to do after
            // it, or on a line of its own where the two do not fit.
            const std::vector<std::string> said = testing_support::lines(o.err);
            ASSERT_FALSE(said.empty());
            // A path named comes last and counts as a short one, wherever
            // the test's folders are.
            std::string first = said[0];
            for (const std::string& path : {root.dir(), std::string(BUILD_DIR)})
                for (size_t at; (at = first.find(path)) != std::string::npos;)
                    first.replace(at, path.size(), "/t");
            EXPECT_LE(first.size(), 80u) << said[0];
            const bool oneLine = said.size() == 1 && said[0].find("; ") != std::string::npos;
            const bool hintBelow =
                said.size() == 2 && said[1].rfind("  ", 0) == 0 && first.size() + said[1].size() > 80;
            EXPECT_TRUE(oneLine || hintBelow) << o.err;
        }
    }
}

// The plug-in argument is the file it names, as a path: a bare name is the
// file in the folder boxsim runs in, never another of that name that dlopen
// would find on its search path (boxsim's RUNPATH holds the build's plug-in).
// A file that is there but is no plug-in is refused as that.
TEST(BoxsimTest, APluginArgumentIsTheFileItNamesAndNoPluginIsRefusedAsThat) {
    testing_support::TempRoot root;
    // The first bytes of a shared object for 64-bit ARM, a machine no suite runs on.
    std::string armObject(64, '\0');
    armObject.replace(0, 7,
                      "\x7f"
                      "ELF\x02\x01\x01");
    armObject[16] = 3;       // ET_DYN
    armObject[18] = '\xb7';  // EM_AARCH64
    const std::string here = root.mkdirs("/here");
    root.write("/here/rodere_varo.so", armObject);
    root.write("/here/README.md", "# not a plug-in\n");
    root.mkdirs("/here/folder.so");
    const struct {
        const char* argument;
        std::string says;
    } rows[] = {
        {"rodere_varo.so", "cannot load the plug-in (built for 64-bit ARM, not "},
        {"./rodere_varo.so", "cannot load the plug-in (built for 64-bit ARM, not "},
        {"README.md", "cannot load the plug-in (no plug-in: not an ELF object): ./README.md\n"},
        {"folder.so", "cannot load the plug-in (a folder, no plug-in): ./folder.so\n"},
    };
    // The child runs in the folder this test program is in.
    const std::string before = std::filesystem::current_path();
    std::filesystem::current_path(here);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.argument);
        const testing_support::RunResult o = testing_support::run(
            {BOXSIM_PATH, "--root", root.dir(), "--keys", "dump,exit", r.argument}, root.path("/boxsim"), 30);
        EXPECT_EQ(o.exitCode, 2) << o.out;
        EXPECT_EQ(o.out, "") << "it ran a plug-in";
        EXPECT_NE(o.err.find(r.says), std::string::npos) << o.err;
    }
    std::filesystem::current_path(before);
}

// --version names the project's version and the commit the source tree is at,
// with "uncommitted changes" after it when the tree held any; outside a git
// checkout it says the commit is unknown. Whether the tree holds changes now
// is not checked: a file edited after the build is no fault of boxsim.
TEST(BoxsimTest, VersionNamesTheProjectsVersionAndTheCommit) {
    testing_support::TempRoot root;
    // An empty prefix first: the tree is a checkout of its own, not a folder in another.
    const testing_support::RunResult head = testing_support::run(
        {"git", "-C", SOURCE_DIR, "rev-parse", "--show-prefix", "--verify", "HEAD"}, root.path("/git"), 30);
    const testing_support::RunResult o =
        testing_support::run({BOXSIM_PATH, "--version"}, root.path("/boxsim"), 30);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::string start = std::string("boxsim ") + PROJECT_VERSION;
    if (head.exitCode != 0 || head.out[0] != '\n') {
        EXPECT_EQ(o.out, start + ", built outside a git checkout (commit unknown)\n");
        return;
    }
    const std::string commit =
        start + ", built from commit " + head.out.substr(1, head.out.find('\n', 1) - 1);
    EXPECT_TRUE(o.out == commit + "\n" || o.out == commit + " with uncommitted changes\n") << o.out;
}

// The help and the usage fit an 80-column terminal, and the help names every
// exit status the README's table has.
TEST(BoxsimTest, HelpAndUsageFitEightyColumns) {
    testing_support::TempRoot root;
    const testing_support::RunResult help =
        testing_support::run({BOXSIM_PATH, "--help"}, root.path("/help"), 30);
    const testing_support::RunResult usage =
        testing_support::run({BOXSIM_PATH, "--bogus"}, root.path("/usage"), 30);
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(usage.exitCode, 2) << usage.err;
    for (const std::string& text : {help.out, usage.err})
        for (const std::string& line : testing_support::lines(text)) EXPECT_LE(line.size(), 80u) << line;
    for (const char* status : {"\n  N ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  128+N "})
        EXPECT_NE(help.out.find(status), std::string::npos) << status;
}
