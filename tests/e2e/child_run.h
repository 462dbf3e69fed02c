#pragma once
// A program run by a test as a user would run it: started with posix_spawn from
// an argument vector (no shell), standard input a pipe the test writes to,
// standard output and error in files of the test's scratch directory. A child
// that outlives its time limit, or the object, is killed and reaped.
#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

class ChildRun {
public:
    // `scratchPrefix` names the output files: PREFIX.out and PREFIX.err.
    ChildRun(const std::vector<std::string>& argv, const std::string& scratchPrefix);
    ~ChildRun();
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    bool started() const { return pid_ > 0; }

    // Writes to the child's standard input; false once the child has closed it.
    bool writeInput(const std::string& text);
    // Ends the child's standard input (it reads end of file).
    void closeInput();

    // Waits until the child ends, at most `limitSeconds`; then kills it.
    // True when it ended by itself.
    bool wait(double limitSeconds);
    // Waits until `predicate(out())` holds or the child ends, at most `limitSeconds`.
    template <typename Pred>
    bool waitForOutput(Pred predicate, double limitSeconds);

    bool exitedNormally() const;
    int exitStatus() const;                      // -1 unless it exited normally
    int termSignal() const;                      // 0 unless a signal ended it
    double seconds() const { return seconds_; }  // from the start to the end seen

    std::string out() const;
    std::string err() const;

private:
    bool reapIfEnded();  // non-blocking
    bool sleepABit(double deadline);

    pid_t pid_ = -1;
    int inputFd_ = -1;
    bool ended_ = false;
    int status_ = 0;
    double startedAt_ = 0;
    double seconds_ = 0;
    std::string outPath_, errPath_;
};

double monotonicSeconds();

template <typename Pred>
bool ChildRun::waitForOutput(Pred predicate, double limitSeconds) {
    const double deadline = monotonicSeconds() + limitSeconds;
    for (;;) {
        if (predicate(out())) return true;
        if (reapIfEnded()) return predicate(out());
        if (!sleepABit(deadline)) return false;
    }
}

// Splits text into its lines (the last one may lack its line feed).
std::vector<std::string> lines(const std::string& text);

}  // namespace e2e
