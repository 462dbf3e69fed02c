// boxsim's own checks, before any plug-in runs (the plug-in suites run it for real).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "childrun.h"
#include "temproot.h"

TEST(BoxsimTest, RefusesBadUsageWithStatusTwo) {
    testing_support::TempRoot root;
    const std::string host = std::string(BUILD_DIR) + "/libhostsim.so";  // a library without plugin_exec
    struct Row {
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {{}, "no plug-in given"},
        {{"--bogus", host}, "unknown option --bogus"},
        {{"--fontsize", "0", host}, "--fontsize needs a positive number"},
        {{"--fontsize"}, "--fontsize needs a value"},
        {{"--keys", "ok,jump", host}, "unknown key-script step \"jump\""},
        {{"--trace", root.path("/no/such/dir/trace"), host}, "cannot open trace file"},
        {{root.path("/missing.so")}, "cannot load plug-in"},
        {{host}, "has no plugin_exec"},
        {{host, host}, "only one plug-in"},
    };
    for (const Row& r : rows) {
        std::vector<std::string> argv = {BOXSIM_PATH};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        SCOPED_TRACE(testing::PrintToString(argv));
        const testing_support::RunResult o = testing_support::run(argv, root.path("/boxsim"), 30);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_NE(o.err.find(r.message), std::string::npos) << o.err;
    }
}
