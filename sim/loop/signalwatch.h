#pragma once
// Signals delivered as calls from the event loop: the handler only writes the
// signal's number into a pipe (the self-pipe), and the loop reads it from
// there, so whatever the callback does runs outside the signal's context.
// One watch at a time per process. Must be used from the thread that runs the
// EventLoop.
#include <signal.h>

#include <functional>
#include <utility>
#include <vector>

#include "loop/fdwatch.h"
#include "posix/pipepair.h"

namespace sim {

class SignalWatch {
public:
    // Catches `signals` from now on; `onSignal(sig)` runs from the loop and may
    // end the process, but not destroy the watch.
    SignalWatch(EventLoop& loop, std::vector<int> signals, std::function<void(int)> onSignal);
    // Gives the signals back their earlier handling.
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // False when the pipe or a handler could not be set up.
    bool ok() const { return ok_; }

private:
    void drain();

    std::vector<int> signals_;
    std::vector<std::pair<int, struct sigaction>> saved_;
    std::function<void(int)> onSignal_;
    PipePair pipe_{O_CLOEXEC | O_NONBLOCK};  // the self-pipe
    FdWatch watch_;
    bool ok_ = false;
};

}  // namespace sim
