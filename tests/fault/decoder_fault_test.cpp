// Decoder commands that misbehave, played through boxsim and the real plug-in:
// the GUI keeps answering, and once the track is over nothing of the command
// is left running, no zombie and no descriptor.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "faultfixture.h"
#include "posix/pipepair.h"

namespace fault {
namespace {

class DecoderFault : public FaultTest {
protected:
    DecoderFault() { addTracks({"a.ogg", "b.ogg"}); }

    bool decoderStarted(std::size_t n = 1) const { return decoderLog().starts.size() >= n; }
};

// Commands that end by themselves: the exit is handled and the player is idle.
TEST_F(DecoderFault, CommandsThatEndByThemselves) {
    for (const char* mode : {"crash", "exit"}) {
        SCOPED_TRACE(mode);
        ::unlink(logFile.c_str());
        ::unlink(testing_support::boxsimTracePath(root).c_str());
        Boxsim box(root, withDecoder(mode));
        started(box);
        box.sendSteps("green");
        EXPECT_TRUE(eventually([&] { return decoderStarted(); }));
        EXPECT_TRUE(eventually([&] { return box.events("exit").size() == 1; })) << "the end was not reported";
        expectSettled(box);
        expectClosesCleanly(box);
        expectSettingsKept();
    }
}

// Stop (exit) on a command that ignores SIGTERM: the kill escalates, and the
// GUI answers while it waits for the command to go.
TEST_F(DecoderFault, StopOnACommandThatIgnoresTerm) {
    Boxsim box(root, withDecoder("ignore-term"));
    started(box);
    box.sendSteps("green");
    ASSERT_TRUE(eventually([&] { return decoderStarted(); }));
    box.sendSteps("exit");
    EXPECT_TRUE(box.dump()) << "no answer during the kill's grace period";
    EXPECT_TRUE(eventually([&] { return !isRunning(decoderLog().starts[0].pid); }, 10))
        << "SIGKILL never came";
    expectSettled(box);
    expectClosesCleanly(box);
}

// ">>" deletes the container of a command that ignores SIGTERM: it must still go.
TEST_F(DecoderFault, NextTrackOverACommandThatIgnoresTerm) {
    Boxsim box(root, withDecoder("ignore-term"));
    started(box);
    box.sendSteps("green");
    ASSERT_TRUE(eventually([&] { return decoderStarted(); }));
    box.sendSteps("blue");
    ASSERT_TRUE(eventually([&] { return decoderStarted(2); }));
    const DecoderLog log = decoderLog();
    EXPECT_TRUE(eventually([&] { return !isRunning(log.starts[0].pid); }, 10)) << "the first track runs on";
    EXPECT_TRUE(box.dump());
    box.sendSteps("exit");
    expectSettled(box);
    expectClosesCleanly(box);
}

// A command that floods its output: the GUI answers while it runs, and a stop ends it.
TEST_F(DecoderFault, CommandThatFloodsItsOutput) {
    Boxsim box(root, withDecoder("flood"));
    started(box);
    box.sendSteps("green");
    ASSERT_TRUE(eventually([&] { return decoderStarted(); }));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(box.dump()) << "no answer while the decoder floods";
    box.sendSteps("exit");
    expectSettled(box);
    expectClosesCleanly(box);
}

// The same flood into a boxsim whose own standard error is a full pipe: the
// copy must never block the loop. Then the pipe's reader goes: boxsim must not
// die of SIGPIPE on the next flood.
TEST_F(DecoderFault, FloodIntoAFullStderrPipeThenAClosedOne) {
    sim::PipePair stderrPipe;  // nobody reads it
    ASSERT_TRUE(stderrPipe);
    BoxsimOptions options = withDecoder("flood");
    options.errorFd = stderrPipe.writeEnd.get();
    Boxsim box(root, options);
    stderrPipe.writeEnd.close();  // boxsim holds the only one
    started(box);
    box.sendSteps("green");
    ASSERT_TRUE(eventually([&] { return decoderStarted(); }));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(box.dump()) << "a full standard error blocks the GUI";
    box.sendSteps("exit");
    expectSettled(box);

    stderrPipe.readEnd.close();
    box.sendSteps("green");
    ASSERT_TRUE(eventually([&] { return decoderStarted(2); }));
    EXPECT_TRUE(box.dump()) << "boxsim died writing to a closed standard error";
    box.sendSteps("exit");
    expectSettled(box);
    box.sendSteps("exit");
    ASSERT_TRUE(box.waitOrKill());
    EXPECT_EQ(box.child().termSignal(), 0);
    EXPECT_EQ(box.child().exitStatus(), 0);
}

// A command that leaves a grandchild holding its pipes, which ignores
// SIGTERM: once the command has ended, nothing of its group is left.
TEST_F(DecoderFault, CommandThatLeavesAGrandchild) {
    Boxsim box(root, withDecoder("grandchild"));
    started(box);
    box.sendSteps("green");
    ASSERT_TRUE(eventually([&] { return decoderLog().grandchildren.size() == 1; }));
    EXPECT_TRUE(eventually([&] { return box.events("exit").size() == 1; })) << "the end was not reported";
    EXPECT_TRUE(eventually([&] { return !isRunning(decoderLog().grandchildren[0]); }, 10))
        << "the grandchild outlives the command";
    expectSettled(box);
    expectClosesCleanly(box);
}

// boxsim ends while a track plays whose command ignores SIGTERM, because its
// steps ran out or because it was told to end: the command goes with it.
TEST_F(DecoderFault, NothingOutlivesBoxsim) {
    for (const bool terminated : {false, true}) {
        SCOPED_TRACE(terminated ? "SIGTERM" : "steps ran out");
        ::unlink(logFile.c_str());
        Boxsim box(root, withDecoder("ignore-term"));
        started(box);
        box.sendSteps("green");
        ASSERT_TRUE(eventually([&] { return decoderStarted(); }));
        if (terminated)
            ::kill(box.pid(), SIGTERM);
        else
            box.closeInput();
        ASSERT_TRUE(box.waitOrKill());
        EXPECT_TRUE(eventually([&] { return !isRunning(decoderLog().starts[0].pid); }, 10))
            << "the decoder outlived boxsim";
    }
}

}  // namespace
}  // namespace fault
