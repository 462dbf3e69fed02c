// The tests' own child-process runner and the check that no test leaves a
// process behind: both must be able to fail.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "children.h"
#include "childrun.h"
#include "temproot.h"

namespace {

using testing_support::ChildRun;
using testing_support::TempRoot;

const std::string kGroupTool = std::string(TOOLS_DIR) + "/child_group";

// "pid=P pgid=G grandchild=C": the grandchild's pid.
pid_t grandchildOf(ChildRun& child) {
    EXPECT_TRUE(
        child.waitForOutput([](const std::string& out) { return out.find('\n') != std::string::npos; }, 10));
    const std::string out = child.out();
    const size_t at = out.find("grandchild=");
    return at == std::string::npos ? 0 : static_cast<pid_t>(std::stol(out.substr(at + 11)));
}

TEST(TestHarness, EnvironmentEntriesReplaceTheTestsOwn) {
    TempRoot root;
    ::setenv("HARNESS_PROBE", "old", 1);
    const testing_support::RunResult r = testing_support::run({"/usr/bin/env"}, root.path("env"), 10,
                                                              {{"HARNESS_PROBE=new", "HARNESS_ADDED=1"}});
    ::unsetenv("HARNESS_PROBE");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int probes = 0;
    for (const std::string& line : testing_support::lines(r.out)) {
        if (line.rfind("HARNESS_PROBE=", 0) == 0) {
            ++probes;
            EXPECT_EQ(line, "HARNESS_PROBE=new");
        }
    }
    EXPECT_EQ(probes, 1);
    EXPECT_NE(r.out.find("\nHARNESS_ADDED=1\n"), std::string::npos) << r.out;
}

TEST(TestHarness, AChildPastItsLimitIsKilledWithItsGroup) {
    TempRoot root;
    ChildRun child({kGroupTool}, root.path("group"));
    ASSERT_TRUE(child.started());
    const pid_t grandchild = grandchildOf(child);
    ASSERT_GT(grandchild, 0);
    EXPECT_FALSE(child.waitOrKill(0.2));
    EXPECT_TRUE(child.killedBy(SIGKILL));
    const double deadline = testing_support::monotonicSeconds() + 10;
    while (!testing_support::processEnded(grandchild) && testing_support::pauseUntil(deadline)) {
    }
    ASSERT_TRUE(testing_support::processEnded(grandchild));
    EXPECT_TRUE(testing_support::endChildren(0).empty()) << "the ended grandchild is reaped";
    EXPECT_TRUE(testing_support::processGone(grandchild));
}

// A grandchild whose parent died comes back to the test program, and the
// check at the end of each test finds it, ends it and names it.
TEST(TestHarness, TheLeftoverCheckFindsAnOrphanedGrandchild) {
    TempRoot root;
    pid_t grandchild = 0;
    {
        ChildRun child({kGroupTool}, root.path("group"));
        ASSERT_TRUE(child.started());
        grandchild = grandchildOf(child);
        ASSERT_GT(grandchild, 0);
        ::kill(child.pid(), SIGKILL);  // the child alone: its grandchild lives on
        ASSERT_TRUE(child.waitFor(10));
    }
    const std::vector<testing_support::ChildInfo> left = testing_support::endChildren(0.1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].pid, grandchild);
    EXPECT_NE(left[0].command.find("child_group"), std::string::npos) << left[0].command;
    EXPECT_TRUE(testing_support::processGone(grandchild));
}

}  // namespace
