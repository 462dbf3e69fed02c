/*
 * Tests the key script that feeds an event loop: how step texts parse, when each step runs and how
 * the script ends. Most tests queue steps, call finishInput() and hand the script to runScript,
 * whose modal exec runs the loop until the script is exhausted; handlers append to a log whose
 * order is then compared. The last test takes its steps from a pipe instead, where end of file
 * takes the place of finishInput(). The timing tests check order and lower bounds on time, so a
 * slow machine does not fail them.
 */
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ebutton.h"
#include "etextinputfield.h"
#include "ewindow.h"
#include "loop/timerevent.h"
#include "posix/pipepair.h"
#include "toolkit_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the window's exec while `script` feeds it; the script's end closes it.
int runScript(eWindow& w, sim::KeyScript& script) {
    // The running count is also the close code, so a caller that expects 1 checks that the script
    // had not announced its end before.
    int exhausted = 0;
    script.onExhausted = [&] {
        ++exhausted;
        w.close(exhausted);
    };
    script.install();
    return w.exec();
}

}  // namespace

using ScriptTest = ToolkitTest;

TEST_F(ScriptTest, StepsRunInOrderEachWhenTheLoopIsIdle) {
    eWindow w;
    auto* a = new eButton(&w);
    auto* b = new eButton(&w);
    std::vector<std::string> log;
    a->selected.connect([&] { log.push_back("a"); });
    b->selected.connect([&] { log.push_back("b"); });
    w.show();

    sim::KeyScript script;
    script.add([&] {
        log.push_back("fn");
        // Work posted by a step has to run before the next step, which is why "posted" comes ahead
        // of "a" in the expected log.
        sim::EventLoop::instance().post([&] { log.push_back("posted"); });
    });
    // Blanks around a step are dropped and the empty step between two commas is skipped, leaving
    // ok, right, ok, dump. The first ok presses a, right moves the focus and the second ok presses
    // b.
    script.addSteps(" ok , right,,ok ,dump");
    // The first 11 characters are exactly {"windows": and identify a dump without tying the test
    // to the rest of its contents.
    script.onDump = [&](const std::string& line) { log.push_back(line.substr(0, 11)); };
    script.finishInput();
    EXPECT_EQ(runScript(w, script), 1);  // exhausted exactly once
    EXPECT_EQ(log, (std::vector<std::string>{"fn", "posted", "a", "b", "{\"windows\":"}));
    EXPECT_EQ(script.pendingSteps(), 0u);
}

TEST_F(ScriptTest, SleepHoldsTheNextStepWhileTheLoopRuns) {
    eWindow w;
    sim::KeyScript script;
    std::vector<std::string> log;
    Clock::time_point before, after;
    // Due 5 ms after the first step, well inside the 60 ms sleep, so "timer" can precede "after
    // sleep" only if the sleep leaves the loop running.
    sim::TimerEvent timer(sim::EventLoop::instance(), [&] { log.push_back("timer"); });
    script.add([&] {
        // Taken in the step before the sleep, so that the measured span covers the whole of it.
        before = Clock::now();
        timer.schedule(std::chrono::milliseconds(5));
    });
    script.add("sleep:60");
    script.add([&] {
        after = Clock::now();
        log.push_back("after sleep");
    });
    script.finishInput();
    runScript(w, script);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "after sleep"}));
    EXPECT_GE(after - before, std::chrono::milliseconds(60));
}

TEST_F(ScriptTest, WaitExitWaitsForTheNextChildExitOrItsLimit) {
    eWindow w;
    sim::KeyScript script;
    sim::EventLoop& loop = sim::EventLoop::instance();
    std::vector<std::string> log;
    // Stands in for a real child: it logs first and then notifies the loop, so "exit" is in the
    // log before the wait can end.
    sim::TimerEvent childExit(loop, [&] {
        log.push_back("exit");
        loop.notifyChildExit();
    });
    script.add([&] { childExit.schedule(std::chrono::milliseconds(20)); });
    std::chrono::steady_clock::time_point firstDone, secondDone;
    script.add("wait:exit");
    script.add([&] {
        log.push_back("after first wait");
        firstDone = std::chrono::steady_clock::now();
    });
    script.add("wait:exit");  // nothing exits: gives up after the limit
    script.add([&] {
        log.push_back("after second wait");
        secondDone = std::chrono::steady_clock::now();
    });
    // Longer than the 20 ms until the simulated exit, so the first wait can end by the
    // notification; the second has no exit to see and runs the full 30 ms.
    script.waitExitLimit = std::chrono::milliseconds(30);
    script.finishInput();
    runScript(w, script);
    EXPECT_EQ(log, (std::vector<std::string>{"exit", "after first wait", "after second wait"}));
    EXPECT_GE(secondDone - firstDone, std::chrono::milliseconds(30))
        << "the second wait did not wait its limit";
}

TEST_F(ScriptTest, UnknownStepsAreReportedAndSkipped) {
    struct Row {
        const char* step;
        bool valid;
    } rows[] = {{"up", true},      {"9", true},           {"backspace", true}, {"text:a b,c", true},
                {"text:", true},   {"sleep:0", true},     {"wait:exit", true}, {"dump", true},
                {"sleep:", false}, {"sleep:-5", false},   {"sleep:1x", false}, {"10", false},
                {"UP", false},     {"wait:child", false}, {"press", false}};
    // Key names are case-sensitive and digits are single keys, so "UP" and "10" fail. "text:" may
    // be empty, but "sleep:" needs a whole number that is not negative.
    for (const Row& r : rows) EXPECT_EQ(sim::parseStep(r.step).has_value(), r.valid) << r.step;

    eWindow w;
    sim::KeyScript script;
    std::vector<std::string> log;
    script.onInvalidStep = [&](const std::string& step) { log.push_back("invalid " + step); };
    // An unknown step must not stop the script: "jump" goes to onInvalidStep and "dump" still
    // runs.
    script.addSteps("jump,dump");
    script.onDump = [&](const std::string&) { log.push_back("dump"); };
    script.finishInput();
    runScript(w, script);
    EXPECT_EQ(log, (std::vector<std::string>{"invalid jump", "dump"}));
}

TEST(ScriptStepTest, TextsParseIntoTheirKindsAndKeyNamesRoundTrip) {
    for (sim::RemoteKey k : sim::kRemoteKeys) {
        // The leading blank and trailing tab check that a key name is trimmed before it is looked
        // up.
        const std::optional<sim::Step> step = sim::parseStep(std::string(" ") + sim::keyName(k) + "\t");
        // Asserted rather than expected, because std::get on the wrong kind would throw.
        ASSERT_TRUE(step && std::holds_alternative<sim::KeyStep>(*step)) << sim::keyName(k);
        EXPECT_EQ(std::get<sim::KeyStep>(*step).key, k);
    }
    // Blanks before the step's name are dropped, while those after the colon belong to the text.
    const auto text = sim::parseStep("  text: a b ");
    ASSERT_TRUE(text && std::holds_alternative<sim::TextStep>(*text));
    EXPECT_EQ(std::get<sim::TextStep>(*text).chars, " a b ");  // typed as it stands
    const auto sleep = sim::parseStep("sleep:250");
    ASSERT_TRUE(sleep && std::holds_alternative<sim::SleepStep>(*sleep));
    EXPECT_EQ(std::get<sim::SleepStep>(*sleep).time, std::chrono::milliseconds(250));
    const auto shot = sim::parseStep("snapshot:a b.png");
    ASSERT_TRUE(shot && std::holds_alternative<sim::SnapshotStep>(*shot));
    EXPECT_EQ(std::get<sim::SnapshotStep>(*shot).file, "a b.png");
    // A snapshot needs a file name, unlike "text:", which is valid with nothing after it.
    EXPECT_FALSE(sim::parseStep("snapshot:"));
    EXPECT_EQ(sim::keyNamesText(), "up down left right ok exit red green yellow blue 0..9 backspace");
}

TEST_F(ScriptTest, StepsFromADescriptorAsTheyArrive) {
    sim::PipePair pipe;
    ASSERT_TRUE(pipe);
    eWindow w;
    auto* field = new eTextInputField(&w);
    w.show();

    sim::KeyScript script;
    std::vector<std::string> dumps;
    script.onDump = [&](const std::string& line) { dumps.push_back(line); };
    script.watchFd(pipe.readEnd.get());
    // Gives two steps: the carriage return is stripped from "ok" and the blank line is skipped.
    const std::string first = "ok\r\n\ntext:a b\n";
    // A few bytes fit in the pipe's buffer, so this write cannot block although the loop that
    // reads them is not running yet.
    ASSERT_EQ(::write(pipe.writeEnd.get(), first.data(), first.size()), static_cast<ssize_t>(first.size()));
    sim::EventLoop& loop = sim::EventLoop::instance();
    // More input arrives later, the last line without a newline; then end of file.
    sim::TimerEvent more(loop, [&] {
        // "text:c" is complete, but "du" has no newline yet and must be held until "mp" arrives,
        // to become the single step "dump".
        const std::string rest = "text:c\ndu";
        EXPECT_EQ(::write(pipe.writeEnd.get(), rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    });
    sim::TimerEvent last(loop, [&] {
        EXPECT_EQ(::write(pipe.writeEnd.get(), "mp", 2), 2);
        // Closing the only write end brings end of file, which both completes the unterminated
        // last line and lets the script run out.
        pipe.writeEnd.close();
    });
    more.schedule(std::chrono::milliseconds(30));
    last.schedule(std::chrono::milliseconds(60));
    EXPECT_EQ(runScript(w, script), 1);
    // "ok" starts editing, then "a b" and "c" are typed at the cursor in turn.
    EXPECT_EQ(field->getText(), "a bc");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_NE(dumps[0].find("\"text\":\"a bc\""), std::string::npos);
}
