// The tests' own children end with the program that started them, should it
// die by SIGKILL: the child by its parent-death signal, what the child started
// in its group by the program's guardian.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "children.h"
#include "childrun.h"
#include "posix/childgroup.h"
#include "process/groupguardian.h"
#include "temproot.h"

namespace {

using testing_support::eventually;
using testing_support::processEnded;

// Also when the guardian itself was killed before the child started: the
// next group finds it gone and starts another.
TEST(RunnerDeath, AKilledTestProgramLeavesNoneOfItsChildren) {
    for (const bool guardianKilledFirst : {false, true}) {
        SCOPED_TRACE(guardianKilledFirst ? "guardian killed first" : "guardian as started");
        testing_support::TempRoot root;
        const std::string pidsFile = root.path("/tmp/pids"), startedFile = root.path("/tmp/started");
        // A process of its own stands for the test program: it starts the child
        // as every test does, then waits to be killed.
        const pid_t runner = ::fork();
        if (runner == 0) {
            if (guardianKilledFirst) {
                if (!sim::startGroupGuardian()) ::_exit(1);
                const pid_t first = sim::guardianPid();
                ::kill(first, SIGKILL);
                if (!eventually([&] { return processEnded(first); })) ::_exit(1);
            }
            testing_support::ChildOptions options;
            options.env = {"CHILD_PIDS_FILE=" + pidsFile};
            testing_support::ChildRun child({TOOLS_DIR "/child_grandchild", "stay"}, "", options);
            // Started, its group guarded (a new guardian first, when the
            // last is gone): only now is the runner's death the case here.
            const int fd = ::open(startedFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || ::write(fd, "started", 7) != 7) ::_exit(1);
            ::close(fd);
            for (;;) ::pause();
        }
        ASSERT_GT(runner, 0);
        sim::ChildGroup runnerGroup(runner);  // reaped when the test ends, whatever happens

        int child = 0, grandchild = 0;
        ASSERT_TRUE(eventually([&] {
            return std::sscanf(testing_support::readFile(pidsFile).c_str(), "pid=%d grandchild=%d", &child,
                               &grandchild) == 2;
        })) << "the child never started";
        ASSERT_TRUE(eventually([&] { return !testing_support::readFile(startedFile).empty(); }))
            << "the runner never finished starting the child";
        ASSERT_FALSE(processEnded(child));
        ASSERT_FALSE(processEnded(grandchild));

        ::kill(runner, SIGKILL);
        EXPECT_TRUE(eventually([&] { return processEnded(child); })) << "the child outlived its runner";
        EXPECT_TRUE(eventually([&] { return processEnded(grandchild); }))
            << "the grandchild outlived the runner";
        testing_support::killGroup(child);
    }
}

}  // namespace
