#pragma once
// The key script: steps (step.h) fed to the event loop one at a time, each when
// the loop is idle (the script is the EventLoop's idle handler while it is
// installed). It drives the toolkit and the loop; neither knows of it.
//
// A key is pressed as keys.h says; text is typed into the focused field; a
// sleep makes the next step wait while the loop keeps running; a wait:exit
// waits until a child-process exit has been handled after the step started
// (EventLoop::childExitCount grows), at most waitExitLimit, then warns on
// stderr and goes on; a dump hands one line of dumpJson() to onDump; a
// snapshot hands its file to onSnapshot; help calls onHelp. Tests may add
// function steps.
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
    // Called with a step the script does not know (default: a message on stderr).
    std::function<void(const std::string&)> onInvalidStep;
    // Receives each dump line (default: written to stdout with a newline, flushed).
    std::function<void(const std::string&)> onDump;
    // Receive the snapshot and help steps (default: nothing happens).
    std::function<void(const std::string&)> onSnapshot;
    std::function<void()> onHelp;
    std::chrono::milliseconds waitExitLimit{60000};

private:
    bool idle();
    bool blocked();
    void run(Step& step);

    std::deque<Step> steps_;
    bool inputFinished_ = false;
    bool exhaustedReported_ = false;
    EventLoop::Clock::time_point resumeAt_{};
    bool waitingForExit_ = false;
    std::uint64_t exitCountAtWait_ = 0;
    EventLoop::Clock::time_point exitDeadline_{};
    // Wakes the loop when a sleep or a wait:exit runs out, so the idle check runs in time.
    TimerEvent wake_;
    LineReader input_;
    bool installed_ = false;
};

}  // namespace sim
