// Choosing what plays, the play queue, the pause between tracks and the stop action.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "loop/eventloop.h"
#include "playerfixture.h"
#include "services/trace.h"
#include "testing/test_hooks.h"
#include "toolkit/keys.h"

namespace {

using testing_support::FakeDecoder;
using testing_support::runLoopFor;
using testing_support::runLoopUntil;

class Playback : public testing_support::PlayerTest {
protected:
    // Three files, listed and queued in directory order.
    testing_support::Player playerWith(std::initializer_list<const char*> names) {
        for (const char* name : names) addFile(name);
        writeSettings("0", "0", musicDir());
        auto w = makePlayer();
        // The paths are taken from the list and not from names, because the directory decides the
        // order. Calling this twice in one test would append to order and shift what its indexes
        // mean.
        for (int i = 0; i < w->list->getCount(); ++i)
            order.push_back(musicDir() + "/" + w->list->getEntries()[i]->getText());
        return w;
    }
    // n is the total of decoder starts since the test began, not the number of new ones, so
    // successive waits ask for 1, 2, 3. A test that must rule out extra runs has to check the
    // exact count itself.
    bool waitRuns(size_t n) {
        return runLoopUntil([&] { return decoder.runs().size() >= n; });
    }
    // A missing container is not enough, because an active timer can still start the next queued
    // track.
    bool waitIdle(vorbisplay& w) {
        return runLoopUntil([&] { return w.app == nullptr && !w.timer.isActive(); });
    }
    FakeDecoder decoder{root};
    std::vector<std::string> order;  // full paths in list order
};

// While the queue plays, position runs one ahead of the cursor. With three files the pairs of
// cursor index and position are 0 and 2, 1 and 3, then 2 and 1, since 4 would exceed count.
TEST_F(Playback, QueueExampleMovesTheCursorAndWrapsPosition) {
    decoder.lifetimeMs(20);
    auto w = playerWith({"A.ogg", "B.ogg", "C.ogg"});
    w->playall();
    ASSERT_TRUE(waitRuns(1));
    EXPECT_EQ(w->list->getCurrentIndex(), 0);
    EXPECT_EQ(w->position, 2);
    // The path being played has already left the queue, so two of the three remain.
    EXPECT_EQ(w->playlist.size(), 2u);
    EXPECT_EQ(sim::traceEvents("fb.lock").size(), 1u);

    ASSERT_TRUE(waitRuns(2));
    EXPECT_EQ(w->list->getCurrentIndex(), 1);
    EXPECT_EQ(w->position, 3);

    ASSERT_TRUE(waitRuns(3));
    EXPECT_EQ(w->list->getCurrentIndex(), 2);
    EXPECT_EQ(w->position, 1);

    ASSERT_TRUE(waitIdle(*w));
    // Gives an unwanted fourth start time to happen before the runs are counted.
    runLoopFor(50);
    const auto runs = decoder.runs();
    ASSERT_EQ(runs.size(), 3u) << "nothing plays after the last queued track";
    EXPECT_EQ(decoder.files(), order);
    for (size_t i = 1; i < runs.size(); ++i) {
        // A run that never reached its end has endNs -1. Without this check the subtraction below
        // would give a huge gap and pass.
        ASSERT_GE(runs[i - 1].endNs, 0);
        // The times are in nanoseconds: at least one second lies between the end of a track and
        // the start of the next.
        EXPECT_GE(runs[i].startNs - runs[i - 1].endNs, 1000000000LL) << "track " << i;
    }
    // Three tracks have two gaps, so the timer starts twice and not again after the last one.
    EXPECT_EQ(sim::traceEvents("timer.start"),
              std::vector<std::string>(2, "{\"ev\":\"timer.start\",\"ms\":1}"));
}

TEST_F(Playback, CommandLineHasTheDecoderTheOptionAndOnePath) {
    decoder.lifetimeMs(0);
    auto w = playerWith({"one.ogg"});
    w->play();
    ASSERT_TRUE(waitRuns(1));
    EXPECT_EQ(decoder.runs()[0].argv, (std::vector<std::string>{command, "-j", musicDir() + "/one.ogg"}));
}

// While the queue holds paths, play() takes the next one from it instead of the cursor's entry,
// and cursor and position follow the queue.
TEST_F(Playback, GreenDuringQueuePlaysTheNextQueuedPath) {
    // A held decoder does not end by itself, so a second run can come only from the call to
    // play().
    decoder.hold(true);
    auto w = playerWith({"A.ogg", "B.ogg", "C.ogg"});
    w->list->goNext();
    w->list->goNext();  // the cursor's entry must not matter on the queue branch
    w->playall();
    ASSERT_TRUE(waitRuns(1));
    w->play();
    ASSERT_TRUE(waitRuns(2));
    EXPECT_EQ(decoder.files(), (std::vector<std::string>{order[0], order[1]}));
    EXPECT_EQ(w->list->getCurrentIndex(), 1);
    EXPECT_EQ(w->position, 3);
    EXPECT_EQ(w->playlist, std::list<eString>{order[2]});
}

// With an empty queue play() starts the entry under the cursor again, even while that entry is
// playing, and leaves the cursor where it is.
TEST_F(Playback, GreenWithoutQueueRestartsTheCursorsEntry) {
    decoder.hold(true);
    auto w = playerWith({"A.ogg", "B.ogg"});
    w->play();
    ASSERT_TRUE(waitRuns(1));
    w->play();
    ASSERT_TRUE(waitRuns(2));
    EXPECT_EQ(sim::traceEvents("spawn").size(), 2u);
    EXPECT_EQ(decoder.files(), (std::vector<std::string>{order[0], order[0]}));
    // The first decoder was ended by the deletion and never reached its end.
    ASSERT_TRUE(runLoopUntil([&] { return ::kill(decoder.runs()[0].pid, 0) != 0; }));
    EXPECT_EQ(decoder.runs()[0].endNs, -1);
}

// playall() leaves cursor index 0 and position 2. playnext() then drops the queue and advances
// both by one, to index 1 and position 3, so position keeps the lead it had.
TEST_F(Playback, NextAndPrevEndQueuePlayback) {
    decoder.hold(true);
    auto w = playerWith({"A.ogg", "B.ogg", "C.ogg"});
    w->playall();
    ASSERT_TRUE(waitRuns(1));
    w->playnext();
    ASSERT_TRUE(waitRuns(2));
    EXPECT_TRUE(w->playlist.empty());
    EXPECT_EQ(w->position, 3) << "the queue left position one ahead of the cursor";
    EXPECT_EQ(w->list->getCurrentIndex(), 1);
    EXPECT_EQ(decoder.files().back(), order[1]);

    // Letting the held decoder end normally is the moment at which a leftover queue would start
    // another track.
    decoder.release();
    ASSERT_TRUE(waitIdle(*w));
    runLoopFor(50);
    EXPECT_EQ(decoder.runs().size(), 2u) << "nothing follows a track started by >>";
}

// Without a queue, position stays equal to the cursor index plus one: 3 goes with index 2, and 1
// with index 0.
TEST_F(Playback, NextAndPrevWrapAtBothEnds) {
    decoder.hold(true);
    auto w = playerWith({"A.ogg", "B.ogg", "C.ogg"});
    ASSERT_EQ(w->position, 1);
    w->playprev();  // position 1 wraps to count, the cursor to the last entry
    ASSERT_TRUE(waitRuns(1));
    EXPECT_EQ(w->position, 3);
    EXPECT_EQ(w->list->getCurrentIndex(), 2);
    EXPECT_EQ(decoder.files().back(), order[2]);

    w->playnext();  // position count wraps to 1, the cursor to the first entry
    ASSERT_TRUE(waitRuns(2));
    EXPECT_EQ(w->position, 1);
    EXPECT_EQ(w->list->getCurrentIndex(), 0);
    EXPECT_EQ(decoder.files().back(), order[0]);
}

// With one file the step ahead would take position to 2, beyond count, so it wraps to 1 at once.
TEST_F(Playback, PlayallOnOneFileLeavesPositionOne) {
    decoder.lifetimeMs(0);
    auto w = playerWith({"only.ogg"});
    w->playall();
    ASSERT_TRUE(waitRuns(1));
    EXPECT_EQ(w->list->getCurrentIndex(), 0);
    EXPECT_EQ(w->position, 1);
    ASSERT_TRUE(waitIdle(*w));
    EXPECT_EQ(decoder.runs().size(), 1u);
}

TEST_F(Playback, PlayallQueuesEveryMusicFileButNoDirectory) {
    decoder.hold(true);
    auto w = playerWith({".dot.ogg", "x.OGG.bak", "plain.txt"});
    // The directory is created after the player's first scan, so it is the reading done by
    // playall() that has to leave it out.
    root.mkdirs("music/sub.ogg");
    w->playall();
    ASSERT_TRUE(waitRuns(1));
    // The first path has already gone from the queue to the decoder, so both places together give
    // everything that was queued. Sorting removes the dependence on directory order.
    std::vector<std::string> queued = decoder.files();
    for (const eString& p : w->playlist) queued.push_back(p);
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, (std::vector<std::string>{musicDir() + "/.dot.ogg", musicDir() + "/x.OGG.bak"}));
    ASSERT_FALSE(w->playlist.empty());
    EXPECT_EQ(w->entryPath, w->playlist.back()) << "entryPath holds the last path queued";
    EXPECT_EQ(w->list->getCount(), 2) << "the list leaves the directory out too";
}

TEST_F(Playback, PlayallOnADirectoryThatDoesNotOpen) {
    auto w = playerWith({"a.ogg"});
    // The player has listed a file before its path is replaced, so the empty list below results
    // from the failed playall() and not from the start.
    w->path = root.path("missing");
    w->playall();
    runLoopFor(50);
    EXPECT_TRUE(w->playlist.empty());
    EXPECT_EQ(w->list->getCount(), 0);
    EXPECT_EQ(w->app, nullptr);
    EXPECT_TRUE(decoder.runs().empty());
    // The queue example shows one fb.lock event once playback has begun; a playall() that finds no
    // directory must not get that far.
    EXPECT_TRUE(sim::traceEvents("fb.lock").empty());
}

TEST_F(Playback, OkOnAListEntryStartsNoPlayback) {
    decoder.hold(true);
    auto w = playerWith({"A.ogg", "B.ogg"});
    w->show();
    // The window is shown and the list focused first so that the simulated keys reach the list.
    // The cursor at index 1 later proves that they did.
    w->setFocus(w->list);
    EXPECT_TRUE(sim::pressKey("down"));
    EXPECT_TRUE(sim::pressKey("ok"));
    runLoopFor(50);
    EXPECT_EQ(w->list->getCurrentIndex(), 1);
    EXPECT_EQ(w->app, nullptr);
    EXPECT_TRUE(decoder.runs().empty());
    EXPECT_TRUE(sim::traceEvents("spawn").empty());
}

// With no entries there is neither a queue nor a current entry, and play() must cope with that
// without creating a container.
TEST_F(Playback, NothingToPlayChangesNothing) {
    decoder.hold(true);
    auto w = playerWith({});
    w->play();
    runLoopFor(30);
    EXPECT_EQ(w->app, nullptr);
    EXPECT_TRUE(decoder.runs().empty());
}

// After A starts, the queue holds B and C. B is gone when its turn comes, so it is taken off
// without a run and C stays queued until play() is called.
TEST_F(Playback, RemovedQueuedFileIsDroppedAndTheRestWaitsForGreen) {
    decoder.lifetimeMs(0);
    auto w = playerWith({"A.ogg", "B.ogg", "C.ogg"});
    w->playall();
    ASSERT_TRUE(waitRuns(1));
    // No event loop runs between the wait above and this removal, so the player cannot have moved
    // on to B in the meantime.
    ASSERT_EQ(::unlink(order[1].c_str()), 0);
    // All three conditions are needed: the missing path has left the queue, no timer is pending
    // and no track is running.
    ASSERT_TRUE(runLoopUntil([&] { return w->playlist.size() == 1 && !w->timer.isActive() && !w->app; }));
    runLoopFor(50);
    EXPECT_EQ(decoder.runs().size(), 1u) << "the chain stops at the missing file";
    EXPECT_EQ(w->playlist, std::list<eString>{order[2]});

    w->play();
    ASSERT_TRUE(waitRuns(2));
    EXPECT_EQ(decoder.files().back(), order[2]);
}

// The decoder's exit code does not stop the queue: after exit code 3 the second file is still
// played.
TEST_F(Playback, FailingDecoderEndsItsTrackLikeAnyOther) {
    decoder.lifetimeMs(0);
    decoder.exitCode(3);
    auto w = playerWith({"A.ogg", "B.ogg"});
    w->playall();
    ASSERT_TRUE(waitRuns(2));
    EXPECT_EQ(decoder.files(), order);
}

TEST_F(Playback, StopActionWhilePlayingKillsAndEmptiesTheQueue) {
    decoder.hold(true);
    auto w = playerWith({"A.ogg", "B.ogg", "C.ogg"});
    w->playall();
    ASSERT_TRUE(waitRuns(1));
    // Kept for comparison, to show that the stop neither deletes nor replaces the container before
    // the process has exited.
    eConsoleAppContainer* playing = w->app;

    const eWidgetEvent stop(eWidgetEvent::evtAction, 0, &i_cursorActions->cancel);
    EXPECT_EQ(w->eventHandler(stop), 1);
    EXPECT_EQ(w->eventHandler(stop), 1) << "a second stop before the exit kills again";
    // The queue is emptied by the stop itself, before the exit is handled, so the exit finds
    // nothing to continue with.
    EXPECT_TRUE(w->playlist.empty());
    EXPECT_EQ(w->app, playing) << "the container stays until its exit";
    EXPECT_EQ(sim::traceEvents("kill").size(), 2u);

    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitIdle(*w));
    // The pause of a second applies after a killed track too, so the player becomes idle only when
    // it is over.
    EXPECT_GE(std::chrono::steady_clock::now() - killed, std::chrono::milliseconds(1000));
    runLoopFor(50);
    EXPECT_EQ(decoder.runs().size(), 1u);
    // Two kills of the same process still give a single exit.
    EXPECT_EQ(sim::traceEvents("exit").size(), 1u);
}

TEST_F(Playback, StopActionWhileIdleGoesToTheWindow) {
    auto w = playerWith({"A.ogg"});
    const eWidgetEvent stop(eWidgetEvent::evtAction, 0, &i_cursorActions->cancel);
    // exec() blocks, so the event is posted beforehand and handled once the loop runs. The handler
    // returns 1 while playing as well; only the closed window and the missing kill event show
    // which way was taken.
    sim::EventLoop::instance().post([&] { EXPECT_EQ(w->eventHandler(stop), 1); });
    w->show();
    EXPECT_EQ(w->exec(), -1) << "the window's own handling closes it";
    EXPECT_TRUE(sim::traceEvents("kill").empty());
}

TEST_F(Playback, HostileNamesReachTheDecoderAsOneArgument) {
    decoder.lifetimeMs(0);
    const std::string canary = root.path("canary");
    // The decoder runs in the test's working directory: make that the root, so
    // a "touch canary" that ran at all would leave its file there.
    char* const previous = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(root.dir().c_str()), 0);
    // The names hold blanks, quotes, substitutions, separators, a wildcard, control characters and
    // bytes that are not UTF-8. A shell would split, expand or run many of them.
    const char* const names[] = {
        "two words.ogg",          "it's.ogg",           "say \"hi\".ogg",
        "$(touch canary).ogg",    "`touch canary`.ogg", "a; touch canary.ogg",
        "a | touch canary.ogg",   "line\nbreak.ogg",    "tab\there.ogg",
        "back\\slash.ogg",        "star*.ogg",          "\xff\xfe latin \xe9.ogg",
        "'; touch canary; '.ogg", "\"$HOME\".ogg",      " lead and trail .ogg",
        "--option.ogg",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Runs add up over all names, so each round waits for one more than it found.
        const size_t before = decoder.runs().size();
        const std::string full = addFile(name);
        writeSettings("0", "0", musicDir());
        // A new player for each name makes the scan pick up the file just added.
        auto w = makePlayer();
        // Play exactly this file: the cursor's entry, whatever the directory order.
        while (w->list->getCurrent()->getText() != name) w->list->goNext();
        w->play();
        ASSERT_TRUE(waitRuns(before + 1));
        const auto run = decoder.runs().back();
        // Comparing the whole argument vector catches a split name, lost blanks and added quotes
        // alike. The path begins with the directory, so --option.ogg does not arrive as an option.
        EXPECT_EQ(run.argv, (std::vector<std::string>{command, "-j", full}));
        ASSERT_TRUE(waitIdle(*w));
        ::unlink(full.c_str());
    }
    // If a touch in one of the names had been executed, this file would exist.
    EXPECT_FALSE(testing_support::exists(canary));
    if (previous && ::chdir(previous) != 0) ADD_FAILURE() << "cannot go back to " << previous;
    // getcwd() with a null buffer allocated this string, so the test has to free it.
    std::free(previous);
}

TEST_F(Playback, DeepPathIsPlayedWhole) {
    decoder.lifetimeMs(0);
    // Each round adds 61 characters, a slash and 60 letters, until the full path has at least
    // 1100. Many short components are used because a single file name may not exceed 255 bytes on
    // common Linux file systems.
    std::string rel = "music";
    while (root.path(rel).size() < 1100) rel += "/" + std::string(60, 'd');
    root.mkdirs(rel);
    const std::string full = root.write(rel + "/deep.ogg", "x");
    // Makes sure the fixture is long enough to matter: a buffer of 1024 bytes, holding 1023
    // characters and the terminator, would cut this path.
    ASSERT_GT(full.size(), 1023u);
    writeSettings("0", "0", root.path(rel));
    auto w = makePlayer();
    w->play();
    ASSERT_TRUE(waitRuns(1));
    EXPECT_EQ(decoder.files(), std::vector<std::string>{full});
}

}  // namespace
