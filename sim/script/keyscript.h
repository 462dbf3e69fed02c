#pragma once
// The key script: steps (step.h) fed to the event loop one at a time, each when
// the loop is idle (the script is the EventLoop's idle handler while it is
// installed). It drives the toolkit and the loop; neither knows of it.
//
// A key is pressed as keys.h says; text is typed into the focused field; a
// sleep makes the next step wait while the loop keeps running; a dump hands
// one line of dumpJson() to onDump; a snapshot hands its file to onSnapshot;
// help calls onHelp. Tests may add function steps.
//
// A wait:exit waits for the next child-process exit to be handled
// (EventLoop::childExitCount grows): the first since the last key or text
// step (sleeps, dumps, snapshots, help and the tests' calls look on, so a
// decoder that `exit` stopped and the loop reaped during a sleep after it
// still counts), and one that no wait:exit before it took. When no such exit
// came and no child runs, nothing can come: the step fails at once; it fails
// too when none comes within waitExitLimit. A failed step goes to
// onStepFailed, with the step's number (its place among the steps added,
// from 1) in the message.
//
// Steps run re-entrantly: a key whose handler runs a modal exec() lets the loop
// feed the following steps from inside that run. Must be used from the thread
// that runs the EventLoop.
#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include "loop/eventloop.h"
#include "loop/linereader.h"
#include "loop/timerevent.h"
#include "script/step.h"

namespace sim {

class KeyScript {
public:
    KeyScript();
    // Stops being the idle handler and stops reading its descriptor; steps still
    // left are dropped.
    ~KeyScript();
    KeyScript(const KeyScript&) = delete;
    KeyScript& operator=(const KeyScript&) = delete;

    void add(Step step);
    void add(std::function<void()> step);
    // Adds the step a text names (parseStep). A blank text adds nothing; an
    // unknown one is handed to onInvalidStep when its turn comes.
    void add(const std::string& stepText);
    // Adds the steps of a --keys argument (see splitSteps).
    void addSteps(const std::string& commaSeparated);
    // No more steps will be added.
    void finishInput();
    // Adds the lines read from `fd` as steps as they arrive (blank lines skipped,
    // a trailing CR dropped); end of file finishes the input. The descriptor is
    // not closed.
    void watchFd(int fd);

    // Becomes the EventLoop's idle handler.
    void install();

    std::size_t pendingSteps() const { return steps_.size(); }

    // Called once when no step is left and no more can come.
    std::function<void()> onExhausted;
    // Called with a step the script does not know, or a known one with a wrong
    // value (default: a message on stderr, see wrongStepText).
    std::function<void(const std::string&)> onInvalidStep;
    // Called with why a step failed (default: the message on stderr, and the
    // script goes on).
    std::function<void(const std::string&)> onStepFailed;
    // Receives each dump line (default: written to stdout with a newline, flushed).
    std::function<void(const std::string&)> onDump;
    // Receive the snapshot and help steps (default: nothing happens).
    std::function<void(const std::string&)> onSnapshot;
    std::function<void()> onHelp;
    // As long as a decoder takes to start and end under an emulator or
    // valgrind many times over, and short enough that a script in CI that
    // waits for what never comes fails within a minute.
    std::chrono::milliseconds waitExitLimit{60000};

private:
    struct Numbered {
        Step step;
        std::size_t number;
    };
    bool idle();
    bool blocked();
    void run(Numbered& step);
    void startWaitForExit(std::size_t number);
    void fail(const std::string& why);

    std::deque<Numbered> steps_;
    std::size_t stepsAdded_ = 0;
    bool inputFinished_ = false;
    bool exhaustedReported_ = false;
    EventLoop::Clock::time_point resumeAt_{};
    // The exits a wait:exit may take are those counted above exitsTaken_,
    // since the step countsSinceStep_ (0: since the script started).
    std::uint64_t exitsTaken_ = 0;
    std::size_t countsSinceStep_ = 0;
    bool waitingForExit_ = false;
    std::size_t waitingStep_ = 0;
    EventLoop::Clock::time_point exitDeadline_{};
    // Wakes the loop when a sleep or a wait:exit runs out, so the idle check runs in time.
    TimerEvent wake_;
    LineReader input_;
    bool installed_ = false;
};

}  // namespace sim
