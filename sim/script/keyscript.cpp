/*
 * Runs a queue of script steps one at a time from the event loop's idle handler. The add methods
 * and the watched input fill the queue; once install has run, idle takes off the front step and
 * run carries it out. A sleep or wait:exit does not block the thread: it notes a deadline and sets
 * wake_, and blocked holds later steps back meanwhile. When the queue is empty and the input
 * finished, onExhausted is called once.
 */
#include "script/keyscript.h"

#include <cstdio>

#include "toolkit/dump.h"
#include "toolkit/keys.h"

namespace sim {

// The timer's callback is empty because its firing only has to wake the loop; blocked does the
// deciding.
KeyScript::KeyScript()
    : wake_(EventLoop::instance(), [] {}),
      input_(
          EventLoop::instance(), [this](std::string line) { add(line); }, [this] { inputFinished_ = true; }) {
    onInvalidStep = [](const std::string& step) {
        std::fprintf(stderr, "boxsim: unknown key-script step \"%s\"\n", step.c_str());
    };
    onDump = [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        // Flushed at once, so that a program reading the output through a pipe gets each dump as
        // it is made.
        std::fflush(stdout);
    };
}

// The handler captures this, so it must go before the object does. A script never installed leaves
// the loop's handler alone.
KeyScript::~KeyScript() {
    if (installed_) EventLoop::instance().setIdleHandler(nullptr);
}

void KeyScript::add(Step step) {
    steps_.push_back(std::move(step));
}

void KeyScript::add(std::function<void()> step) {
    steps_.emplace_back(CallStep{std::move(step)});
}

void KeyScript::add(const std::string& stepText) {
    const std::string text = trimmedStepText(stepText);
    if (text.empty()) return;
    if (std::optional<Step> step = parseStep(text)) {
        add(std::move(*step));
        return;
    }
    // Reported in its turn, so that the report keeps its place among the steps.
    add([this, text] {
        if (onInvalidStep) onInvalidStep(text);
    });
}

void KeyScript::addSteps(const std::string& commaSeparated) {
    for (const std::string& step : splitSteps(commaSeparated)) add(step);
}

// Until this or the end of the watched input, an empty queue only means that more steps may come.
void KeyScript::finishInput() {
    inputFinished_ = true;
}

void KeyScript::watchFd(int fd) {
    input_.start(fd);
}

void KeyScript::install() {
    installed_ = true;
    EventLoop::instance().setIdleHandler([this] { return idle(); });
}

// True while a sleep or a wait:exit holds the next step back.
bool KeyScript::blocked() {
    const auto now = EventLoop::Clock::now();
    if (now < resumeAt_) return true;
    if (!waitingForExit_) return false;
    // Only exits after the wait began count: with 2 counted at its start, the script goes on at 3.
    if (EventLoop::instance().childExitCount() > exitCountAtWait_) {
        wake_.cancel();
        waitingForExit_ = false;
        return false;
    }
    // Past the deadline the wait is reported and given up, so a child that never exits cannot hold
    // the script for ever.
    if (now < exitDeadline_) return true;
    std::fprintf(stderr, "boxsim: wait:exit saw no child exit within %lld ms; going on\n",
                 static_cast<long long>(waitExitLimit.count()));
    waitingForExit_ = false;
    return false;
}

bool KeyScript::idle() {
    if (blocked()) return false;
    if (steps_.empty()) {
        if (!inputFinished_ || exhaustedReported_) return false;
        // Set before the call, so that a nested loop inside onExhausted does not report again.
        exhaustedReported_ = true;
        if (onExhausted) onExhausted();
        return true;
    }
    // Taken off the queue before it runs: the step may run a nested loop that
    // calls idle() again for the steps after it.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    run(step);
    return true;
}

namespace {

// Joins the lambdas into one object with an overload for each step kind; std::visit does not
// compile if a kind has none.
template <class... Kinds>
struct Overloaded : Kinds... {
    using Kinds::operator()...;
};
template <class... Kinds>
Overloaded(Kinds...) -> Overloaded<Kinds...>;

}  // namespace

void KeyScript::run(Step& step) {
    std::visit(Overloaded{
                   [](KeyStep& s) { pressKey(s.key); },
                   [](TextStep& s) { typeText(s.chars); },
                   [this](DumpStep&) {
                       if (onDump) onDump(dumpJson());
                   },
                   [this](WaitExitStep&) {
                       waitingForExit_ = true;
                       exitCountAtWait_ = EventLoop::instance().childExitCount();
                       exitDeadline_ = EventLoop::Clock::now() + waitExitLimit;
                       wake_.scheduleAt(exitDeadline_);
                   },
                   [this](HelpStep&) {
                       if (onHelp) onHelp();
                   },
                   [this](SnapshotStep& s) {
                       if (onSnapshot) onSnapshot(s.file);
                   },
                   [this](SleepStep& s) {
                       // Counted from when the step runs, not from when it was queued.
                       resumeAt_ = EventLoop::Clock::now() + s.time;
                       wake_.scheduleAt(resumeAt_);
                   },
                   [](CallStep& s) { s.call(); },
               },
               step);
}

}  // namespace sim
