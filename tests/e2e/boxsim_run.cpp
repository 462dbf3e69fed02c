/*
 * Turns one run of a child program into a record a test can query. The command line and the
 * collecting step derive the trace path from the same root, so the run writes where the reader
 * looks. A run waits for the child first, then gathers status, output and trace; both line-based
 * texts pass through one JSON parser.
 */
#include "boxsim_run.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

std::string tracePath(const testing_support::TempRoot& root) {
    return root.path("/boxsim-trace.jsonl");
}

// A bad line is a non-fatal failure and is left out, so later lines are still parsed and the
// result can hold fewer entries than the text has lines.
std::vector<Json> parseLines(const std::string& text, const char* what) {
    std::vector<Json> out;
    for (const std::string& line : testing_support::lines(text)) {
        Json value;
        std::string error;
        if (Json::parse(line, &value, &error))
            out.push_back(std::move(value));
        else
            ADD_FAILURE() << what << " line is not JSON (" << error << "): " << line;
    }
    return out;
}

}  // namespace

std::vector<Json> BoxsimResult::events(const std::string& ev) const {
    std::vector<Json> out;
    for (const Json& e : trace)
        if (e["ev"].asString() == ev) out.push_back(e);
    return out;
}

std::string BoxsimResult::eventNames() const {
    std::string out;
    for (const Json& e : trace) out += (out.empty() ? "" : " ") + e["ev"].asString();
    return "trace: [" + out + "]";
}

std::vector<std::string> boxsimArgv(const testing_support::TempRoot& root,
                                    const std::vector<std::string>& options) {
    std::vector<std::string> argv = {BOXSIM_PATH, "--root", root.dir(), "--trace", tracePath(root)};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(PLUGIN_PATH);
    return argv;
}

BoxsimResult collect(const ChildRun& child, bool ended, const testing_support::TempRoot& root) {
    BoxsimResult r;
    r.ended = ended;
    r.status = child.exitStatus();
    r.seconds = child.seconds();
    r.out = child.out();
    r.err = child.err();
    r.dumps = parseLines(r.out, "standard output");
    r.trace = parseLines(testing_support::readFile(tracePath(root)), "trace");
    return r;
}

BoxsimResult runBoxsim(const testing_support::TempRoot& root, const std::vector<std::string>& options) {
    ChildRun child(boxsimArgv(root, options), root.path("/boxsim"));
    // The child must be finished before collect reads its files; a half-written line would count
    // as broken JSON.
    const bool ended = child.waitOrKill(kBoxsimLimitSeconds);
    return collect(child, ended, root);
}

void installDummyDecoder(const testing_support::TempRoot& root) {
    root.write("/bin/vorbis", "#!/bin/sh\n", 0755);
}

}  // namespace e2e
