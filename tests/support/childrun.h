#pragma once
// A program a test runs as a child process: started from an argument vector
// (never through a shell), in a process group of its own that ends should the
// test program die first (sim/process/boundspawn.h, groupguardian.h), with
// the environment and signal dispositions the test asks for; standard output
// and error go to PREFIX.out and PREFIX.err (or where the options say; with no
// prefix they are the test program's own). A child still running when the
// object goes is killed with its group and reaped.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "posix/uniquefd.h"
#include "process/boundspawn.h"

namespace testing_support {

struct ChildOptions {
    std::vector<std::string> env;  // "NAME=VALUE" added to (or replacing in) the test's environment
    bool termBlocked = false;      // start with SIGTERM in the signal mask
    bool termIgnored = false;      // start with SIGTERM ignored
    bool inputPipe = false;        // standard input a pipe (writeInput); else /dev/null
    int errorFd = -1;              // standard error goes to this descriptor, not to PREFIX.err
    // Standard output a pipe drained as the test waits and reads (out()), not
    // PREFIX.out: the way for a child that may not grow a file (fileSizeLimit).
    bool outputPipe = false;
    // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored: writes past it fail with
    // EFBIG, as on a full medium. -1: the test program's own limit.
    long long fileSizeLimit = -1;
    // No core file when a signal ends it (it would land outside the test's root).
    bool noCoreDump = false;
    // A terminal's device (a pseudo-terminal's slave): standard input and output
    // are that terminal, in a session of its own as a terminal's shell gives.
    std::string terminal = {};
    bool errorOnTerminal = false;  // with `terminal`: standard error is that terminal too
};

class ChildRun {
public:
    ChildRun(const std::vector<std::string>& argv, const std::string& outputPrefix,
             const ChildOptions& options = {});
    ~ChildRun();
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Writes to the child's standard input; false once it is closed or gone.
    bool writeInput(const std::string& text);
    // Ends the child's standard input (it reads end of file).
    void closeInput();
    void sendSignal(int sig) const;

    // True once the child has ended, waiting at most `limitSeconds`; a child
    // still running is left running.
    bool waitFor(double limitSeconds);
    // As waitFor, but a child still running at the limit is killed and reaped.
    // True when it ended by itself.
    bool waitOrKill(double limitSeconds);
    // Waits until `predicate(out())` holds or the child ends, at most `limitSeconds`.
    template <typename Pred>
    bool waitForOutput(Pred predicate, double limitSeconds);

    bool ended() const { return ended_; }
    bool exitedNormally() const;
    int exitStatus() const;  // -1 unless it exited normally
    int termSignal() const;  // 0 unless a signal ended it
    bool killedBy(int sig) const { return termSignal() == sig && sig != 0; }
    double seconds() const { return seconds_; }  // from the start to the end seen

    std::string out() const;
    std::string err() const;

private:
    // Our ends and the child's of the pipes the options ask for.
    struct Pipes {
        sim::UniqueFd inputRead, inputWrite, outputRead, outputWrite;
    };
    // The steps of the start, in order.
    static bool makePipes(const ChildOptions& options, Pipes& pipes);
    void emptyOutputFiles() const;
    sim::ChildPlan planFor(const std::vector<std::string>& argv, const ChildOptions& options,
                           const Pipes& pipes) const;
    void start(const sim::ChildPlan& plan);
    void keepOurEnds(Pipes& pipes);

    void markEnded();
    bool reapIfEnded();  // non-blocking
    void killAndReap();
    void drainOutput() const;  // what the output pipe holds, into output_

    pid_t pid_ = -1;
    sim::UniqueFd inputEnd_;           // the input pipe's writing end
    mutable sim::UniqueFd outputEnd_;  // the output pipe's reading end
    mutable std::string output_;
    bool ended_ = false;
    int status_ = 0;
    double startedAt_ = 0;
    double seconds_ = 0;
    std::string outPath_, errPath_;
};

// Runs to the end (killed at `limitSeconds`) and collects what it wrote.
struct RunResult {
    bool ended = false;  // false: it was killed at the limit (or did not start)
    int exitCode = -1;   // -1 unless it exited normally
    std::string out, err;
    double seconds = 0;
};
RunResult run(const std::vector<std::string>& argv, const std::string& outputPrefix, double limitSeconds,
              const ChildOptions& options = {});

double monotonicSeconds();
// Sleeps a few milliseconds; false once `deadline` (monotonicSeconds) has passed.
bool pauseUntil(double deadline);
// Polls `done` until it holds, at most `limitSeconds`; returns done(). The
// limits find hangs on a loaded machine; they time nothing.
bool eventually(const std::function<bool()>& done, double limitSeconds = 10);

template <typename Pred>
bool ChildRun::waitForOutput(Pred predicate, double limitSeconds) {
    const double deadline = monotonicSeconds() + limitSeconds;
    for (;;) {
        if (predicate(out())) return true;
        if (reapIfEnded()) return predicate(out());
        if (!pauseUntil(deadline)) return false;
    }
}

// Splits text into its lines (the last one may lack its line feed).
std::vector<std::string> lines(const std::string& text);

}  // namespace testing_support
