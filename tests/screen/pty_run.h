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
    // Standard error goes to PREFIX.err. `env` ("NAME=VALUE") adds to TERM=xterm
    // and the test's environment, or replaces them.
    PtyRun(const std::vector<std::string>& argv, int cols, int rows, const std::string& outputPrefix,
           const std::vector<std::string>& env = {});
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

}  // namespace screen_tests
