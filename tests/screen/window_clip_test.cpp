// A child whose place runs past its window's client area, as the setup
// dialog's check boxes do (330 wide at x = 10 in a client area 330 wide), is
// drawn within it: on the drawn screen its focus frame closes inside the
// window's border and leaves the border and all outside as they were; on the
// terminal it keeps to the window's columns.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "echeckbox.h"
#include "ewindow.h"
#include "hosttest.h"
#include "screen/screenimage.h"
#include "screen/textgrid.h"
#include "screen/ttylayout.h"
#include "screen_png.h"

namespace screen_tests {
namespace {

class WindowClip : public testing_support::HostTest {
protected:
    WindowClip() {
        window->cmove(ePoint(170, 180));
        window->cresize(eSize(330, 220));
        box = new eCheckbox(window.get(), 0);
        box->setText("use small window, and a label long enough to fill its place");
        box->move(ePoint(10, 50));
        box->resize(eSize(330, 30));
        window->show();
        window->setFocus(box);
    }
    void TearDown() override {
        window.reset();
        HostTest::TearDown();
    }

    std::unique_ptr<eWindow> window = std::make_unique<eWindow>();
    eCheckbox* box;  // the window's
};

// The setup dialog itself, through boxsim: its focus moved from the path
// field to the check box changes nothing on the dialog's border or outside
// it, and the box's frame shows just inside the border.
TEST(WindowClipDrawn, TheSetupDialogsCheckBoxStaysInsideItsBorder) {
    BoxRoot box({"a.ogg"});
    const testing_support::BoxsimResult r =
        runSteps(box, "right,right,right,ok,dump,snapshot:field.png,down,snapshot:box.png,exit,exit");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    const testing_support::Json& dialog = r.dumps[0]["windows"][1];
    const int left = dialog["x"].asInt(), top = dialog["y"].asInt();
    const int right = left + dialog["w"].asInt(), bottom = top + dialog["h"].asInt();
    const Rect check = childRect(r.dumps[0], 1, findChild(r.dumps[0], 1, "eCheckbox"));
    ASSERT_GT(check.x + check.w, right) << "the check box's place runs past the dialog";
    const Png field(box.root.path("/field.png")), focused(box.root.path("/box.png"));
    ASSERT_TRUE(field.loaded() && focused.loaded());
    int differing = 0;
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width(); ++x) {
            // Inside the border: the one place the focus may change.
            if (x > left && x < right - 1 && y >= top && y < bottom - 1) continue;
            differing += field.pixel(x, y) != focused.pixel(x, y);
        }
    EXPECT_EQ(differing, 0) << "pixels on the dialog's border or outside it";
    const int middle = check.y + check.h / 2;
    EXPECT_GT(red(focused.pixel(right - 2, middle)), 150)
        << "the frame's right side in the focus colour: " << std::hex << focused.pixel(right - 2, middle);
}

TEST_F(WindowClip, TheTerminalKeepsAChildInItsWindowsColumns) {
    for (const auto& [cols, rows] : {std::pair{80, 24}, std::pair{100, 30}, std::pair{132, 40}}) {
        SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
        sim::TextGrid grid(cols, rows);
        sim::layOutTtyScreen(grid, sim::TtyExtras{"nothing playing", -1, "", false, ""});
        const int left = 170 * cols / sim::kScreenWidth, right = 500 * cols / sim::kScreenWidth;
        int row = -1;
        for (const sim::PlacedText& p : grid.placed())
            if (p.text.rfind("[ ] use small window", 0) == 0) {
                row = p.row;
                EXPECT_GE(p.col, left);
                EXPECT_LE(p.col + p.width, right);
            }
        ASSERT_GE(row, 0);
        EXPECT_EQ(grid.at(row, right - 1).look, sim::Look::Focus) << "the label fills its place to the edge";
        for (int c = right; c < cols; ++c)
            EXPECT_EQ(grid.at(row, c).look, sim::Look::Plain) << "column " << c << ": " << grid.rowText(row);
    }
}

}  // namespace
}  // namespace screen_tests
