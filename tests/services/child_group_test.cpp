// Nothing of a child's process group outlives the child: when it ends, when it
// is killed and when its container is deleted, grandchildren are ended too
// (SIGTERM, then SIGKILL after the grace period). Counted from /proc.
#include <cstdio>
#include <optional>

#include "child_test_support.h"
#include "children.h"

namespace {

using namespace child_tests;

struct Pids {
    pid_t child = 0, grandchild = 0;
};

// Both numbers must be there, so the result stays empty while output is still arriving and a loop
// can poll it: "pid=12 " converts one number, not two.
std::optional<Pids> parsePids(const std::string& output) {
    Pids p;
    if (std::sscanf(output.c_str(), "pid=%d grandchild=%d", &p.child, &p.grandchild) != 2)
        return std::nullopt;
    return p;
}

// What is done to the container once both pids are known; DeleteAfterExit waits for the exit
// report first.
enum class Action { None, Kill, DeleteRunning, DeleteAfterExit };

struct GroupCase {
    const char* what;
    const char* mode;
    Action action;
    std::optional<int> exit;  // the status reported, if one is
};

TEST_F(ChildProcessTest, NoMemberOfTheChildsGroupOutlivesIt) {
    const GroupCase cases[] = {
        {"ends, grandchild keeps the pipes", "hold", Action::None, 0},
        {"ends, grandchild ignores SIGTERM", "ignore-term", Action::None, 0},
        {"killed, grandchild ignores SIGTERM", "stay", Action::Kill, 128 + SIGTERM},
        {"deleted while it runs", "stay", Action::DeleteRunning, std::nullopt},
        {"deleted after its end, grandchild still there", "ignore-term", Action::DeleteAfterExit, 0},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> exits;
        std::string output;
        // On the heap because two of the cases delete it midway. They set the pointer to null,
        // which makes the delete at the end of the round harmless.
        auto* container = new eConsoleAppContainer(eString(toolCommand("child_grandchild", {c.mode})));
        container->appClosed.connect([&](int status) { exits.push_back(status); });
        container->dataAvail.connect([&](eString data) { output += data; });
        // Read now, as the container may be gone by the time the group is counted.
        const pid_t group = container->getPid();
        // Acting sooner could end the child before its grandchild exists, and the case would prove
        // nothing.
        ASSERT_TRUE(runLoopUntil([&] { return parsePids(output).has_value(); })) << output;
        const Pids pids = *parsePids(output);
        EXPECT_EQ(pids.child, group);

        switch (c.action) {
            case Action::None:
                break;
            case Action::Kill:
                container->kill();
                break;
            case Action::DeleteRunning:
                delete container;
                container = nullptr;
                break;
            case Action::DeleteAfterExit:
                // The exit is reported while the grandchild still runs, so the report does not
                // wait for the group to empty.
                ASSERT_TRUE(runLoopUntil([&] { return !exits.empty(); }));
                // The grandchild ignores SIGTERM: it is still there, its SIGKILL pending.
                EXPECT_FALSE(runningGroupMembers(group).empty());
                delete container;
                container = nullptr;
                break;
        }
        // Polled through the loop, because a member that ignores SIGTERM goes only after the grace
        // period.
        EXPECT_TRUE(runLoopUntil([&] { return runningGroupMembers(group).empty(); }))
            << "group " << group << " lives on";
        EXPECT_TRUE(processEnded(pids.grandchild));
        if (c.exit) {
            EXPECT_TRUE(runLoopUntil([&] { return !exits.empty(); }));
            // Comparing the whole vector also catches a second report. A killed child gives 128 +
            // 15 = 143.
            EXPECT_EQ(exits, std::vector<int>{*c.exit});
        } else {
            // No event marks a report that never comes, so the loop gets some time in which a
            // wrong one would show.
            runLoopFor(150);
            EXPECT_TRUE(exits.empty());
        }
        // Ending is not enough for the child: it must be reaped too, or it stays a zombie.
        EXPECT_TRUE(runLoopUntil([&] { return processGone(pids.child); })) << "the child is a zombie";
        EXPECT_TRUE(runLoopUntil([] { return sim::pendingOrphanCount() == 0; }));
        delete container;
        // Leaves no process behind for the next round when an expectation above has failed.
        killGroup(group);
    }
}

}  // namespace
