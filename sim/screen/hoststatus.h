#pragma once
// What the host knows, for the front ends' status line: the decoder command
// that runs (its file's name, how long it has run and how long its track is),
// or when none runs, that the music folder the player read is not there; and
// the last host message: a message box's text, or the last line written on
// standard error (a command that could not start, a decoder's error output, a
// warning of the key script).
//
// While capturing, standard error is a pipe read from the EventLoop, so that
// nothing scribbles over a terminal screen; what was written is copied to the
// real standard error again when capturing stops, those lines only that the
// status line never showed (or at once, with `tee`).
// Must be used from the thread that runs the EventLoop.
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loop/linereader.h"
#include "posix/stderrredirect.h"
#include "posix/uniquefd.h"

namespace sim {

// The status line in its parts.
struct StatusView {
    // "▶ vorbis a.ogg  01:12 / 03:05", "nothing playing", or the missing
    // music folder's note (musicfolder.h)
    std::string playing;
    double progress = -1;      // how far the track is, 0..1; below 0 when its length is unknown
    std::string message;       // the last host message, or empty, in brief (briefMessage)
    std::string wholeMessage;  // the same as it was written
};

// The decoder commands this process runs now, newest last: each with its
// last argument and the seconds since it started. Read from /proc, and a
// script's first bytes from its file; throws std::runtime_error when /proc
// cannot tell (no list of a thread's children).
struct RunningCommand {
    std::string program;  // the command started, by its path's last part (a script's, not its interpreter's)
    std::string path;     // the last argument
    std::string file;     // its base name
    long seconds = 0;
    double startedAt = 0;  // seconds since the machine booted (CLOCK_BOOTTIME)
};
std::vector<RunningCommand> runningChildren();

class HostStatus {
public:
    HostStatus();
    ~HostStatus();
    HostStatus(const HostStatus&) = delete;
    HostStatus& operator=(const HostStatus&) = delete;

    // Puts a pipe in place of standard error. With `tee` every line also goes
    // on to the real standard error as it comes.
    bool captureStderr(bool tee);
    // Puts the real standard error back and writes to it what was kept of the
    // captured lines that the status line never showed (unless they went there
    // already).
    void stopCapture();

    // Takes in the lines written so far that the loop has not read yet (a
    // child's last words, forwarded as it ended).
    void catchUp();

    void setMessage(const std::string& text);
    const std::string& message() const { return message_; }

    // Notes a message box that is open and the children that started or
    // ended; call before view() and statusLine().
    void poll();
    StatusView view() const;
    // One line: "▶ vorbis FILE  00:12 / 03:05  |  last message".
    std::string statusLine() const;
    // The message now in view() has been shown to the person: in brief, which
    // counts as shown where brief is whole and the line held it `uncut`, or whole.
    void markShown(bool uncut);
    void markWholeShown();

private:
    struct KeptLine {
        std::string text;
        bool shown = false;
    };
    struct Child {
        long pid;
        RunningCommand command;
        std::optional<long> total;  // the track's length
    };
    void addLine(std::string line);
    void refreshChildren();

    std::unique_ptr<StderrRedirect> redirect_;  // while capturing
    UniqueFd readEnd_;
    LineReader lines_;
    bool tee_ = false;
    std::deque<KeptLine> kept_;
    std::string message_;
    std::string wholeMessage_;
    bool messageIsKept_ = false;  // message_ is kept_.back()
    const void* lastBox_ = nullptr;
    std::vector<long> childPids_;
    std::vector<Child> children_;  // of childPids_, those that run a command, newest last
    std::string childrenUnknown_;  // why /proc could not list them, at the last look
};

// A message as the status line shows it: a command's complaint about a file,
// "PROG: /a/long/path/File.ogg: REASON", as "REASON: File.ogg (PROG)", the
// reason first and the file by its name, so that it fits the line; any other
// message as it is.
std::string briefMessage(const std::string& line);

}  // namespace sim
