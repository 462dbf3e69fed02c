#pragma once
// boxsim on a pseudo-terminal, as a person runs it in a terminal: the test
// holds the master side, types keys into it and reads what the screen shows.
// The child itself is the one child runner's, on the slave side.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "childrun.h"
#include "posix/uniquefd.h"

namespace screen_tests {

class PtyRun {
public:
    // Standard error goes to PREFIX.err, or with `errorOnTerminal` to the
    // terminal, as in a shell. `env` ("NAME=VALUE") adds to TERM=xterm and the
    // test's environment, or replaces them.
    PtyRun(const std::vector<std::string>& argv, int cols, int rows, const std::string& outputPrefix,
           const std::vector<std::string>& env = {}, bool errorOnTerminal = false);
    ~PtyRun();  // kills and reaps the child if it still runs
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    bool started() const { return child_ && child_->started(); }
    pid_t pid() const { return child_ ? child_->pid() : -1; }

    void type(const std::string& keys);
    // Reads until `text` has appeared in the output since the last clearOutput(), at most `seconds`.
    bool waitFor(const std::string& text, double seconds);
    void clearOutput() { output_.clear(); }
    const std::string& output() const { return output_; }

    void resize(int cols, int rows);
    // Closes the master side: the terminal is gone.
    void hangUp();
    // Waits for the child to end, reading what it still shows; true when it did within `seconds`.
    bool waitExit(double seconds);
    int exitStatus() const { return child_ ? child_->exitStatus() : -1; }  // -1 unless it exited normally

private:
    void pump(double seconds);

    sim::UniqueFd master_;  // closed after the child has gone (members end in reverse)
    std::optional<testing_support::ChildRun> child_;
    std::string output_;
};

// The string capability `cap` of terminfo's entry for `term`, without its
// padding (a terminal gets NULs for that); empty when the entry has none.
std::string terminfoString(const std::string& term, const char* cap);

// The modes that curses sets and `output` left set on a terminal `term`, each
// by the capability that sets it (smkx: keypad transmit with its application
// cursor keys; civis; smcup; smacs): the ones not undone after they were last set.
std::vector<std::string> modesLeftSet(const std::string& output, const std::string& term);

// What a terminal shows of `output`: its characters and line ends, without the
// escape sequences and the other control characters.
std::string shownText(const std::string& output);

}  // namespace screen_tests
