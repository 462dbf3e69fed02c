#pragma once
// boxsim on a pseudo-terminal, as a person runs it in a terminal: the test
// holds the master side, types keys into it and reads what the screen shows.
#include <sys/types.h>

#include <string>
#include <vector>

namespace screen_tests {

class PtyRun {
public:
    PtyRun(const std::vector<std::string>& argv, int cols, int rows, const std::string& errPath);
    ~PtyRun();  // kills and reaps the child if it still runs
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    void type(const std::string& keys);
    // Reads until `text` has appeared in the output since the last clearOutput(), at most `seconds`.
    bool waitFor(const std::string& text, double seconds);
    void clearOutput() { output_.clear(); }
    const std::string& output() const { return output_; }

    void resize(int cols, int rows);
    // Closes the master side: the terminal is gone.
    void hangUp();
    // Waits for the child to end; true when it did within `seconds`.
    bool waitExit(double seconds, int* status = nullptr);

private:
    void pump(double seconds);

    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string output_;
};

}  // namespace screen_tests
