// However boxsim ends, the process groups of the children it started end
// first; and a child that floods its error output into a standard error that
// is full, or whose reader has gone, neither blocks nor kills boxsim. Counted
// from /proc: nothing of the decoder's group runs once boxsim has been reaped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "boxsimrun.h"
#include "children.h"
#include "oggfixture.h"
#include "posix/pipepair.h"
#include "posix/uniquefd.h"
#include "process/emulator.h"
#include "temproot.h"

namespace {

using testing_support::Boxsim;
using testing_support::killGroup;
using testing_support::runningGroupMembers;
using testing_support::TempRoot;

// boxsim on the real plug-in, reading steps from a pipe, with CHILD_MODE in its
// environment for the decoder command (tools/child_grandchild at /bin/vorbis).
// Standard error goes to `stderrFd` (a pipe, /dev/null), or to ROOT/boxsim.err at -1.
testing_support::BoxsimOptions boxsimWith(const TempRoot& root, const std::string& mode, int stderrFd) {
    testing_support::BoxsimOptions options;
    options.trace = false;
    options.env = {"CHILD_MODE=" + mode, "CHILD_PIDS_FILE=" + root.path("/tmp/pids")};
    options.errorFd = stderrFd;
    return options;
}

// A root whose /bin/vorbis is the misbehaving test child, and one track to play.
void prepare(TempRoot& root) {
    ASSERT_EQ(
        ::symlink((std::string(TOOLS_DIR) + "/child_grandchild").c_str(), root.path("/bin/vorbis").c_str()),
        0);
    const std::string music = root.mkdirs("music");
    testing_support::OggTrack ogg;
    ogg.seconds = 0.2;
    ASSERT_TRUE(testing_support::makeOgg(music + "/a.ogg", ogg));
    root.writeSettings("0", "0", music);
}

// The decoder's pid (its group's id) once it has started its grandchild.
pid_t decoderGroup(const TempRoot& root) {
    const double deadline = testing_support::monotonicSeconds() + testing_support::kBoxsimLimitSeconds;
    do {
        bool ok = false;
        const std::string text = testing_support::readFile(root.path("/tmp/pids"), &ok);
        int pid = 0, grandchild = 0;
        if (ok && std::sscanf(text.c_str(), "pid=%d grandchild=%d", &pid, &grandchild) == 2) return pid;
    } while (testing_support::pauseUntil(deadline));
    return -1;
}

// exit stops the track; once boxsim has reaped the decoder, the next exit
// finds nothing playing and closes the player (wait:exit could miss an exit
// handled before the step began).
void stopThenClose(Boxsim& boxsim, pid_t decoder) {
    boxsim.send("exit\n");
    const double deadline = testing_support::monotonicSeconds() + testing_support::kBoxsimLimitSeconds;
    while (::kill(decoder, 0) == 0 && testing_support::pauseUntil(deadline)) {
    }
    boxsim.send("exit\n");
}

struct EndCase {
    const char* what;
    int signal;      // sent to boxsim, or 0
    bool stopFirst;  // the player is stopped and closed (stopThenClose)
    bool closeInput;
    int exitStatus;  // when it exits rather than dies of `signal`
};

TEST(BoxsimEnd, EveryWayOutEndsTheChildrensGroupsFirst) {
    const EndCase cases[] = {
        {"SIGTERM", SIGTERM, false, false, 0},
        {"SIGINT", SIGINT, false, false, 0},
        {"SIGHUP (the terminal closed)", SIGHUP, false, false, 0},
        {"end of input", 0, false, true, 3},
        {"the plug-in returned", 0, true, false, 0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        prepare(root);
        Boxsim boxsim(
            root, boxsimWith(root, "stay", sim::UniqueFd(::open("/dev/null", O_WRONLY | O_CLOEXEC)).get()));
        boxsim.send("green\n");
        const pid_t group = decoderGroup(root);
        ASSERT_GT(group, 0) << "the decoder never started";
        EXPECT_FALSE(runningGroupMembers(group).empty());

        if (c.signal) boxsim.sendSignal(c.signal);
        if (c.stopFirst) stopThenClose(boxsim, group);
        if (c.closeInput) boxsim.closeInput();
        EXPECT_TRUE(boxsim.waitOrKill()) << "boxsim did not end";
        // Right after boxsim is gone, not a moment later.
        EXPECT_EQ(runningGroupMembers(group), std::vector<pid_t>{})
            << "group " << group << " outlived boxsim";
        if (c.signal) {
            EXPECT_TRUE(boxsim.child().killedBy(c.signal)) << boxsim.child().termSignal();
        } else {
            EXPECT_EQ(boxsim.child().exitStatus(), c.exitStatus);
        }
        killGroup(group);
    }
}

// Signals boxsim cannot catch, or dies of: nothing it started, nor anything
// those started (the decoder's grandchild ignores SIGTERM), nor boxsim's own
// helpers, runs once it is gone. Found by the run's marker in /proc.
TEST(BoxsimEnd, NothingOfTheRunOutlivesItsDeath) {
    for (const int sig : {SIGKILL, SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(strsignal(sig));
        TempRoot root;
        prepare(root);
        const std::string marker = "BOXSIM_TEST_RUN=" + root.dir();
        testing_support::BoxsimOptions options = boxsimWith(root, "stay", -1);
        options.env.push_back(marker);
        options.noCoreDump = true;
        Boxsim boxsim(root, options);
        boxsim.send("green\n");
        const pid_t group = decoderGroup(root);
        ASSERT_GT(group, 0) << "the decoder never started";
        ASSERT_TRUE(testing_support::eventually([&] { return runningGroupMembers(group).size() == 2; }))
            << "the decoder and its grandchild";
        ASSERT_GE(testing_support::processesMarked(marker).size(), 3u)
            << "boxsim, the decoder, the grandchild";

        boxsim.sendSignal(sig);
        ASSERT_TRUE(boxsim.waitOrKill()) << "boxsim did not end";
        EXPECT_TRUE(boxsim.child().killedBy(sig)) << "it died of the signal: " << boxsim.child().termSignal();
        EXPECT_TRUE(testing_support::eventually([&] {
            return testing_support::processesMarked(marker).empty();
        })) << "left running: "
            << testing_support::processesMarked(marker).size();
        killGroup(group);
    }
}

// ps, top and pgrep tell boxsim's guardian from boxsim: by its process name and
// by its command line, which also names whose groups it ends.
TEST(BoxsimEnd, TheGuardianIsNamedApartFromBoxsim) {
    TempRoot root;
    prepare(root);
    const std::string marker = "BOXSIM_TEST_RUN=" + root.dir();
    testing_support::BoxsimOptions options = boxsimWith(root, "stay", -1);
    options.env.push_back(marker);
    Boxsim boxsim(root, options);
    const auto proc = [](pid_t pid, const char* file) {
        return testing_support::readFile("/proc/" + std::to_string(pid) + "/" + file);
    };
    // The guardian names itself a moment after its fork; until then it, and
    // the fork in between, read as boxsim. That fork may end between the list
    // and the look at its name (a slow single CPU shows it): no name is none.
    pid_t guardian = 0;
    ASSERT_TRUE(testing_support::eventually([&] {
        guardian = 0;
        for (const pid_t pid : testing_support::processesMarked(marker)) {
            const std::string comm = proc(pid, "comm");
            if (pid != boxsim.pid() && !comm.empty() && comm != proc(boxsim.pid(), "comm")) guardian = pid;
        }
        return guardian > 0;
    })) << "no process of the run is named apart from boxsim";
    EXPECT_EQ(proc(guardian, "comm"), "boxsim-guardian\n");
    // Under an emulator boxsim's name and command line are the emulator's, and
    // so is the command line the kernel shows for the guardian.
    if (!sim::childrenEmulated()) {
        EXPECT_EQ(proc(boxsim.pid(), "comm"), "boxsim\n");
        const std::string title = proc(guardian, "cmdline");
        EXPECT_EQ(title.c_str(), "boxsim-guardian (ends the child process groups of " +
                                     std::to_string(boxsim.pid()) + " when it goes)");
        EXPECT_EQ(title.find(root.dir()), std::string::npos) << "none of boxsim's arguments is left";
        EXPECT_NE(proc(boxsim.pid(), "cmdline"), title);
    }
    boxsim.send("exit\n");
    EXPECT_TRUE(boxsim.waitOrKill()) << "boxsim did not end";
}

TEST(BoxsimEnd, AnUnknownStepOnStandardInputIsReportedAndSkipped) {
    TempRoot root;
    prepare(root);
    Boxsim boxsim(root, boxsimWith(root, "stay", -1));
    boxsim.send("jump\ndump\nexit\n");
    std::string line;
    EXPECT_TRUE(boxsim.readLine(&line)) << "boxsim ended at the unknown step";
    EXPECT_TRUE(boxsim.waitOrKill()) << "boxsim did not end";
    EXPECT_EQ(boxsim.child().exitStatus(), 0);
    EXPECT_EQ(boxsim.err(), "boxsim: unknown step \"jump\" ignored (the step help lists them)\n");
}

TEST(BoxsimEnd, AFloodIntoAFullOrAbandonedStderrNeitherBlocksNorKillsIt) {
    TempRoot root;
    prepare(root);
    sim::PipePair err;
    ASSERT_TRUE(err);
    Boxsim boxsim(root, boxsimWith(root, "flood", err.writeEnd.get()));
    err.writeEnd.close();
    boxsim.send("green\nsleep:300\ndump\n");
    std::string line;
    const pid_t decoder = decoderGroup(root);
    ASSERT_GT(decoder, 0) << "the decoder never started";
    ASSERT_TRUE(boxsim.readLine(&line)) << "no dump while the decoder floods a full stderr";
    EXPECT_EQ(line.compare(0, 11, "{\"windows\":"), 0) << line;

    err.readEnd.close();  // the reader goes: writes fail with EPIPE from now on
    boxsim.send("sleep:300\ndump\n");
    ASSERT_TRUE(boxsim.readLine(&line)) << "boxsim died or hung once its stderr reader went";
    stopThenClose(boxsim, decoder);
    EXPECT_TRUE(boxsim.waitOrKill()) << "boxsim did not end";
    EXPECT_EQ(boxsim.child().exitStatus(), 0);
}

}  // namespace
