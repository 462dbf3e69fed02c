// However boxsim ends while a track plays, the decoder ends with it: no music
// plays on without its host.
#include <gtest/gtest.h>
#include <signal.h>

#include "boxsimrun.h"
#include "children.h"
#include "pty_run.h"
#include "screen_fixture.h"

namespace screen_tests {
namespace {

// In seconds, and applied to each wait on its own, not to a whole test. A wait ends as soon as its
// condition holds.
constexpr double kLimit = 10;

// The decoder boxsim `pid` runs, once it runs: its only child.
int waitForDecoder(int pid) {
    // Taken from the monotonic clock, so a change of the system time cannot stretch or cut the
    // wait.
    const double deadline = testing_support::monotonicSeconds() + kLimit;
    for (;;) {
        const std::vector<testing_support::ChildInfo> children = testing_support::childrenOf(pid);
        if (!children.empty()) return children.front().pid;
        // Reaching the deadline gives -1, which callers catch by requiring a pid above 0.
        if (!testing_support::pauseUntil(deadline)) return -1;
    }
}

// Ends boxsim by closing its input and by two signals, each time with a new root and a new
// process.
TEST(Ending, HeadlessBoxsimEndsTheDecoderWhateverEndsIt) {
    enum class How { EndOfInput, Sigterm, Sigint };
    struct Case {
        const char* name;
        How how;
    } cases[] = {{"end of input", How::EndOfInput}, {"SIGTERM", How::Sigterm}, {"SIGINT", How::Sigint}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The track has to outlast the waits, or the decoder could be gone simply because it had
        // finished.
        BoxRoot box({"long.ogg"}, "0", "0", 60.0);
        testing_support::BoxsimOptions options;
        options.args = {"--frontend", "headless"};
        testing_support::Boxsim boxsim(box.root, options);
        ASSERT_TRUE(boxsim.started());
        boxsim.send("green\n");
        // The pid must be taken while boxsim lives: the decoder is found as its child, and that
        // link is lost once boxsim ends.
        const int decoder = waitForDecoder(boxsim.pid());
        ASSERT_GT(decoder, 0) << boxsim.err();
        switch (c.how) {
            case How::EndOfInput:
                boxsim.closeInput();
                break;
            case How::Sigterm:
                boxsim.sendSignal(SIGTERM);
                break;
            case How::Sigint:
                boxsim.sendSignal(SIGINT);
                break;
        }
        ASSERT_TRUE(boxsim.waitOrKill(kLimit));
        EXPECT_TRUE(goneWithin(decoder, kLimit)) << "decoder " << decoder << " plays on";
    }
}

TEST(Ending, AClosedTerminalEndsBoxsimAndTheDecoder) {
    BoxRoot box({"long.ogg"}, "0", "0", 60.0);
    std::vector<std::string> argv = testing_support::boxsimArgv(box.root, {"--frontend", "tty"});
    PtyRun tty(argv, 100, 30, box.root.path("/tty"));
    // The key is typed only once the file is on the screen, so it cannot arrive before the player
    // is up.
    ASSERT_TRUE(tty.waitFor("long.ogg", kLimit)) << tty.output();
    tty.type("g");
    const int decoder = waitForDecoder(tty.pid());
    ASSERT_GT(decoder, 0);
    tty.hangUp();
    ASSERT_TRUE(tty.waitExit(kLimit));
    EXPECT_TRUE(goneWithin(decoder, kLimit)) << "decoder " << decoder << " plays on";
}

}  // namespace
}  // namespace screen_tests
