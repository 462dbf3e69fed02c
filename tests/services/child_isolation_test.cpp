// What a child gets from the host: its arguments, its descriptors, its signal
// state and its process group, and nothing more.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "child_test_support.h"
#include "posix/pipepair.h"
#include "posix/uniquefd.h"

namespace {

using namespace child_tests;

// Runs a command to its end and returns what it wrote on stdout.
std::string outputOf(const std::string& commandLine, int* status = nullptr) {
    Reports reports;
    eConsoleAppContainer child{eString(commandLine)};
    // Attached before the loop runs, so neither output nor the exit is missed.
    reports.attach(child);
    EXPECT_TRUE(runLoopUntil([&] { return !reports.exits.empty(); })) << commandLine;
    // -1 means that no exit was reported in time.
    if (status) *status = reports.exits.empty() ? -1 : reports.exits.front();
    return reports.output;
}

// Each part must end with a NUL; text after the last one is dropped. Empty parts are kept, so
// "a\0\0" gives "a" and "", which the empty argument in the test below relies on.
std::vector<std::string> splitAtNul(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t nul; (nul = s.find('\0', start)) != std::string::npos; start = nul + 1)
        parts.push_back(s.substr(start, nul - start));
    return parts;
}

TEST_F(ChildProcessTest, EachArgumentArrivesWithItsBytesUnchanged) {
    std::string everyByte;
    // Starts at 1 because a NUL ends an argument and cannot be part of one.
    for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
    const std::vector<std::string> args = {
        "-j",      "/music/It's a \"song\" (live).ogg", "", "$HOME `id` ;|&<>*?", "a\nb\tc", "\xff\xfe\x80",
        everyByte,
    };
    int status = -1;
    // A round trip: the arguments are quoted into one command line, split again by the container
    // and printed by the child, so a slip in either step shows here.
    EXPECT_EQ(splitAtNul(outputOf(toolCommand("child_argv", args), &status)), args);
    EXPECT_EQ(status, 0);

    std::string record = "{\"ev\":\"spawn\",\"argv\":[" + sim::jsonQuote(toolPath("child_argv"));
    for (const std::string& a : args) record += "," + sim::jsonQuote(a);
    EXPECT_EQ(sim::traceEvents("spawn"), std::vector<std::string>{record + "]}"});
}

TEST_F(ChildProcessTest, NoDescriptorOfTheHostReachesTheChild) {
    // Descriptors opened without close-on-exec, as careless host code would.
    const sim::UniqueFd leakyFile(open("/dev/null", O_RDONLY));
    // No flags, so both ends of the pipe would survive an exec.
    const sim::PipePair leakyPipe(0);
    ASSERT_TRUE(leakyPipe);
    ASSERT_TRUE(leakyFile);

    std::map<int, std::string> fds;
    std::istringstream lines(outputOf(toolCommand("child_fds")));
    for (std::string line; std::getline(lines, line);) {
        const size_t blank = line.find(' ');
        // The line "0 /dev/null" becomes the entry 0 with "/dev/null".
        fds[std::stoi(line.substr(0, blank))] = line.substr(blank + 1);
    }

    // The size comes first because operator[] below would quietly add an entry that is missing.
    ASSERT_EQ(fds.size(), 3u) << "descriptors beyond 0, 1 and 2";
    EXPECT_EQ(fds[0], "/dev/null");
    // rfind at position 0 is a test for a prefix; the rest of the name differs from run to run.
    EXPECT_EQ(fds[1].rfind("pipe:", 0), 0u) << fds[1];
    EXPECT_EQ(fds[2].rfind("pipe:", 0), 0u) << fds[2];
    EXPECT_NE(fds[1], fds[2]) << "stdout and stderr share a pipe";
}

// Blocks and ignores signals in this process while it lives.
class DisturbedSignals {
public:
    // Blocked and ignored signals both pass through fork and exec, so a child inherits them unless
    // they are reset. The two sets are disjoint, so each mask is tested by signals of its own.
    DisturbedSignals() {
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGUSR1);
        sigaddset(&block, SIGINT);
        sigaddset(&block, SIGTERM);
        sigprocmask(SIG_BLOCK, &block, &savedMask_);
        for (int sig : {SIGUSR2, SIGPIPE, SIGHUP, SIGQUIT}) saved_[sig] = signal(sig, SIG_IGN);
    }
    ~DisturbedSignals() {
        for (auto& [sig, handler] : saved_) signal(sig, handler);
        // A blocked signal that arrived meanwhile is delivered here.
        sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    }

private:
    sigset_t savedMask_;
    std::map<int, sighandler_t> saved_;
};

TEST_F(ChildProcessTest, TheChildStartsWithNoSignalBlockedOrIgnored) {
    std::string report;
    {
        // Must live through the whole run of the child; the block ends before the checks, so they
        // run with the normal signal state.
        DisturbedSignals disturbed;
        report = outputOf(toolCommand("child_signals"));
    }
    std::map<std::string, unsigned long long> masks;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        // The mask is hexadecimal, with signal n at bit n - 1: an ignored SIGPIPE, 13, would add
        // 0x1000.
        masks[line.substr(0, colon)] = std::stoull(line.substr(colon + 1), nullptr, 16);
    }
    // Guards the two checks below: a missing line would read as 0 and pass.
    ASSERT_EQ(masks.size(), 2u) << report;
    EXPECT_EQ(masks["SigBlk"], 0u) << report;
    EXPECT_EQ(masks["SigIgn"], 0u) << report;
}

TEST_F(ChildProcessTest, TheChildLeadsItsOwnProcessGroupAndKillReachesAllOfIt) {
    Reports reports;
    eConsoleAppContainer& child = start(toolCommand("child_group"), reports);
    // The newline shows that all three numbers have arrived.
    ASSERT_TRUE(runLoopUntil([&] { return reports.output.find('\n') != std::string::npos; }));
    int pid = 0, pgid = 0, grandchild = 0;
    ASSERT_EQ(std::sscanf(reports.output.c_str(), "pid=%d pgid=%d grandchild=%d", &pid, &pgid, &grandchild),
              3)
        << reports.output;
    EXPECT_EQ(pid, child.getPid());
    EXPECT_EQ(pgid, pid) << "not a group of its own";
    // In a shared group, a signal to the child's group would hit the test itself.
    EXPECT_NE(pgid, getpgrp());

    child.kill();
    ASSERT_TRUE(runLoopUntil([&] { return !reports.exits.empty(); }));
    EXPECT_EQ(reports.exits, std::vector<int>{128 + SIGTERM});
    // The test signals only through the container, so the grandchild can end only if kill()
    // reaches the whole group.
    EXPECT_TRUE(runLoopUntil([&] { return processEnded(grandchild); })) << "the grandchild survived kill()";
}

}  // namespace
