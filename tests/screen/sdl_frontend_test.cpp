// The window front end under Xvfb: the window shows the drawn screen, a key
// pressed in it reaches the plug-in, and closing it ends boxsim; so does
// losing the window's X display, in order and with a word.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "children.h"
#include "childrun.h"
#include "screen_fixture.h"
#include "x_session.h"

namespace screen_tests {
namespace {

constexpr char kTitle[] = "boxsim - the box's screen";
constexpr double kLimit = 20;

// The window once it is shown (0 if it is not within the limit), its size in `width` and `height`.
unsigned long shownWindow(const XSession& xs, int* width, int* height) {
    unsigned long w = 0;
    const double deadline = testing_support::monotonicSeconds() + kLimit;
    while (!((w = xs.findWindow(kTitle)) && xs.windowSize(w, width, height)) &&
           testing_support::pauseUntil(deadline)) {
    }
    return *width > 0 ? w : 0;
}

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

    int width = 0, height = 0;
    const unsigned long w = shownWindow(xs, &width, &height);
    ASSERT_NE(w, 0u) << "no window shown; " << boxsim.err();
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

// The X server gone mid-track, or the window destroyed by another client (as
// xdotool windowclose does): boxsim says so in one line, ends with status 3,
// and nothing of its run (the decoder, the guardian) is left.
TEST(SdlFrontEnd, LosingTheDisplayEndsTheRunInOrder) {
    enum class Loss { ServerDies, WindowDestroyed };
    struct Case {
        const char* name;
        Loss loss;
        std::string line;  // ahead of the display's name, or whole
    } cases[] = {
        {"the X server dies", Loss::ServerDies, "boxsim: the connection to the X display "},
        {"the window destroyed", Loss::WindowDestroyed,
         "boxsim: the window was destroyed by another X client (status 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRoot box({"long.ogg"}, "0", "0", 60.0);
        Xvfb x(box.root.path("/xvfb"));
        ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
        const std::string marker = "BOXSIM_TEST_RUN=" + box.root.dir();
        testing_support::BoxsimOptions options;
        options.args = {"--frontend", "sdl", "--keys", "green"};
        options.env = {"DISPLAY=" + x.name(), marker};
        testing_support::Boxsim boxsim(box.root, options);
        ASSERT_TRUE(boxsim.started());
        {
            // Closed before its server goes: Xlib would end this program too.
            XSession xs(x.name());
            ASSERT_TRUE(xs.connected());
            int width = 0, height = 0;
            const unsigned long w = shownWindow(xs, &width, &height);
            ASSERT_NE(w, 0u) << "no window shown; " << boxsim.err();
            ASSERT_TRUE(testing_support::eventually([&] {
                return testing_support::processesMarked(marker).size() >= 3;
            })) << "boxsim, its guardian and the decoder; "
                << boxsim.err();
            if (c.loss == Loss::WindowDestroyed) xs.destroy(w);
        }
        if (c.loss == Loss::ServerDies) x.kill();

        ASSERT_TRUE(boxsim.waitOrKill(kLimit)) << "boxsim runs on without its display";
        EXPECT_EQ(boxsim.child().exitStatus(), 3) << boxsim.err();
        std::vector<std::string> said;
        for (const std::string& line : testing_support::lines(boxsim.err()))
            if (line.rfind("boxsim: ", 0) == 0) said.push_back(line);
        const std::string expected =
            c.loss == Loss::ServerDies ? c.line + x.name() + " was lost (status 3)" : c.line;
        EXPECT_EQ(said, std::vector<std::string>{expected}) << boxsim.err();
        EXPECT_TRUE(testing_support::eventually([&] {
            return testing_support::processesMarked(marker).empty();
        })) << "left running: "
            << testing_support::processesMarked(marker).size();
    }
}

}  // namespace
}  // namespace screen_tests
