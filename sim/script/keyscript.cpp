/*
 * Queues numbered steps and runs them one per idle call of the event loop, once install() has set
 * the handler. Text is parsed as it is added, whether it comes from a caller or from the watched
 * descriptor, and a wrong one is queued as a call that reports it. idle() asks blocked() first,
 * then hands the front step to run(). A sleep or a wait:exit does not block inside run(): it
 * records a deadline that later blocked() calls compare with the clock, and wake_ is set to the
 * same deadline.
 */
#include "script/keyscript.h"

#include <algorithm>
#include <cstdio>

#include "process/childcount.h"
#include "toolkit/dump.h"
#include "toolkit/keys.h"

namespace sim {

KeyScript::KeyScript()
    : wake_(EventLoop::instance(), [] {}),
      input_(
          EventLoop::instance(), [this](std::string line) { add(line); }, [this] { inputFinished_ = true; }) {
    onInvalidStep = [](const std::string& step) {
        std::fprintf(stderr, "boxsim: %s\n", wrongStepText(step, "").c_str());
    };
    onStepFailed = [](const std::string& why) { std::fprintf(stderr, "boxsim: %s\n", why.c_str()); };
    // Exits counted before the script existed do not satisfy a wait:exit: with 3 counted here, the
    // first wait needs a fourth.
    exitsTaken_ = EventLoop::instance().childExitCount();
    onDump = [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

KeyScript::~KeyScript() {
    // The handler captures this, so it must not outlive the script; a script never installed
    // leaves the loop's handler alone.
    if (installed_) EventLoop::instance().setIdleHandler(nullptr);
}

void KeyScript::add(Step step) {
    // Counted from 1, so 0 stays free to mean the script's start in countsSinceStep_.
    steps_.push_back(Numbered{std::move(step), ++stepsAdded_});
}

void KeyScript::add(std::function<void()> step) {
    add(CallStep{std::move(step)});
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
    const std::uint64_t exits = EventLoop::instance().childExitCount();
    // Looked at before the deadline, so an exit counted late still ends the wait. All exits so far
    // are taken at once: with 2 taken and 4 counted, the next wait:exit needs a fifth.
    if (exits > exitsTaken_) {
        exitsTaken_ = exits;
        countsSinceStep_ = waitingStep_;
        wake_.cancel();
        waitingForExit_ = false;
        return false;
    }
    if (now < exitDeadline_) return true;
    // Cleared before fail(), whose handler may run the loop and would otherwise meet the same
    // expired wait again.
    waitingForExit_ = false;
    fail("step " + std::to_string(waitingStep_) + ", wait:exit, saw no child process end within " +
         std::to_string(waitExitLimit.count()) + " ms");
    return false;
}

void KeyScript::startWaitForExit(std::size_t number) {
    waitingForExit_ = true;
    waitingStep_ = number;
    // An exit already counted is not taken here: the wait is armed all the same and the next
    // blocked() ends it.
    if (EventLoop::instance().childExitCount() > exitsTaken_ || runningChildCount() > 0) {
        exitDeadline_ = EventLoop::Clock::now() + waitExitLimit;
        wake_.scheduleAt(exitDeadline_);
        return;
    }
    waitingForExit_ = false;
    fail("step " + std::to_string(number) + ", wait:exit, has no child process to wait for: none runs, and " +
         (countsSinceStep_ ? "none has ended since step " + std::to_string(countsSinceStep_)
                           : std::string("none has ended since the key script started")));
}

void KeyScript::fail(const std::string& why) {
    if (onStepFailed) onStepFailed(why);
}

bool KeyScript::idle() {
    if (blocked()) return false;
    if (steps_.empty()) {
        if (!inputFinished_ || exhaustedReported_) return false;
        // Set before the call, so a nested loop in onExhausted cannot report twice. A sleep at the
        // end of the script delays the report, as blocked() is asked first.
        exhaustedReported_ = true;
        if (onExhausted) onExhausted();
        return true;
    }
    // Taken off the queue before it runs: the step may run a nested loop that
    // calls idle() again for the steps after it.
    Numbered step = std::move(steps_.front());
    steps_.pop_front();
    run(step);
    return true;
}

namespace {

template <class... Kinds>
struct Overloaded : Kinds... {
    using Kinds::operator()...;
};
template <class... Kinds>
Overloaded(Kinds...) -> Overloaded<Kinds...>;

}  // namespace

void KeyScript::run(Numbered& numbered) {
    Step& step = numbered.step;
    // An exit that came before a step that acts is not the one a wait:exit after it means.
    const bool acts = std::holds_alternative<KeyStep>(step) || std::holds_alternative<TextStep>(step);
    if (acts) {
        // Read before the key is pressed, so that a child ending inside the key's own nested loop
        // can still count for a later wait:exit.
        exitsTaken_ = std::max(exitsTaken_, EventLoop::instance().childExitCount());
        countsSinceStep_ = numbered.number;
    }
    std::visit(Overloaded{
                   [](KeyStep& s) { pressKey(s.key); },
                   [](TextStep& s) { typeText(s.chars); },
                   [this](DumpStep&) {
                       if (onDump) onDump(dumpJson());
                   },
                   [this, &numbered](WaitExitStep&) { startWaitForExit(numbered.number); },
                   [this](HelpStep&) {
                       if (onHelp) onHelp();
                   },
                   [this](SnapshotStep& s) {
                       if (onSnapshot) onSnapshot(s.file);
                   },
                   [this](SleepStep& s) {
                       resumeAt_ = EventLoop::Clock::now() + s.time;
                       wake_.scheduleAt(resumeAt_);
                   },
                   [](CallStep& s) { s.call(); },
               },
               step);
}

}  // namespace sim
