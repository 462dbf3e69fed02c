#pragma once
// What the host knows, for the front ends' status line: the decoder command
// that runs (its file's name and how long it has run) and the last host
// message: a message box's text, or the last line written on standard error
// (a command that could not start, a decoder's error output, a warning of the
// key script).
//
// While capturing, standard error is a pipe read from the EventLoop, so that
// nothing scribbles over a terminal screen; what was written is copied to the
// real standard error again when capturing stops (or at once, with `tee`).
// Must be used from the thread that runs the EventLoop.
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "loop/fdwatch.h"

namespace sim {

class HostStatus {
public:
    HostStatus();
    ~HostStatus();
    HostStatus(const HostStatus&) = delete;
    HostStatus& operator=(const HostStatus&) = delete;

    // Puts a pipe in place of standard error. With `tee` every line also goes
    // on to the real standard error as it comes.
    bool captureStderr(bool tee);
    // Puts the real standard error back and writes what was kept of the
    // captured lines to it (unless they went there already).
    void stopCapture();

    void setMessage(const std::string& text);
    const std::string& message() const { return message_; }

    // Notes a message box that is open; call before statusLine().
    void poll();
    // One line: "playing FILE 0:12  |  last message".
    std::string statusLine() const;

private:
    void readStderr();
    void addLine(std::string line);

    int realStderr_ = -1;
    int readEnd_ = -1;
    FdWatch watch_;
    bool tee_ = false;
    std::string partial_;
    std::deque<std::string> kept_;
    std::string message_;
    const void* lastBox_ = nullptr;
};

// The decoder commands this process runs now, newest last: each as the base
// name of its last argument and the seconds since it started. Read from /proc.
struct RunningCommand {
    std::string program;  // base name of argv[0]
    std::string file;     // base name of the last argument
    long seconds = 0;
};
std::vector<RunningCommand> runningChildren();

// "m:ss" (or "h:mm:ss").
std::string clockText(long seconds);

}  // namespace sim
