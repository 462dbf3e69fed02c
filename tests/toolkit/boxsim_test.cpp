// boxsim's own checks, before any plug-in runs (the plug-in suites run it for real).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "childrun.h"
#include "temproot.h"

// A command line it cannot read shows how it is written; anything else that
// keeps the plug-in from running says in one line what failed and what to do.
TEST(BoxsimTest, RefusesWhatItCannotRunWithStatusTwo) {
    testing_support::TempRoot root;
    const std::string host = std::string(BUILD_DIR) + "/libhostsim.so";  // a library without plugin_exec
    enum Says { Usage, OneLine };
    struct Row {
        std::vector<std::string> args;
        const char* message;
        Says says;
    } rows[] = {
        {{}, "no plug-in given", Usage},
        {{"--bogus", host}, "unknown option --bogus", Usage},
        {{"--fontsize", "0", host}, "--fontsize needs a positive number", Usage},
        {{"--fontsize"}, "--fontsize needs a value", Usage},
        {{host, host}, "only one plug-in", Usage},
        {{"--keys", "ok,jump", host}, "unknown key-script step \"jump\" in --keys; ", OneLine},
        {{"--trace", root.path("/no/such/dir/trace"), host}, "cannot open trace file", OneLine},
        {{root.path("/missing.so")}, "cannot load plug-in", OneLine},
        {{host}, "(it has no plugin_exec)", OneLine},
        // A boxsim built without the drawn screen (the foreign test builds) has
        // neither front end, and says so first.
        {{"--frontend", "sdl", PLUGIN_PATH},
         BOXSIM_HAS_SCREEN ? "no display to open a window on" : "built without the drawn screen",
         OneLine},
        {{"--frontend", "tty", PLUGIN_PATH},
         BOXSIM_HAS_SCREEN ? "needs a terminal" : "built without the drawn screen",
         OneLine},
    };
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
            EXPECT_EQ(testing_support::lines(o.err).size(), 1u) << o.err;
            EXPECT_NE(o.err.find("; "), std::string::npos) << "what to do follows: " << o.err;
        }
    }
}
