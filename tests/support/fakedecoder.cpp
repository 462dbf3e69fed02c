/*
 * Links a decoder program into a test's root, steers it through environment variables, and turns
 * the text log it appends to back into structures. FakeDecoder sets its variables in the test
 * program itself, so a change reaches processes started after it, not those already running.
 * Because these variables are process-wide, two live FakeDecoder objects would overwrite each
 * other's settings. The fault decoder's settings are instead returned as a list for the caller to
 * pass on. Both log readers parse the whole file afresh on each call and share the same line and
 * hex helpers.
 */
#include "fakedecoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

namespace testing_support {
namespace {

std::string unhex(const std::string& h) {
    // A lone "-" stands for an empty argument, which would otherwise vanish between the blanks of
    // a log line. Other words are digit pairs: "2f61" gives "/a".
    if (h == "-") return "";
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

// The lines of a decoder log that are written whole: a line being appended
// at the moment of the look (a slow single CPU shows it half written) is
// read at the next one.
std::vector<std::string> finishedLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = all.rfind('\n');
    // Cuts after the last line feed: "ab\ncd" has it at 2 and keeps 3 characters. A missing or
    // empty log yields no lines.
    all.resize(end == std::string::npos ? 0 : end + 1);
    std::vector<std::string> lines;
    std::istringstream text(all);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

}  // namespace

FakeDecoder::FakeDecoder(const TempRoot& root, const std::string& at)
    : log_(root.path("fake-decoder.log")),
      holdFile_(root.path("fake-decoder.release")),
      command_(root.path(at)) {
    ::unlink(command_.c_str());
    if (::symlink(TOOLS_DIR "/fake_decoder", command_.c_str()) != 0) std::abort();
    ::setenv("FAKE_DECODER_LOG", log_.c_str(), 1);
    ::unsetenv("FAKE_DECODER_HOLD");
    ::unsetenv("FAKE_DECODER_MS");
    ::unsetenv("FAKE_DECODER_EXIT");
}

FakeDecoder::~FakeDecoder() {
    release();
    ::unsetenv("FAKE_DECODER_LOG");
    ::unsetenv("FAKE_DECODER_HOLD");
    ::unsetenv("FAKE_DECODER_MS");
    ::unsetenv("FAKE_DECODER_EXIT");
}

void FakeDecoder::hold(bool on) {
    // release() leaves its file in place, so it must be removed before runs can be held again.
    if (on) {
        ::unlink(holdFile_.c_str());
        ::setenv("FAKE_DECODER_HOLD", holdFile_.c_str(), 1);
    } else {
        ::unsetenv("FAKE_DECODER_HOLD");
    }
}

void FakeDecoder::release() {
    std::ofstream(holdFile_).put('x');
}

void FakeDecoder::lifetimeMs(int ms) {
    ::setenv("FAKE_DECODER_MS", std::to_string(ms).c_str(), 1);
}

void FakeDecoder::exitCode(int code) {
    ::setenv("FAKE_DECODER_EXIT", std::to_string(code).c_str(), 1);
}

std::vector<FakeDecoder::Run> FakeDecoder::runs() const {
    std::vector<Run> runs;
    std::map<int, size_t> byPid;
    for (const std::string& line : finishedLines(log_)) {
        std::istringstream words(line);
        std::string kind;
        long long ns;
        int pid;
        words >> kind >> ns >> pid;
        if (kind == "start") {
            Run run;
            run.startNs = ns;
            run.pid = pid;
            std::string arg;
            while (words >> arg) run.argv.push_back(unhex(arg));
            // An index stays valid when the vector grows. If a pid is used again, the later start
            // takes over the entry, so its end goes to the newer run.
            byPid[pid] = runs.size();
            runs.push_back(run);
        } else if (kind == "end" && byPid.count(pid)) {
            runs[byPid[pid]].endNs = ns;
        }
    }
    return runs;
}

std::vector<std::string> FakeDecoder::files() const {
    std::vector<std::string> files;
    // A run with fewer than three arguments still gives an entry, keeping positions equal to those
    // in runs().
    for (const Run& run : runs()) files.push_back(run.argv.size() > 2 ? run.argv[2] : "");
    return files;
}

FaultDecoderLog readFaultDecoderLog(const std::string& path) {
    FaultDecoderLog log;
    for (const std::string& line : finishedLines(path)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "grandchild") {
            pid_t pid = 0;
            words >> pid;
            log.grandchildren.push_back(pid);
        } else if (kind == "start") {
            FaultDecoderStart start;
            // Unlike the fake's log, no time precedes the pid here.
            words >> start.pid >> start.pgid;
            std::string h;
            while (words >> h) start.argv.push_back(unhex(h));
            log.starts.push_back(std::move(start));
        }
    }
    return log;
}

void installFaultDecoder(const TempRoot& root) {
    const std::string at = root.path("/bin/vorbis");
    ::unlink(at.c_str());
    // Records a failure and lets the test carry on, where FakeDecoder's constructor aborts the
    // program.
    if (::symlink(TOOLS_DIR "/fault_decoder", at.c_str()) != 0)
        ADD_FAILURE() << "cannot install the fault decoder";
}

std::vector<std::string> faultDecoderEnv(const std::string& mode, const std::string& log) {
    return {"FAULT_MODE=" + mode, "FAULT_LOG=" + log};
}

}  // namespace testing_support
