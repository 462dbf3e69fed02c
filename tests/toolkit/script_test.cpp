/*
 * Checks how a key script drives a window from inside its exec, with steps given as text, as
 * functions or as lines read from a descriptor. Tests that run a script set its callbacks, add the
 * steps, mark the end of input and hand it to runScript, which turns the script's end into exec's
 * return value. That end needs finishInput or end of file on the watched descriptor, otherwise
 * exec would go on waiting. The callbacks write to local logs that are compared afterwards, while
 * parsing and its messages are checked without a loop.
 */
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ebutton.h"
#include "econsole.h"
#include "etextinputfield.h"
#include "ewindow.h"
#include "loop/timerevent.h"
#include "posix/pipepair.h"
#include "toolkit_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the window's exec while `script` feeds it; the script's end closes it.
int runScript(eWindow& w, sim::KeyScript& script) {
    // The count becomes the close code and so exec's result: a script that ends once gives 1. The
    // callback holds this local and the window by reference, which works because exec blocks here
    // until the window closes; the script must not run on after this returns.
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

// The first step posts a callback to the loop, and "posted" has to be logged before "a": the ok
// step waits until the loop has nothing left to do.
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
        sim::EventLoop::instance().post([&] { log.push_back("posted"); });
    });
    // Blanks around a step are dropped and the empty step between the two commas is skipped. The
    // first ok presses the first button, right moves the focus to the second, and the next ok
    // presses that one.
    script.addSteps(" ok , right,,ok ,dump");
    // The dump's text is long, so the log keeps its first 11 characters, which are exactly
    // {"windows":.
    script.onDump = [&](const std::string& line) { log.push_back(line.substr(0, 11)); };
    script.finishInput();
    EXPECT_EQ(runScript(w, script), 1);  // exhausted exactly once
    EXPECT_EQ(log, (std::vector<std::string>{"fn", "posted", "a", "b", "{\"windows\":"}));
    EXPECT_EQ(script.pendingSteps(), 0u);
}

// A 5 ms timer started just before a 60 ms sleep must fire during it, so a sleep that blocked the
// loop would log the two entries in the wrong order or lose the timer's.
TEST_F(ScriptTest, SleepHoldsTheNextStepWhileTheLoopRuns) {
    eWindow w;
    sim::KeyScript script;
    std::vector<std::string> log;
    Clock::time_point before, after;
    sim::TimerEvent timer(sim::EventLoop::instance(), [&] { log.push_back("timer"); });
    script.add([&] {
        // Read before the sleep step begins, so the measured span covers the whole sleep and can't
        // fall below 60 ms through the test's own timing.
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

// wait:exit takes the first exit since the last step that acts and that no
// wait before it took; where none came and no child runs it fails at once,
// naming its step, and where the child outlives the limit it fails then.
TEST_F(ScriptTest, WaitExitTakesTheNextExitOrFailsNamingItsStep) {
    // Declared outside the steps because one step creates the container and a later one kills it.
    std::unique_ptr<eConsoleAppContainer> child;
    const auto start = [&](const char* command) {
        return [&child, command] { child = std::make_unique<eConsoleAppContainer>(eString(command)); };
    };
    const auto stop = [&] { child->kill(); };
    // Function steps count in the numbering too: in the second row start is step 1 and the waits
    // are steps 2 and 3. A dump doesn't count as acting, so the first row's message goes back to
    // the script's start, whereas the key in the fourth row makes it "since step 3".
    const struct {
        const char* name;
        std::vector<std::variant<const char*, std::function<void()>>> steps;
        std::vector<std::string> failures;  // the messages, in order
    } cases[] = {
        {"nothing ran",
         {"dump", "wait:exit"},
         {"step 2, wait:exit, has no child process to wait for: none runs, and none has ended since the key "
          "script started"}},
        {"a child ends while it waits; a second wait has none left",
         {start("sleep 0.2"), "wait:exit", "wait:exit"},
         {"step 3, wait:exit, has no child process to wait for: none runs, and none has ended since step 2"}},
        {"stopped and reaped during a sleep before the wait",
         {start("sleep 30"), stop, "sleep:500", "wait:exit"},
         {}},
        {"an exit before the last key is not the one it means",
         {start("true"), "sleep:500", "up", "wait:exit"},
         {"step 4, wait:exit, has no child process to wait for: none runs, and none has ended since step 3"}},
        {"a child that outlives the limit",
         {start("sleep 30"), "wait:exit"},
         {"step 2, wait:exit, saw no child process end within 300 ms"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eWindow w;
        sim::KeyScript script;
        // Long enough for the child that sleeps 0.2 s to end within the wait, short enough that
        // the one sleeping 30 s runs into the limit.
        script.waitExitLimit = std::chrono::milliseconds(300);
        for (const auto& step : c.steps) {
            if (const auto* text = std::get_if<const char*>(&step))
                script.add(std::string(*text));
            else
                script.add(std::get<std::function<void()>>(step));
        }
        std::vector<std::string> failures;
        // A failed wait is collected here and the script goes on to its end, so a row may yield
        // several messages or none.
        script.onStepFailed = [&](const std::string& why) { failures.push_back(why); };
        script.onDump = [](const std::string&) {};
        script.finishInput();
        const auto began = Clock::now();
        runScript(w, script);
        EXPECT_EQ(failures, c.failures);
        // Far above the 300 ms limit and the 500 ms sleeps, yet well below the 30 s child, so
        // waiting for that child's natural end would show.
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(5)) << "a wait went on past its limit";
        child.reset();
    }
}

TEST_F(ScriptTest, UnknownStepsAreReportedAndSkipped) {
    // A known step with a wrong value is named as that, with the range.
    const std::string number = "not a whole number of milliseconds (0 to 999999999 ms)";
    // Digits alone that exceed the limit get this message, even when they are too many for any
    // integer type; an empty value, a sign or a trailing letter gets the one above. So 999999999
    // is valid, 1000000000 is out of range and 1x is not a number.
    const std::string range = "out of range (0 to 999999999 ms)";
    struct Row {
        const char* step;
        std::string wrong;  // what is wrong, empty for a valid step
    } rows[] = {
        {"up", ""},
        {"9", ""},
        {"backspace", ""},
        {"text:a b,c", ""},
        {"text:", ""},
        {"sleep:0", ""},
        {"sleep:999999999", ""},
        {"wait:exit", ""},
        {"dump", ""},
        {"sleep:", "step \"sleep:\": " + number},
        {"sleep:-5", "step \"sleep:-5\": " + number},
        {"sleep:1x", "step \"sleep:1x\": " + number},
        {"sleep:1000000000", "step \"sleep:1000000000\": " + range},
        {" sleep:2147483648", "step \"sleep:2147483648\": " + range},
        {"sleep:99999999999999999999999", "step \"sleep:99999999999999999999999\": " + range},
        {"10", "unknown key-script step \"10\""},
        {"UP", "unknown key-script step \"UP\""},
        {"wait:child", "unknown key-script step \"wait:child\""},
    };
    for (const Row& r : rows) {
        // A row without a message must parse and a row with one must not, so the parser and the
        // message text are held to the same table.
        EXPECT_EQ(sim::parseStep(r.step).has_value(), r.wrong.empty()) << r.step;
        if (!r.wrong.empty()) {
            EXPECT_EQ(sim::wrongStepText(r.step, ""), r.wrong);
        }
    }

    eWindow w;
    sim::KeyScript script;
    std::vector<std::string> log;
    // The unknown step is reported in its turn, and the dump after it still runs.
    script.onInvalidStep = [&](const std::string& step) { log.push_back("invalid " + step); };
    script.addSteps("jump,dump");
    script.onDump = [&](const std::string&) { log.push_back("dump"); };
    script.finishInput();
    runScript(w, script);
    EXPECT_EQ(log, (std::vector<std::string>{"invalid jump", "dump"}));
}

// Needs no window or loop, hence no fixture. The blank and tab around a key name must be trimmed
// for it to come back as the same key.
TEST(ScriptStepTest, TextsParseIntoTheirKindsAndKeyNamesRoundTrip) {
    for (sim::RemoteKey k : sim::kRemoteKeys) {
        const std::optional<sim::Step> step = sim::parseStep(std::string(" ") + sim::keyName(k) + "\t");
        ASSERT_TRUE(step && std::holds_alternative<sim::KeyStep>(*step)) << sim::keyName(k);
        EXPECT_EQ(std::get<sim::KeyStep>(*step).key, k);
    }
    // Blanks before the word are dropped, but what follows the colon is kept whole, including the
    // blank at its end.
    const auto text = sim::parseStep("  text: a b ");
    ASSERT_TRUE(text && std::holds_alternative<sim::TextStep>(*text));
    EXPECT_EQ(std::get<sim::TextStep>(*text).chars, " a b ");  // typed as it stands
    const auto sleep = sim::parseStep("sleep:250");
    ASSERT_TRUE(sleep && std::holds_alternative<sim::SleepStep>(*sleep));
    EXPECT_EQ(std::get<sim::SleepStep>(*sleep).time, std::chrono::milliseconds(250));
    const auto shot = sim::parseStep("snapshot:a b.png");
    ASSERT_TRUE(shot && std::holds_alternative<sim::SnapshotStep>(*shot));
    EXPECT_EQ(std::get<sim::SnapshotStep>(*shot).file, "a b.png");
    // A snapshot needs a file name, whereas "text:" with nothing after it is a valid step.
    EXPECT_FALSE(sim::parseStep("snapshot:"));
    EXPECT_EQ(sim::keyNamesText(), "up down left right ok exit red green yellow blue 0..9 backspace");
}

TEST_F(ScriptTest, StepsFromADescriptorAsTheyArrive) {
    // Declared before the script, so it is destroyed after it and the read end stays open as long
    // as the script may watch it.
    sim::PipePair pipe;
    ASSERT_TRUE(pipe);
    eWindow w;
    auto* field = new eTextInputField(&w);
    w.show();

    sim::KeyScript script;
    std::vector<std::string> dumps;
    script.onDump = [&](const std::string& line) { dumps.push_back(line); };
    script.watchFd(pipe.readEnd.get());
    // The carriage return is stripped and the empty line skipped. The ok starts editing the field,
    // which the text step needs before it can type.
    const std::string first = "ok\r\n\ntext:a b\n";
    ASSERT_EQ(::write(pipe.writeEnd.get(), first.data(), first.size()), static_cast<ssize_t>(first.size()));
    sim::EventLoop& loop = sim::EventLoop::instance();
    // More input arrives later, the last line without a newline; then end of file.
    sim::TimerEvent more(loop, [&] {
        // Ends in the middle of a word: "text:c" can run at once, but "du" must be held until the
        // rest of its line arrives.
        const std::string rest = "text:c\ndu";
        EXPECT_EQ(::write(pipe.writeEnd.get(), rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    });
    sim::TimerEvent last(loop, [&] {
        EXPECT_EQ(::write(pipe.writeEnd.get(), "mp", 2), 2);
        // End of file completes the unfinished line to "dump" and also ends the input, in place of
        // finishInput.
        pipe.writeEnd.close();
    });
    more.schedule(std::chrono::milliseconds(30));
    last.schedule(std::chrono::milliseconds(60));
    EXPECT_EQ(runScript(w, script), 1);
    EXPECT_EQ(field->getText(), "a bc");
    // A single dump shows that "du" and "mp" were joined into one step, and its text shows that it
    // ran after both text steps.
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_NE(dumps[0].find("\"text\":\"a bc\""), std::string::npos);
}
