/*
 * Drives one boxsim child for a test: builds its command line, feeds it steps through a pipe and
 * turns what it writes into JSON. While it runs, readLine() and dump() move a cursor along its
 * standard output, and events() looks at the trace file so far. result() goes through the output
 * and the trace again from the start, whatever the cursor has passed. Call waitOrKill() before it,
 * as only that sets the flag reported as `ended`.
 */
#include "boxsimrun.h"

#include <gtest/gtest.h>

namespace testing_support {
namespace {

// A line that does not parse fails the test without stopping it and is left out, so an index into
// the result can then be lower than the line's number.
std::vector<Json> parseLines(const std::string& text, const char* what) {
    std::vector<Json> out;
    for (const std::string& line : lines(text)) {
        Json value;
        std::string error;
        if (Json::parse(line, &value, &error))
            out.push_back(std::move(value));
        else
            ADD_FAILURE() << what << " line is not JSON (" << error << "): " << line;
    }
    return out;
}

ChildOptions childOptions(const BoxsimOptions& options) {
    ChildOptions child;
    child.inputPipe = true;
    child.env = options.env;
    child.errorFd = options.errorFd;
    child.fileSizeLimit = options.fileSizeLimit;
    // Zero is a limit too; only a negative value means none, and standard output then goes to
    // ROOT/boxsim.out.
    child.outputPipe = options.fileSizeLimit >= 0;
    child.noCoreDump = options.noCoreDump;
    return child;
}

std::vector<Json> named(const std::vector<Json>& trace, const std::string& ev) {
    std::vector<Json> out;
    for (const Json& e : trace)
        if (e["ev"].asString() == ev) out.push_back(e);
    return out;
}

}  // namespace

std::vector<Json> BoxsimResult::events(const std::string& ev) const {
    return named(trace, ev);
}

std::string BoxsimResult::eventNames() const {
    std::string out;
    for (const Json& e : trace) out += (out.empty() ? "" : " ") + e["ev"].asString();
    return "trace: [" + out + "]";
}

std::string boxsimTracePath(const TempRoot& root) {
    return root.path("/boxsim-trace.jsonl");
}

std::vector<std::string> boxsimArgv(const TempRoot& root, const std::vector<std::string>& args, bool trace) {
    std::vector<std::string> argv = {BOXSIM_PATH, "--root", root.dir()};
    if (trace) argv.insert(argv.end(), {"--trace", boxsimTracePath(root)});
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(PLUGIN_PATH);
    return argv;
}

// Only a reference to `root` is kept, so it must outlive this object. A failed start does not end
// the test here.
Boxsim::Boxsim(const TempRoot& root, const BoxsimOptions& options)
    : root_(root),
      child_(boxsimArgv(root, options.args, options.trace), root.path("/boxsim"), childOptions(options)) {
    EXPECT_TRUE(child_.started()) << "cannot start boxsim";
}

bool Boxsim::readLine(std::string* line, double limitSeconds) {
    // Searching from the cursor on keeps lines already handed out from satisfying the wait. With
    // "{}\n[1]\n" and the cursor at 0, the first call finds the line feed at 2, returns "{}" and
    // moves to 3. On failure the cursor stays, so the start of a line is not lost.
    const auto whole = [this](const std::string& out) { return out.find('\n', read_) != std::string::npos; };
    if (!child_.waitForOutput(whole, limitSeconds)) return false;
    const std::string out = child_.out();
    const size_t nl = out.find('\n', read_);
    *line = out.substr(read_, nl - read_);
    read_ = nl + 1;
    return true;
}

void Boxsim::sendSteps(const std::string& steps) {
    std::string text;
    size_t start = 0;
    // "a,b" becomes "a\nb\n"; the last step has no comma and is added after the loop. An empty
    // string still sends one empty line, and a step cannot itself hold a comma.
    for (size_t comma; (comma = steps.find(',', start)) != std::string::npos; start = comma + 1)
        text += steps.substr(start, comma - start) + "\n";
    text += steps.substr(start) + "\n";
    if (!send(text)) ADD_FAILURE() << "boxsim no longer reads its steps";
}

std::optional<Json> Boxsim::dump(double limitSeconds) {
    // The answer is taken to be the next unread line, so read the answers to dump steps sent by
    // other means first. A failed send shows up as a missing answer.
    send("dump\n");
    std::string line;
    if (!readLine(&line, limitSeconds)) {
        ADD_FAILURE() << "no answer to a dump step: the GUI does not answer";
        return std::nullopt;
    }
    Json value;
    std::string error;
    if (!Json::parse(line, &value, &error)) {
        ADD_FAILURE() << "dump is no JSON (" << error << "): " << line;
        return std::nullopt;
    }
    return value;
}

std::vector<Json> Boxsim::events(const std::string& ev) const {
    // boxsim may be writing as we read: a line that crosses a page of the
    // file can show its first part only, so the lines are the whole ones.
    std::string text = readFile(boxsimTracePath(root_));
    // With no line feed yet, rfind() gives npos, and npos + 1 is 0: the text becomes empty.
    text.resize(text.rfind('\n') + 1);
    return named(parseLines(text, "trace"), ev);
}

bool Boxsim::waitOrKill(double limitSeconds) {
    endedByItself_ = child_.waitOrKill(limitSeconds);
    return endedByItself_;
}

BoxsimResult Boxsim::result() const {
    BoxsimResult r;
    r.ended = endedByItself_;
    r.status = child_.exitStatus();
    r.seconds = child_.seconds();
    r.out = child_.out();
    r.err = child_.err();
    r.dumps = parseLines(r.out, "standard output");
    r.trace = parseLines(readFile(boxsimTracePath(root_)), "trace");
    return r;
}

BoxsimResult runBoxsim(const TempRoot& root, const std::vector<std::string>& args, const std::string& input) {
    BoxsimOptions options;
    options.args = args;
    Boxsim boxsim(root, options);
    // All input is written before any output is read. That cannot stall on the output, which goes
    // to a file here because no file size limit is set.
    boxsim.send(input);
    boxsim.closeInput();
    boxsim.waitOrKill();
    return boxsim.result();
}

void installDummyDecoder(const TempRoot& root) {
    root.write("/bin/vorbis", "#!/bin/sh\n", 0755);
}

}  // namespace testing_support
