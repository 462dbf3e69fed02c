#pragma once
// A program run by a test: its standard output and error go to the files
// PREFIX.out and PREFIX.err, and the test waits for it with a time limit. A child still running when the
// object goes is killed and reaped.
#include <string>
#include <vector>

namespace decoder_tests {

struct ChildOptions {
    std::vector<std::string> extraEnv;  // "NAME=VALUE" added to the test's environment
    bool termBlocked = false;           // start with SIGTERM in the signal mask
    bool termIgnored = false;           // start with SIGTERM ignored
};

class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::string& outputPrefix,
                 const ChildOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // True once the child has ended, waiting at most `limitSeconds`.
    bool waitFor(double limitSeconds);
    void sendSignal(int sig) const;

    bool exited() const;  // normally, with exitCode()
    int exitCode() const;
    bool killedBy(int sig) const;
    // Seconds from the start to the moment the end was seen.
    double seconds() const { return seconds_; }

private:
    int pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    double startedAt_ = 0;
    double seconds_ = 0;
};

// Runs to the end (at most `limitSeconds`, then killed) and collects what it wrote.
struct RunResult {
    bool ended = false;
    int exitCode = -1;  // -1 unless it exited normally
    std::string out, err;
    double seconds = 0;
};
RunResult run(const std::vector<std::string>& argv, const std::string& outputPrefix, double limitSeconds,
              const ChildOptions& options = {});

}  // namespace decoder_tests
