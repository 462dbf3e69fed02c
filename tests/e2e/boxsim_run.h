#pragma once
// boxsim run on the real rodere_varo.so inside a test's own box root, and what
// it leaves behind: exit status, standard output's dump lines, standard error
// and the --trace file, each line read as JSON.
#include <string>
#include <vector>

#include "childrun.h"
#include "json_reader.h"
#include "temproot.h"

namespace e2e {

using testing_support::ChildRun;

// Far above any run of these tests; only a hung boxsim ever reaches it.
constexpr double kBoxsimLimitSeconds = 30;

// boxsim reads steps from its standard input: a pipe the test writes to.
inline testing_support::ChildOptions boxsimInput() {
    testing_support::ChildOptions options;
    options.inputPipe = true;
    return options;
}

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

// boxsim --root ROOT --trace ROOT/boxsim-trace.jsonl OPTIONS... PLUGIN.so
std::vector<std::string> boxsimArgv(const testing_support::TempRoot& root,
                                    const std::vector<std::string>& options);

// Runs boxsim with `options` and standard input at end of file, then collects.
BoxsimResult runBoxsim(const testing_support::TempRoot& root, const std::vector<std::string>& options);

// Collects what a run of boxsimArgv(root, ...) left, once `child` has ended.
// Lines that are not valid JSON fail the test.
BoxsimResult collect(const ChildRun& child, bool ended, const testing_support::TempRoot& root);

// An executable file at /bin/vorbis that is never run.
void installDummyDecoder(const testing_support::TempRoot& root);

}  // namespace e2e
