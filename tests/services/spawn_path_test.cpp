// Which way the spawn took: a kernel that runs the clone with CLONE_VM itself
// (this machine's, or the box's PowerPC kernel in scripts/box-vm's guest)
// shares the child's memory and makes its pidfd in the clone; qemu-user runs
// the clone as a fork, and the spawn falls back to a pipe and pidfd_open.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process/boundspawn.h"
#include "process/emulator.h"

namespace {

TEST(SpawnPath, TheCloneSharesMemoryAndMakesThePidfdWhereNoEmulatorRunsIt) {
    sim::ChildPlan plan;
    plan.argv = {"/bin/sh", "-c", "exit 7"};
    pid_t pid = -1;
    int pidfd = -1;
    ASSERT_EQ(sim::spawnBoundChild(plan, pid, &pidfd), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
    if (pidfd >= 0) ::close(pidfd);

    const bool emulated = sim::childrenEmulated();
    EXPECT_EQ(sim::spawnReportPath(),
              emulated ? sim::SpawnReportPath::pipe : sim::SpawnReportPath::sharedMemory);
    EXPECT_EQ(pidfd >= 0, !emulated) << "pidfd " << pidfd;

    // A failed exec comes back the same way: as its errno, and no child left.
    plan.argv = {"/nonexistent/program"};
    EXPECT_EQ(sim::spawnBoundChild(plan, pid), ENOENT);
}

}  // namespace
