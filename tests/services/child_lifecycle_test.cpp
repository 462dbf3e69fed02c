// eConsoleAppContainer: the exit signal, kill, deletion and output.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_test_support.h"
#include "posix/stderrredirect.h"
#include "posix/uniquefd.h"
#include "temproot.h"

namespace {

using namespace child_tests;

// Compared as text, so the order of the keys and the spacing count: 3 gives
// {"ev":"exit","status":3}.
std::string exitRecord(int status) {
    return "{\"ev\":\"exit\",\"status\":" + std::to_string(status) + "}";
}

struct EndCase {
    std::vector<std::string> args;
    int status;
};

// A normal exit is reported as its own status, a death by signal as 128 plus the signal: SIGKILL,
// 9, gives 137. Each round checks the report, the reaping, the counter and the trace.
TEST_F(ChildProcessTest, ReportsHowTheChildEndedExactlyOnceFromTheLoop) {
    const std::vector<EndCase> cases = {
        {{"exit", "0"}, 0},
        {{"exit", "3"}, 3},
        {{"exit", "255"}, 255},
        {{"signal", std::to_string(SIGKILL)}, 128 + SIGKILL},
        {{"signal", std::to_string(SIGUSR1)}, 128 + SIGUSR1},
        {{"signal", std::to_string(SIGSEGV)}, 128 + SIGSEGV},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        sim::clearTrace();
        // The counter runs on from case to case, so each round compares against its value at the
        // start.
        const std::uint64_t notifiedBefore = exitsNotified();
        Reports reports;
        eConsoleAppContainer& child = start(toolCommand("child_status", c.args), reports);
        const pid_t pid = child.getPid();
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(reports.exits.empty()) << "reported from the constructor";

        ASSERT_TRUE(runLoopUntil([&] { return !reports.exits.empty(); }));
        // Keeps the loop going after the first report so that a second one would be seen.
        runLoopFor(150);
        EXPECT_EQ(reports.exits, std::vector<int>{c.status});
        EXPECT_FALSE(child.running());
        EXPECT_TRUE(processGone(pid)) << "not reaped";
        EXPECT_EQ(exitsNotified(), notifiedBefore + 1);
        const std::vector<std::string> expected = {
            "{\"ev\":\"spawn\",\"argv\":[" + sim::jsonQuote(toolPath("child_status")) + "," +
                sim::jsonQuote(c.args[0]) + "," + sim::jsonQuote(c.args[1]) + "]}",
            exitRecord(c.status),
        };
        // The whole trace is compared, so an extra record fails as well as a missing one.
        EXPECT_EQ(sim::traceEvents(), expected);
    }
}

TEST_F(ChildProcessTest, KillEndsTheChildWithTermAndTheExitFollows) {
    Reports reports;
    eConsoleAppContainer& child = start(toolCommand("child_status", {"sleep", "20000"}), reports);
    EXPECT_TRUE(child.running());
    child.kill();
    // kill() only sends the signal; the report waits for the loop, so a caller is never called
    // back from inside its own kill().
    EXPECT_TRUE(reports.exits.empty()) << "reported from kill()";
    ASSERT_TRUE(runLoopUntil([&] { return !reports.exits.empty(); }));
    EXPECT_EQ(reports.exits, std::vector<int>{128 + SIGTERM});
    EXPECT_FALSE(child.running());
    // One record each for the spawn, the kill and the exit.
    EXPECT_EQ(sim::traceEvents().size(), 3u);
    EXPECT_EQ(sim::traceEvents("kill"), std::vector<std::string>{"{\"ev\":\"kill\"}"});
    EXPECT_EQ(sim::traceEvents().back(), exitRecord(128 + SIGTERM));
}

TEST_F(ChildProcessTest, KillTwiceBeforeTheExitDoesNoHarm) {
    Reports reports;
    eConsoleAppContainer& child = start(toolCommand("child_status", {"sleep", "20000"}), reports);
    child.kill();
    child.kill();
    ASSERT_TRUE(runLoopUntil([&] { return !reports.exits.empty(); }));
    child.kill();  // after the exit as well
    runLoopFor(150);
    EXPECT_EQ(reports.exits, std::vector<int>{128 + SIGTERM});
    // Each call leaves a record, even the one after the exit, while the exit itself is recorded
    // and notified once.
    EXPECT_EQ(sim::traceEvents("kill").size(), 3u);
    EXPECT_EQ(sim::traceEvents("exit").size(), 1u);
    EXPECT_EQ(exitsNotified(), 1u);
}

TEST_F(ChildProcessTest, ChildIgnoringTermIsKilledAfterTheGracePeriod) {
    Reports reports;
    eConsoleAppContainer& child = start(toolCommand("child_ignore_term"), reports);
    // Without this wait SIGTERM could arrive before the child ignores it, and the status would be
    // 143 instead of 137.
    ASSERT_TRUE(runLoopUntil([&] { return reports.output == "ready\n"; }));
    child.kill();
    ASSERT_TRUE(runLoopUntil([&] { return !reports.exits.empty(); }));
    EXPECT_EQ(reports.exits, std::vector<int>{128 + SIGKILL});
    EXPECT_EQ(sim::pendingTimerCount(), 0u) << "escalation timer left behind";
}

TEST_F(ChildProcessTest, DeletingARunningContainerEndsTheChildWithoutAnExit) {
    struct DeleteCase {
        const char* what;
        std::string command;
        bool waitForReady;
    };
    const std::vector<DeleteCase> cases = {
        {"ends on SIGTERM", toolCommand("child_status", {"sleep", "20000"}), false},
        {"ignores SIGTERM", toolCommand("child_ignore_term"), true},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        sim::clearTrace();
        int exits = 0;
        std::string output;
        auto* child = new eConsoleAppContainer(eString(c.command));
        child->appClosed.connect([&](int) { ++exits; });
        child->dataAvail.connect([&](eString data) { output += data; });
        const pid_t pid = child->getPid();
        if (c.waitForReady) {
            ASSERT_TRUE(runLoopUntil([&] { return output == "ready\n"; }));
        }
        // Taken while the container lives, so the check after the delete needs only the
        // difference.
        const std::size_t live = sim::liveContainerCount();

        delete child;  // must not wait for the child
        EXPECT_EQ(sim::liveContainerCount(), live - 1);
        // The child now counts as an orphan, which the loop goes on ending and reaping until the
        // count is back at 0.
        EXPECT_EQ(sim::pendingOrphanCount(), 1u);
        ASSERT_TRUE(runLoopUntil([&] { return processGone(pid); })) << "child still there or a zombie";
        EXPECT_EQ(sim::pendingOrphanCount(), 0u);
        EXPECT_EQ(exits, 0);
        // Deleting the container also drops the notification and the trace record, not just the
        // call to the handler.
        EXPECT_EQ(exitsNotified(), 0u);
        EXPECT_TRUE(sim::traceEvents("exit").empty());
    }
}

TEST_F(ChildProcessTest, HandlersMayDeleteTheContainer) {
    {
        SCOPED_TRACE("in the exit handler");
        int exits = 0;
        auto* child = new eConsoleAppContainer(eString(toolCommand("child_status", {"exit", "4"})));
        child->appClosed.connect([&](int status) {
            ++exits;
            EXPECT_EQ(status, 4);
            // The container goes while its own signal is being emitted, so the emitting code must
            // not touch it afterwards.
            delete child;
        });
        ASSERT_TRUE(runLoopUntil([&] { return exits > 0; }));
        runLoopFor(150);
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(exitsNotified(), 1u);
    }
    {
        SCOPED_TRACE("in the output handler");
        int exits = 0;
        bool deleted = false;
        // 300000 bytes are more than a pipe holds by default on Linux, so there is still output to
        // come when the first piece deletes the container.
        auto* child = new eConsoleAppContainer(eString(toolCommand("child_flood", {"300000", "0", "0"})));
        const pid_t pid = child->getPid();
        child->appClosed.connect([&](int) { ++exits; });
        child->dataAvail.connect([&](eString) {
            ASSERT_FALSE(deleted) << "output after the container was deleted";
            deleted = true;
            delete child;
        });
        ASSERT_TRUE(runLoopUntil([&] { return deleted && processGone(pid); }));
        runLoopFor(150);
        EXPECT_EQ(exits, 0);
        // Still the 1 from the block above: this deleted container adds none.
        EXPECT_EQ(exitsNotified(), 1u);
    }
}

TEST_F(ChildProcessTest, AContainerThatIsNeverDeletedStillReportsAndReaps) {
    // Left alive on purpose, as a plug-in may leave its last track's container;
    // the sanitizer build checks that this is no leak.
    auto* child = new eConsoleAppContainer(eString(toolCommand("child_status", {"exit", "0"})));
    const pid_t pid = child->getPid();
    // Shared and captured by value because the container outlives this function; a reference to a
    // local would dangle.
    auto exits = std::make_shared<int>(0);
    child->appClosed.connect([exits](int) { ++*exits; });
    ASSERT_TRUE(runLoopUntil([&] { return *exits == 1 && processGone(pid); }));
}

// Sends this process's stderr to a file while it lives.
class StderrToFile {
public:
    explicit StderrToFile(const std::string& path)
        : file_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)), redirect_(file_.get()) {}

private:
    // Declared before redirect_, which needs the open descriptor when it is built and is undone
    // before the file closes.
    sim::UniqueFd file_;
    sim::StderrRedirect redirect_;
};

TEST_F(ChildProcessTest, AChattyChildNeverBlocksAndAllItsOutputComesFirst) {
    // 4194304 and 3145728 bytes, each far more than a pipe holds, so the child would hang if
    // either stream were left unread.
    const size_t outBytes = 4 << 20, errBytes = 3 << 20;
    testing_support::TempRoot root;
    const std::string errFile = root.path("stderr");
    Reports reports;
    size_t outputAtExit = 0;
    // Notes how much output had come when the exit was reported; equal to outBytes, it proves that
    // none came later.
    reports.onExit = [&](int) { outputAtExit = reports.output.size(); };
    {
        // The block puts stderr back before the file is measured.
        StderrToFile redirect(errFile);
        start(toolCommand("child_flood", {std::to_string(outBytes), std::to_string(errBytes), "5"}), reports);
        ASSERT_TRUE(runLoopUntil([&] { return !reports.exits.empty(); }, 10000));
    }
    EXPECT_EQ(reports.exits, std::vector<int>{5});
    EXPECT_EQ(outputAtExit, outBytes);
    EXPECT_EQ(reports.output.substr(0, 5), "abcde");
    struct stat st {};
    ASSERT_EQ(stat(errFile.c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), errBytes) << "stderr is copied to ours";
}

TEST_F(ChildProcessTest, AProgramThatCannotStartEndsWith127FromTheLoop) {
    testing_support::TempRoot root;
    // A valid script without the execute bit, so only the permission stops it.
    const std::string notExecutable = root.write("plain.txt", "#!/bin/sh\nexit 0\n", 0644);
    root.mkdirs("adir");
    // A missing file, one that may not be executed, a directory, and two command lines without a
    // word in them. All must look alike to the caller: 127, the status a shell gives for a command
    // not found.
    const std::vector<std::string> commands = {
        sim::shellQuote(root.path("missing")) + " -j x",
        sim::shellQuote(notExecutable),
        sim::shellQuote(root.path("adir")),
        "",
        "   ",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        sim::clearTrace();
        const std::uint64_t notifiedBefore = exitsNotified();
        Reports reports;
        StderrToFile quiet(root.path("stderr"));
        eConsoleAppContainer& child = start(command, reports);
        EXPECT_TRUE(reports.exits.empty()) << "reported from the constructor";
        // Already false although the exit is still to be reported.
        EXPECT_FALSE(child.running());
        child.kill();  // harmless without a child
        ASSERT_TRUE(runLoopUntil([&] { return !reports.exits.empty(); }));
        runLoopFor(150);
        EXPECT_EQ(reports.exits, std::vector<int>{127});
        EXPECT_EQ(exitsNotified(), notifiedBefore + 1);
        // The spawn, the kill above and the exit: a kill is recorded even without a child.
        ASSERT_EQ(sim::traceEvents().size(), 3u);
        EXPECT_EQ(sim::traceEvents().front().rfind("{\"ev\":\"spawn\",\"argv\":[", 0), 0u);
        EXPECT_EQ(sim::traceEvents().back(), exitRecord(127));
    }
}

TEST_F(ChildProcessTest, ADeletedContainerWhoseChildFailedToStartReportsNothing) {
    testing_support::TempRoot root;
    StderrToFile quiet(root.path("stderr"));
    int exits = 0;
    auto* child = new eConsoleAppContainer(eString(root.path("missing")));
    child->appClosed.connect([&](int) { ++exits; });
    // Deleted before the loop has run, while the report of 127 is still due; the delete must
    // cancel it, or it would reach a container that is gone.
    delete child;
    runLoopFor(150);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(exitsNotified(), 0u);
}

}  // namespace
