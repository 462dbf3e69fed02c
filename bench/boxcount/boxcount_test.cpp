// The PowerPC instruction counter (count-box with the insncount plug-in) on a
// program whose count is known by construction (known_calls.S): every way a
// call and a return are told apart is in each call of its measured function.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "childrun.h"
#include "temproot.h"

namespace {

using testing_support::TempRoot;

constexpr double kLimitSeconds = 60;  // finds a hang; the runs take a fraction of a second

// Why the counter cannot run here, or empty when it can.
std::string missingTools(const TempRoot& root) {
#ifdef COUNTER_SANITIZED
    return "the counter is a plug-in of qemu-ppc, which is not built with the sanitizers and cannot load one "
           "that is; the plain suite runs this test";
#endif
    if (std::string(KNOWN_CALLS_PATH).empty())
        return "powerpc-linux-gnu-gcc was not found when this build was configured";
    const auto r =
        testing_support::run({"/bin/sh", "-c",
                              "for t in qemu-ppc powerpc-linux-gnu-nm powerpc-linux-gnu-readelf; do "
                              "command -v $t >/dev/null || { echo $t; exit 1; }; done"},
                             root.path("/probe"), kLimitSeconds);
    if (r.exitCode == 0) return "";
    return "the counter needs " + r.out.substr(0, r.out.find('\n')) +
           " (scripts/bench --box installs qemu-user and the cross toolchain)";
}

// Skipped, with the reason, where the cross compiler or the emulator is
// missing, and in the sanitized build.
class BoxInstructionCount : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = missingTools(root);
        if (!missing.empty()) GTEST_SKIP() << missing;
    }
    testing_support::RunResult countBox(const std::string& pattern, const std::string& arg) const {
        return testing_support::run({COUNT_BOX_PATH, INSNCOUNT_PATH, "/", pattern, KNOWN_CALLS_PATH, arg},
                                    root.path("/count"), kLimitSeconds);
    }
    TempRoot root;
};

TEST_F(BoxInstructionCount, CountsEachCallOfTheFunctionWithItsCallees) {
    struct Case {
        const char* calls;
        const char* want;  // "CALLS INSTRUCTIONS": 21 instructions a call
    };
    for (const Case& c : std::vector<Case>{{"1", "1 21\n"}, {"7", "7 147\n"}, {"1000", "1000 21000\n"}}) {
        const auto r = countBox("measured", c.calls);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.want) << "calls: " << c.calls;
    }
}

TEST_F(BoxInstructionCount, APatternMustNameOneFunction) {
    struct Case {
        const char* pattern;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{{"nothing*", "0 functions"}, {"*a*", "functions of"}}) {
        const auto r = countBox(c.pattern, "1");
        EXPECT_NE(r.exitCode, 0) << c.pattern;
        EXPECT_EQ(r.out, "") << c.pattern;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.pattern << ": " << r.err;
    }
}

}  // namespace
