#pragma once
// boxsim on the real rodere_varo.so, driven step by step the way a remote
// drives it: steps are written to its standard input as the test goes, and a
// `dump` step is answered on its standard output. The test knows its pid, so
// it can look at its children and descriptors in /proc. boxsim runs in a
// process group of its own; whatever is left of that group when the session
// goes is killed and reaped.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "json_reader.h"
#include "temproot.h"

namespace fault {

// How long a step may take to be answered before the GUI counts as hung. Far
// above any real answer (a few milliseconds): this finds hangs, it times nothing.
constexpr double kAnswerLimitSeconds = 10;

struct SessionOptions {
    bool trace = true;             // --trace ROOT/trace.jsonl
    bool unreadStderr = false;     // standard error a pipe nobody reads (see closeStderrReader)
    long fileSizeLimit = -1;       // RLIMIT_FSIZE for boxsim; -1: none
    std::vector<std::string> env;  // NAME=VALUE added to boxsim's environment
};

class BoxsimSession {
public:
    explicit BoxsimSession(const testing_support::TempRoot& root, const SessionOptions& options = {});
    ~BoxsimSession();
    BoxsimSession(const BoxsimSession&) = delete;
    BoxsimSession& operator=(const BoxsimSession&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // Writes the comma-separated steps, one a line.
    void send(const std::string& steps);
    // Ends its standard input: the steps have run out.
    void closeInput();
    // Sends "dump" and waits for its line; nothing when no answer came in time
    // (the test has then failed) or the line is no JSON.
    std::optional<e2e::Json> dump();
    // The windows' children of the last window of a dump, by class.
    static std::vector<e2e::Json> children(const e2e::Json& dump, const std::string& cls, int window = -1);

    // Waits until boxsim has ended (true) or the limit passed (it is then killed).
    bool waitEnded(double limitSeconds = kAnswerLimitSeconds);
    int exitStatus() const { return exitStatus_; }  // -1 unless it exited normally
    int termSignal() const { return termSignal_; }

    // Lets the pipe reader of an unread standard error go away.
    void closeStderrReader();
    std::string err() const;               // standard error (when it went to a file)
    std::vector<e2e::Json> trace() const;  // the trace file's events
    std::vector<e2e::Json> events(const std::string& ev) const;

private:
    bool readLine(std::string& line, double limitSeconds);

    const testing_support::TempRoot& root_;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, errReader_ = -1;
    bool ended_ = false;
    int exitStatus_ = -1, termSignal_ = 0;
    std::string pending_;
};

// The decoder log of fault_decoder: one entry per start.
struct DecoderStart {
    pid_t pid = 0, pgid = 0;
    std::vector<std::string> argv;
};
struct DecoderLog {
    std::vector<DecoderStart> starts;
    std::vector<pid_t> grandchildren;
};
DecoderLog readDecoderLog(const std::string& path);

// Installs fault_decoder as the root's /bin/vorbis.
void installFaultDecoder(const testing_support::TempRoot& root);

}  // namespace fault
