/*
 * Checks how exec and close work together: close ends the run of its own window with the given
 * value, and callbacks posted to the event loop run while exec drives it.
 */
#include <string>
#include <vector>

#include "ewindow.h"
#include "loop/eventloop.h"
#include "toolkit_fixture.h"

using ExecTest = ToolkitTest;

TEST_F(ExecTest, NestedRunsReturnInnermostFirst) {
    sim::EventLoop& loop = sim::EventLoop::instance();
    eWindow outer, inner;
    std::vector<std::string> order;

    loop.post([&] {
        order.push_back("outer running");
        // Posted before inner.exec starts, so it runs inside the nested loop and ends it;
        // outer.close is reached after that.
        loop.post([&] {
            order.push_back(sim::activeWindow() == &inner ? "inner active" : "outer active");
            inner.close(5);
        });
        inner.show();
        const int r = inner.exec();
        inner.hide();
        order.push_back("inner returned " + std::to_string(r));
        EXPECT_EQ(sim::activeWindow(), &outer);
        outer.close(7);
    });
    outer.show();
    EXPECT_EQ(outer.exec(), 7);
    EXPECT_FALSE(outer.inExec());
    EXPECT_EQ(order, (std::vector<std::string>{"outer running", "inner active", "inner returned 5"}));
}

TEST_F(ExecTest, CloseBeforeExecOnlyRecordsTheValue) {
    eWindow w;
    // The 3 does not end the later exec, which runs until the posted close(4).
    w.close(3);
    bool ranInsideExec = false;
    sim::EventLoop::instance().post([&] {
        ranInsideExec = w.inExec();
        w.close(4);
    });
    EXPECT_EQ(w.exec(), 4);
    EXPECT_TRUE(ranInsideExec);
}
