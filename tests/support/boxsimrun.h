#pragma once
// boxsim run on the real rodere_varo.so inside a test's own box root, through
// the one child runner: started with its options, fed steps on its standard
// input as the test goes, its dump lines read as they come, waited for (or
// killed) at a deadline, and what it left behind read back: exit status,
// standard output and error, and the --trace file, each line as JSON.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "childrun.h"
#include "json_reader.h"
#include "temproot.h"

namespace testing_support {

// Far above any run of these tests; only a hung boxsim ever reaches it.
constexpr double kBoxsimLimitSeconds = 30;

struct BoxsimOptions {
    std::vector<std::string> args;  // boxsim's options, before the plug-in
    bool trace = true;              // --trace ROOT/boxsim-trace.jsonl
    std::vector<std::string> env;   // "NAME=VALUE" for its environment
    int errorFd = -1;               // its standard error; else ROOT/boxsim.err
    // RLIMIT_FSIZE, a full medium (see ChildOptions); its standard output is
    // then a pipe, which the limit leaves alone. Mind the trace: it is a file.
    long long fileSizeLimit = -1;
    bool noCoreDump = false;  // a test that crashes it on purpose
};

struct BoxsimResult {
    bool ended = false;  // false: it hung and was killed
    int status = -1;     // the exit status, -1 unless it exited normally
    double seconds = 0;
    std::string out, err;
    std::vector<Json> dumps;  // every line of standard output
    std::vector<Json> trace;  // every line of the trace file

    // The trace events whose "ev" is `ev`, in order.
    std::vector<Json> events(const std::string& ev) const;
    // The "ev" names of the whole trace, in order (for failure messages).
    std::string eventNames() const;
};

// Where --trace writes (it appends).
std::string boxsimTracePath(const TempRoot& root);

// boxsim [--root ROOT --trace ROOT/boxsim-trace.jsonl] ARGS... PLUGIN.so
std::vector<std::string> boxsimArgv(const TempRoot& root, const std::vector<std::string>& args,
                                    bool trace = true);

class Boxsim {
public:
    Boxsim(const TempRoot& root, const BoxsimOptions& options);
    Boxsim(const Boxsim&) = delete;
    Boxsim& operator=(const Boxsim&) = delete;

    bool started() const { return child_.started(); }
    pid_t pid() const { return child_.pid(); }
    const ChildRun& child() const { return child_; }

    // Writes `text` to its standard input as it is (steps end with a line feed).
    bool send(const std::string& text) { return child_.writeInput(text); }
    // Writes comma-separated steps, as --keys takes them, one a line; a
    // boxsim that no longer reads them fails the test.
    void sendSteps(const std::string& steps);
    // Ends its standard input: the steps have run out.
    void closeInput() { child_.closeInput(); }
    void sendSignal(int sig) const { child_.sendSignal(sig); }

    // The next line of its standard output, once it is whole; false when none
    // came within the limit or it ended first.
    bool readLine(std::string* line, double limitSeconds = kBoxsimLimitSeconds);
    // Sends a dump step and reads its answer; nothing when none came within
    // the limit or it is no JSON (the test has then failed).
    std::optional<Json> dump(double limitSeconds = kBoxsimLimitSeconds);
    // The trace events so far whose "ev" is `ev`, in order.
    std::vector<Json> events(const std::string& ev) const;
    // True once it has ended by itself; at the limit it is killed (false).
    bool waitOrKill(double limitSeconds = kBoxsimLimitSeconds);
    // Whether it has ended by now; it is not waited for.
    bool ended() {
        child_.waitFor(0);
        return child_.ended();
    }

    // What it left, once it has ended. Lines that are not JSON fail the test.
    BoxsimResult result() const;
    std::string err() const { return child_.err(); }

private:
    const TempRoot& root_;
    ChildRun child_;
    bool endedByItself_ = false;
    size_t read_ = 0;  // of standard output, by readLine
};

// Runs boxsim with `args` to its end, `input` on its standard input, and collects.
BoxsimResult runBoxsim(const TempRoot& root, const std::vector<std::string>& args,
                       const std::string& input = "");

// An executable file at /bin/vorbis that is never run.
void installDummyDecoder(const TempRoot& root);

}  // namespace testing_support
