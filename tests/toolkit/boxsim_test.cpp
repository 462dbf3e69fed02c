// boxsim's own checks, before any plug-in runs (the plug-in suites run it for real).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "temproot.h"

namespace {

struct Outcome {
    int status;
    std::string err;
};

Outcome runBoxsim(const testing_support::TempRoot& root, const std::string& args) {
    const std::string errFile = root.path("/boxsim.err");
    const std::string cmd = std::string(BOXSIM_PATH) + " " + args + " </dev/null >/dev/null 2>" + errFile;
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing_support::readFile(errFile)};
}

}  // namespace

TEST(BoxsimTest, RefusesBadUsageWithStatusTwo) {
    testing_support::TempRoot root;
    const std::string host = std::string(BUILD_DIR) + "/libhostsim.so";  // a library without plugin_exec
    struct Row {
        std::string args;
        const char* message;
    } rows[] = {
        {"", "no plug-in given"},
        {"--bogus " + host, "unknown option --bogus"},
        {"--fontsize 0 " + host, "--fontsize needs a positive number"},
        {"--fontsize", "--fontsize needs a value"},
        {"--keys ok,jump " + host, "unknown key-script step \"jump\""},
        {"--trace " + root.path("/no/such/dir/trace") + " " + host, "cannot open trace file"},
        {root.path("/missing.so"), "cannot load plug-in"},
        {host, "has no plugin_exec"},
        {host + " " + host, "only one plug-in"},
    };
    for (const Row& r : rows) {
        const Outcome o = runBoxsim(root, r.args);
        EXPECT_EQ(o.status, 2) << r.args;
        EXPECT_NE(o.err.find(r.message), std::string::npos) << r.args << ": " << o.err;
    }
}
