// The window front end under Xvfb: the window shows the drawn screen, a key
// pressed in it reaches the plug-in, and closing it ends boxsim.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "childrun.h"
#include "screen_fixture.h"
#include "x_session.h"

namespace screen_tests {
namespace {

constexpr char kTitle[] = "boxsim - the box's screen";
constexpr double kLimit = 20;

TEST(SdlFrontEnd, WindowShowsTheScreenAndAKeyPlaysATrack) {
    BoxRoot box({"alpha.ogg", "bravo.ogg"}, "0", "0", 5.0);
    Xvfb x(box.root.path("/xvfb"));
    ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
    XSession xs(x.name());
    ASSERT_TRUE(xs.connected());

    const std::string reference = box.root.path("/reference.png");
    testing_support::BoxsimOptions options;
    options.args = {"--frontend", "sdl", "--keys", "snapshot:" + reference};
    options.env = {"DISPLAY=" + x.name()};
    testing_support::Boxsim boxsim(box.root, options);
    ASSERT_TRUE(boxsim.started());

    // The window, once it is shown.
    unsigned long w = 0;
    int width = 0, height = 0;
    const double deadline = testing_support::monotonicSeconds() + kLimit;
    while (!((w = xs.findWindow(kTitle)) && xs.windowSize(w, &width, &height)) &&
           testing_support::pauseUntil(deadline)) {
    }
    ASSERT_NE(w, 0u) << boxsim.err();
    ASSERT_GT(width, 0) << "window " << w << " is not shown";
    ASSERT_GE(width, 720);
    ASSERT_GE(height, 576);

    // The window's picture is the drawn screen, at scale 1 in a window of its own size.
    bool same = false;
    int equalSeen = 0;
    for (double until = testing_support::monotonicSeconds() + kLimit;
         !same && testing_support::pauseUntil(until);) {
        const Png png(reference);  // written by the first step, once the window runs
        if (!png.loaded()) continue;
        const std::vector<std::uint32_t> image = xs.grab(w, 720, 576);
        if (image.empty()) continue;
        int equal = 0, total = 0;
        for (int y = 4; y < 576; y += 16)
            for (int x = 4; x < 720; x += 16, ++total)
                equal += image[static_cast<size_t>(y) * 720 + x] == png.pixel(x, y);
        equalSeen = equal * 100 / total;
        same = equal * 100 >= total * 98;
    }
    EXPECT_TRUE(same) << "the window shows " << equalSeen << "% of the snapshot's picture; boxsim "
                      << (boxsim.child().ended() ? "ended" : "runs") << "; its stderr: " << boxsim.err()
                      << "; trace: " << testing_support::readFile(box.root.path("/boxsim-trace.jsonl"));

    // F2 is the green key: the player starts the decoder.
    xs.pressF2(w);
    const std::string trace = box.root.path("/boxsim-trace.jsonl");
    bool spawned = false;
    for (double until = testing_support::monotonicSeconds() + kLimit;
         !spawned && testing_support::pauseUntil(until);)
        spawned = testing_support::readFile(trace).find("\"ev\":\"spawn\"") != std::string::npos;
    EXPECT_TRUE(spawned) << boxsim.err();

    xs.close(w);
    ASSERT_TRUE(boxsim.waitOrKill(kLimit)) << "closing the window ends boxsim";
    EXPECT_EQ(boxsim.child().exitStatus(), 3) << boxsim.err();
}

}  // namespace
}  // namespace screen_tests
