// The pause between two queued tracks: vorbisClosed has deleted the container
// and the timer will start the next track. What the user does in that second
// wins over the pending start.
#include <gtest/gtest.h>

#include <functional>

#include "loop/eventloop.h"
#include "playerfixture.h"
#include "testing/test_hooks.h"
#include "toolkit/registry.h"

namespace {

using testing_support::FakeDecoder;
using testing_support::runLoopFor;
using testing_support::runLoopUntil;

class QueueGap : public testing_support::PlayerTest {
protected:
    // A, B and C queued by Playlist; A has played to its end and the player
    // waits for the timer that starts B.
    testing_support::Player playerInTheGap() {
        for (const char* name : {"A.ogg", "B.ogg", "C.ogg"}) addFile(name);
        writeSettings("0", "0", musicDir());
        auto w = makePlayer();
        for (int i = 0; i < w->list->getCount(); ++i)
            order.push_back(musicDir() + "/" + w->list->getEntries()[i]->getText());
        decoder.hold(true);
        const size_t before = decoder.runs().size();
        w->playall();
        EXPECT_TRUE(runLoopUntil([&] { return decoder.runs().size() == before + 1; }));
        decoder.release();
        EXPECT_TRUE(runLoopUntil([&] { return w->app == nullptr && w->timer.isActive(); }));
        decoder.hold(true);  // whatever starts next keeps playing
        return w;
    }

    FakeDecoder decoder{root};
    std::vector<std::string> order;  // full paths in list order
};

const eWidgetEvent stopAction(eWidgetEvent::evtAction, 0, &i_cursorActions->cancel);

// Opens Setup and leaves it without saving a moment later.
void openAndLeaveSetup(vorbisplay& w) {
    eTimer leave(eApp);
    leave.timeout.connect([] {
        if (eWidget* dialog = sim::activeWindow()) dialog->close(-1);
    });
    leave.start(100, true);
    w.setupload();
}

TEST_F(QueueGap, WhatTheUserDoesWinsOverThePendingStart) {
    const struct {
        const char* name;
        std::function<void(vorbisplay&)> act;
        std::vector<int> played;  // list indexes of every start, A's included
        std::vector<int> queued;  // what stays queued
    } cases[] = {
        {">>", [](vorbisplay& w) { w.playnext(); }, {0, 1}, {}},
        {"<<", [](vorbisplay& w) { w.playprev(); }, {0, 2}, {}},
        {"green", [](vorbisplay& w) { w.play(); }, {0, 1}, {2}},
        {"stop", [](vorbisplay& w) { EXPECT_EQ(w.eventHandler(stopAction), 1) << "consumed"; }, {0}, {}},
        {"setup", openAndLeaveSetup, {0}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = decoder.runs().size();
        const size_t spawnsBefore = sim::traceEvents("spawn").size();
        order.clear();
        auto w = playerInTheGap();
        c.act(*w);
        runLoopFor(200);  // long past the timer's millisecond

        std::vector<std::string> played, queued;
        for (int i : c.played) played.push_back(order[static_cast<size_t>(i)]);
        for (int i : c.queued) queued.push_back(order[static_cast<size_t>(i)]);
        const std::vector<std::string> all = decoder.files();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), played);
        // A decoder deleted right after its start may die before it logs.
        EXPECT_EQ(sim::traceEvents("spawn").size() - spawnsBefore, played.size());
        EXPECT_EQ(std::vector<std::string>(w->playlist.begin(), w->playlist.end()), queued);
        EXPECT_FALSE(w->timer.isActive());

        decoder.release();
        ASSERT_TRUE(runLoopUntil([&] { return w->app == nullptr && !w->timer.isActive(); }));
    }
}

TEST_F(QueueGap, StopWithNothingPlayingOrPendingStillClosesTheWindow) {
    auto w = playerInTheGap();
    EXPECT_EQ(w->eventHandler(stopAction), 1);
    // Now nothing plays and nothing is pending: the next stop is the window's.
    sim::EventLoop::instance().post([&] { w->eventHandler(stopAction); });
    w->show();
    EXPECT_EQ(w->exec(), -1);
    EXPECT_EQ(decoder.runs().size(), 1u);
}

}  // namespace
