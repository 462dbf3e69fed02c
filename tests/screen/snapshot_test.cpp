// The drawn screen, read back from boxsim's snapshots as pixels: what a
// person would see must follow the widget tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "screen/stillpicture.h"
#include "screen_png.h"

namespace screen_tests {
namespace {

// cursorRow needs at least three rows to tell the odd one out, so keep several tracks here.
const std::vector<std::string> kTracks = {"a.ogg", "b.ogg", "c.ogg"};

// The ranges don't overlap, so a pixel counts for one colour at most: red needs green below 90
// where yellow needs it above 170, and green needs blue below 120 where blue needs it above 180. A
// name other than the first three is tested as blue.
bool looksLike(std::uint32_t p, const std::string& colour) {
    const int r = red(p), g = green(p), b = blue(p);
    if (colour == "red") return r > 170 && g < 90 && b < 90;
    if (colour == "green") return g > 140 && r < 90 && b < 120;
    if (colour == "yellow") return r > 190 && g > 170 && b < 90;
    return b > 180 && r < 100 && g < 140;  // blue
}

// Parts of the rectangle outside the picture add nothing, since they read as 0 and black matches
// no colour.
int countColour(const Png& png, const Rect& r, const std::string& colour) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += looksLike(png.pixel(x, y), colour);
    return n;
}

TEST(Snapshot, ColourKeySignsStandOnTheirButtons) {
    BoxRoot box(kTracks);
    const testing_support::BoxsimResult r = runSteps(box, "dump,snapshot:shot.png,exit");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    const Png png(box.root.path("/shot.png"));
    ASSERT_TRUE(png.loaded());
    EXPECT_EQ(png.width(), 720);
    EXPECT_EQ(png.height(), 576);

    const std::vector<std::string> colours = {"red", "green", "yellow", "blue"};
    int buttons = 0;
    const auto& children = r.dumps[0]["windows"][0]["children"].items();
    for (size_t i = 0; i < children.size(); ++i) {
        const std::string key = children[i]["shortcut"].asString();
        // A child's shortcut doubles as the name of the colour its sign must have; children
        // without one are passed over.
        if (key.empty()) continue;
        ++buttons;
        SCOPED_TRACE(children[i]["text"].asString() + " (" + key + ")");
        const Rect rect = childRect(r.dumps[0], 0, i);
        // More than 40 pixels asks for a real patch of the colour, not a few stray ones at an
        // edge.
        EXPECT_GT(countColour(png, rect, key), 40);
        for (const std::string& other : colours)
            if (other != key) {
                EXPECT_EQ(countColour(png, rect, other), 0) << other;
            }
    }
    // Without this count the loop would pass on a dump that has no colour buttons at all.
    EXPECT_EQ(buttons, 4);
}

// The list's cursor bar: the one entry row whose left margin differs from the
// others'. Returns -1 when no single row differs.
int cursorRow(const Png& png, const Rect& list, int rowHeight, int rows) {
    std::vector<std::uint32_t> margin;
    // One sample per row, 6 pixels in from the left and at half height: with rows of 30 they lie
    // 15, 45, 75 and so on below the list's top.
    for (int i = 0; i < rows; ++i)
        margin.push_back(png.pixel(list.x + 6, list.y + i * rowHeight + rowHeight / 2));
    for (int i = 0; i < rows; ++i) {
        // The row is compared with itself too, so a count of 1 means no other row shares its
        // colour.
        int same = 0;
        for (int k = 0; k < rows; ++k) same += margin[k] == margin[i];
        if (same == 1) {
            int others = 0;
            // The next row, wrapping round at the end, serves as the reference that all rows but i
            // must match. For margins B, W, W, W, row 0 has same 1 and others 3, which is rows -
            // 1, so 0 is returned. With two rows that differ, either could be the bar and row 0
            // would win, hence the need for three or more.
            for (int k = 0; k < rows; ++k) others += k != i && margin[k] == margin[(i + 1) % rows];
            if (others == rows - 1) return i;
        }
    }
    return -1;
}

TEST(Snapshot, CursorBarStandsOnTheCurrentEntryAndMovesWithDown) {
    // The first snapshot, u.png, is taken before the focus moves to the list; 0.png, 1.png and
    // 2.png follow with the list focused, each named after the number of downs sent so far.
    BoxRoot box(kTracks);
    // left,left puts the focus on the list.
    const testing_support::BoxsimResult r = runSteps(
        box, "snapshot:u.png,left,left,dump,snapshot:0.png,down,snapshot:1.png,down,snapshot:2.png,exit");
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t list = findChild(r.dumps.at(0), 0, "eListBox");
    const Rect rect = childRect(r.dumps[0], 0, list);
    const int rows = static_cast<int>(kTracks.size());
    for (int n = 0; n < 3; ++n) {
        const Png png(box.root.path("/" + std::to_string(n) + ".png"));
        ASSERT_TRUE(png.loaded());
        // One row more than there are tracks is sampled, four in all, and the bar must be on row n
        // of them.
        EXPECT_EQ(cursorRow(png, rect, 30, rows + 1), n) << "after " << n << " x down";
    }
    // Focused, the bar takes the focus colour: it differs from the unfocused one.
    const Png unfocused(box.root.path("/u.png")), focused(box.root.path("/0.png"));
    // The bar is on row 0 in both pictures, so the pixels compared below differ by focus and not
    // by position.
    EXPECT_EQ(cursorRow(unfocused, rect, 30, rows + 1), 0);
    const int y = rect.y + 15;
    EXPECT_NE(unfocused.pixel(rect.x + 6, y), focused.pixel(rect.x + 6, y));
}

// True when every row of `r` is one colour: nothing but background there.
bool plain(const Png& png, const Rect& r) {
    // Each row is compared with its own first pixel, so a background shaded from top to bottom
    // still counts as plain. The outermost pixel on each side is left out, and a rectangle under
    // three pixels wide or high is plain because nothing in it is compared.
    for (int y = r.y + 1; y < r.y + r.h - 1; ++y)
        for (int x = r.x + 1; x < r.x + r.w - 1; ++x)
            if (png.pixel(x, y) != png.pixel(r.x + 1, y)) return false;
    return true;
}

TEST(Snapshot, AHiddenWidgetLeavesNoPixels) {
    // mini neither "0" nor "1": the normal layout, with the list hidden after the scan.
    struct Case {
        const char* mini;
        bool listShown;
    };
    // The shown list is the counter-check: it must not be plain, which proves that plain() can
    // tell drawn entries from background.
    for (const Case c : {Case{"0", true}, Case{"2", false}}) {
        SCOPED_TRACE(std::string("mini=") + c.mini);
        BoxRoot box(kTracks, c.mini);
        const testing_support::BoxsimResult r = runSteps(box, "dump,snapshot:shot.png,exit");
        ASSERT_EQ(r.status, 0) << r.err;
        const size_t list = findChild(r.dumps.at(0), 0, "eListBox");
        // The widget tree has to agree first; only then do the pixels say whether the drawing
        // follows it.
        ASSERT_EQ(r.dumps[0]["windows"][0]["children"][list]["visible"].asBool(), c.listShown);
        const Png png(box.root.path("/shot.png"));
        ASSERT_TRUE(png.loaded());
        EXPECT_EQ(plain(png, childRect(r.dumps[0], 0, list)), !c.listShown);
    }
}

TEST(Snapshot, VideoPlaneShowsLiveParkedOrTheStillPicture) {
    std::string error;
    sim::Surface still = sim::decodeStillPicture(DEMO_STILL, &error);
    ASSERT_TRUE(still) << error;
    // Cairo wants a flush before a surface's memory is read directly.
    cairo_surface_flush(still.get());
    // Reads like Png::pixel but without its bounds check, so the spots below must lie inside the
    // still picture.
    auto stillPixel = [&](int x, int y) {
        const unsigned char* row =
            cairo_image_surface_get_data(still.get()) + y * cairo_image_surface_get_stride(still.get());
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v & 0xFFFFFF;
    };
    enum class Plane { Live, Black, Still };
    struct Case {
        const char* name;
        const char* background;
        bool withPicture;
        Plane expect;
    } cases[] = {
        {"background off: the live picture goes on", "0", true, Plane::Live},
        {"background on, no picture: parked, black", "1", false, Plane::Black},
        {"background on with a picture: the still", "1", true, Plane::Still},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRoot box(kTracks, "0", c.background);
        if (c.withPicture) {
            bool ok = false;
            const std::string picture = testing_support::readFile(DEMO_STILL, &ok);
            ASSERT_TRUE(ok) << DEMO_STILL;
            // The picture goes into the music folder beside the tracks. The first case has it
            // there too, with the background off, so its mere presence must not park the live
            // picture.
            box.root.write("/music/harbour.mvi", picture);
        }
        const testing_support::BoxsimResult r = runSteps(box, "snapshot:shot.png,exit");
        ASSERT_EQ(r.status, 0) << r.err;
        const Png png(box.root.path("/shot.png"));
        ASSERT_TRUE(png.loaded());
        // Corners and edges: outside every window.
        const std::vector<std::pair<int, int>> spots = {{5, 5}, {700, 20}, {30, 560}, {690, 540}, {360, 40}};
        // Collects the distinct colours over the five spots, for the check after the loop.
        std::set<std::uint32_t> seen;
        for (auto [x, y] : spots) {
            const std::uint32_t p = png.pixel(x, y);
            seen.insert(p);
            if (c.expect == Plane::Black) {
                EXPECT_EQ(p, 0u) << x << "," << y;
            }
            if (c.expect == Plane::Live) {
                EXPECT_NE(p, 0u) << x << "," << y;
            }
            if (c.expect == Plane::Still) {
                const std::uint32_t s = stillPixel(x, y);
                // Each channel may be off by up to 3, so a still value of 100 accepts 97 to 103.
                EXPECT_NEAR(red(p), red(s), 3) << x << "," << y;
                EXPECT_NEAR(green(p), green(s), 3) << x << "," << y;
                EXPECT_NEAR(blue(p), blue(s), 3) << x << "," << y;
            }
        }
        if (c.expect == Plane::Still) {
            // At least three of the five spots must differ in colour; a flat fill that happened to
            // be close to the still would not do.
            EXPECT_GT(seen.size(), 2u);  // a picture, not one colour
        }
    }
}

TEST(Snapshot, SetupDialogShowsItsCheckBoxStates) {
    // Setup is three to the right of the focused play button.
    const std::string steps = "right,right,right,ok,dump,snapshot:setup.png,exit,exit";
    struct Shot {
        std::uint32_t small, background;
    };
    // Runs boxsim once with the two settings given and returns the colour at the middle of each
    // check box. It returns a value, so the ASSERT macros, which return nothing, can't be used
    // inside it.
    auto centres = [&](const char* mini, const char* background) {
        BoxRoot box(kTracks, mini, background);
        const testing_support::BoxsimResult r = runSteps(box, steps);
        EXPECT_EQ(r.status, 0) << r.err;
        Shot s{};
        // The dump must show two windows, the player and the dialog over it; without the second,
        // window 1 below would not exist. The zeroed Shot only lets the test finish after the
        // recorded failure.
        if (r.dumps.size() != 1 || r.dumps[0]["windows"].items().size() != 2) {
            ADD_FAILURE() << r.out;
            return s;
        }
        const Png png(box.root.path("/setup.png"));
        EXPECT_TRUE(png.loaded());
        const Rect a = childRect(r.dumps[0], 1, findChild(r.dumps[0], 1, "eCheckbox", "use small window"));
        const Rect b =
            childRect(r.dumps[0], 1, findChild(r.dumps[0], 1, "eCheckbox", "background-picture [mvi]"));
        // The box's square sits at the left, centred on the row.
        s.small = png.pixel(a.x + 8 + 9, a.y + a.h / 2);
        // For a row at x 100, y 200 and 30 high, this reads the pixel at 117, 215.
        s.background = png.pixel(b.x + 8 + 9, b.y + b.h / 2);
        return s;
    };
    const Shot onOff = centres("1", "0");
    const Shot offOn = centres("0", "1");
    // No colour is written down here: the two runs swap the settings, so each box is seen ticked
    // once and clear once. This line rules out that ticked and clear look alike, which would let
    // the two equalities pass for nothing.
    EXPECT_NE(onOff.small, onOff.background);
    EXPECT_EQ(onOff.small, offOn.background);  // both ticked
    EXPECT_EQ(onOff.background, offOn.small);  // both clear
}

TEST(Snapshot, SnapshotOptionWritesTheScreenWhenTheScriptRunsOut) {
    BoxRoot box(kTracks);
    const std::string path = box.root.path("/end.png");
    // The script has no exit step, so the picture can come only from the --snapshot option.
    const testing_support::BoxsimResult r = runSteps(box, "down", {"--snapshot", path});
    EXPECT_EQ(r.status, 3) << r.err;  // the script ran out before the plug-in returned
    // The picture must be there although the run ended with a status other than 0.
    const Png png(path);
    ASSERT_TRUE(png.loaded());
    EXPECT_EQ(png.width(), 720);
}

// A picture that cannot be written says why in one line, the steps after it
// still reach the plug-in, and the run ends with status 4 where it would have
// ended with 0; a script that runs out keeps its 3.
TEST(Snapshot, OneThatCannotBeWrittenIsNamedWithItsCauseAndFailsTheRun) {
    BoxRoot box(kTracks);
    box.root.write("/a-file", "");
    struct Case {
        std::string path;
        std::vector<std::string> causes;  // the one this machine gives
    } cases[] = {
        {box.root.path("/no-such-folder/x.png"), {"No such file or directory"}},
        {box.root.path("/a-file/x.png"), {"Not a directory"}},
        {"/dev/full", {"No space left on device"}},
        // sysfs refuses root as well: the one refusal a test run as root
        // meets; where /sys is mounted read-only (a container), that is the cause.
        {"/sys/kernel/notes", {"Permission denied", "Read-only file system"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.path.rfind(box.root.dir(), 0) != 0 && ::access(c.path.c_str(), F_OK) != 0) {
            std::printf("skipped: %s is not on this machine\n", c.path.c_str());
            continue;
        }
        const auto said = [&](const std::string& err) {
            for (const std::string& cause : c.causes)
                if (err.rfind("boxsim: cannot write the snapshot (" + cause + "): " + c.path + "\n", 0) == 0)
                    return true;
            return false;
        };
        struct Run {
            const char* name;
            std::vector<std::string> args;
            int status;
            size_t dumps;
        } runs[] = {
            {"the step", {"--keys", "snapshot:" + c.path + ",dump,exit"}, 4, 1},
            {"the option", {"--keys", "exit", "--snapshot", c.path}, 4, 0},
            {"the script runs out", {"--keys", "dump", "--snapshot", c.path}, 3, 1},
        };
        for (const Run& run : runs) {
            SCOPED_TRACE(run.name);
            std::vector<std::string> args = {"--frontend", "headless"};
            args.insert(args.end(), run.args.begin(), run.args.end());
            const testing_support::BoxsimResult r = testing_support::runBoxsim(box.root, args);
            EXPECT_EQ(r.status, run.status) << r.err;
            EXPECT_EQ(r.dumps.size(), run.dumps) << r.out;
            EXPECT_TRUE(said(r.err)) << r.err;
        }
    }
}

// A picture that fails half-way (here past the file size limit, as on a full
// disk) leaves the last one whole where it was, and nothing beside it; one
// that is written replaces it, through a link the link's target.
TEST(Snapshot, OneThatFailsLeavesTheLastOneWhole) {
    BoxRoot box(kTracks);
    const std::string folder = box.root.mkdirs("/pictures");
    const std::string path = folder + "/screen.png";
    ASSERT_EQ(runSteps(box, "snapshot:pictures/screen.png,exit").status, 0);
    const std::string before = testing_support::readFile(path);
    ASSERT_GT(before.size(), 4096u);

    testing_support::BoxsimOptions options;
    options.args = {"--frontend", "headless", "--keys", "down,snapshot:" + path + ",exit"};
    options.trace = false;  // a file: it would meet the limit too
    options.fileSizeLimit = 4096;
    testing_support::Boxsim failing(box.root, options);
    ASSERT_TRUE(failing.waitOrKill());
    const testing_support::BoxsimResult r = failing.result();
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_EQ(r.err.rfind("boxsim: cannot write the snapshot (File too large): " + path + "\n", 0), 0u)
        << r.err;
    const std::string after = testing_support::readFile(path);
    EXPECT_TRUE(after == before) << "the last picture: " << after.size() << " bytes of " << before.size();
    EXPECT_EQ(testing_support::listDir(folder), std::vector<std::string>{"screen.png"});

    ASSERT_EQ(::symlink("screen.png", (folder + "/link.png").c_str()), 0);
    ASSERT_EQ(runSteps(box, "down,snapshot:pictures/link.png,exit").status, 0);
    EXPECT_FALSE(testing_support::readFile(path) == before) << "the cursor moved";
    EXPECT_TRUE(Png(path).loaded());
    struct stat st;
    ASSERT_EQ(::lstat((folder + "/link.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(testing_support::listDir(folder), (std::vector<std::string>{"link.png", "screen.png"}));
}

}  // namespace
}  // namespace screen_tests
