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
#include "screen/render.h"
#include "screen/screenimage.h"
#include "screen/textgrid.h"
#include "screen/ttylayout.h"
#include "screen_fixture.h"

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

TEST_F(WindowClip, TheDrawnScreenKeepsAChildInsideItsWindowsBorder) {
    sim::ScreenImage focused, without;
    sim::renderScreen(focused);
    box->hide();
    sim::renderScreen(without);
    const eRect client = window->getClientRect();
    const int left = client.left(), right = client.right(), top = client.top(), bottom = client.bottom();
    int differing = 0;
    for (int y = 0; y < sim::kScreenHeight; ++y)
        for (int x = 0; x < sim::kScreenWidth; ++x) {
            // Inside the border: the one place the child may change.
            if (x > left && x < right - 1 && y >= top && y < bottom - 1) continue;
            differing += focused.pixel(x, y) != without.pixel(x, y);
        }
    EXPECT_EQ(differing, 0) << "pixels on the border or outside the window";
    // The frame's right side stands just inside the border, in the focus colour.
    const int middle = top + 50 + 15;
    EXPECT_GT(red(focused.pixel(right - 2, middle)), 150) << std::hex << focused.pixel(right - 2, middle);
    EXPECT_NE(focused.pixel(right - 2, middle), without.pixel(right - 2, middle));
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
