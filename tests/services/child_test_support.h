#pragma once
// What the child-process suites share: the test programs, a fixture that
// leaves no child behind, and driving the event loop up to a deadline.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "econsole.h"
#include "loop/eventloop.h"
#include "process/splitcommandline.h"
#include "services/trace.h"
#include "testing/test_hooks.h"

namespace child_tests {

// The command line that runs the test program `name` with `args`, each quoted.
inline std::string toolCommand(const std::string& name, const std::vector<std::string>& args = {}) {
    std::string line = sim::shellQuote(std::string(TOOLS_DIR) + "/" + name);
    for (const std::string& a : args) line += " " + sim::shellQuote(a);
    return line;
}

inline std::string toolPath(const std::string& name) {
    return std::string(TOOLS_DIR) + "/" + name;
}

// Runs the event loop until `done` holds or `limit` has passed; returns `done()`.
inline bool runUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    const auto deadline = sim::EventLoop::Clock::now() + limit;
    sim::EventLoop::instance().runUntil([&] { return done() || sim::EventLoop::Clock::now() >= deadline; });
    return done();
}

// Runs the loop a little while longer (for checking that nothing more comes).
inline void runAWhile(std::chrono::milliseconds span = std::chrono::milliseconds(150)) {
    runUntil([] { return false; }, span);
}

// True once `pid` is no process of ours: reaped, not merely a zombie.
inline bool processGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// True when `pid` is gone or a zombie (a grandchild may be left to an init
// process that is slow to reap it).
inline bool processEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

// Everything one container reports.
struct Reports {
    std::vector<int> exits;
    std::string output;
    std::function<void(int)> onExit;  // runs inside the exit handler
    std::function<void()> onData;     // runs inside the output handler

    void attach(eConsoleAppContainer& c) {
        c.appClosed.connect([this](int status) {
            exits.push_back(status);
            if (onExit) onExit(status);
        });
        c.dataAvail.connect([this](eString data) {
            output += data;
            if (onData) onData();
        });
    }
};

class ChildProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::resetEventLoop();
        sim::resetServices();
        sim::clearTrace();
        exitsBefore_ = sim::EventLoop::instance().childExitCount();
    }
    void TearDown() override {
        containers_.clear();
        // Deleted containers' children are reaped from the loop; give it the chance.
        EXPECT_TRUE(runUntil([] { return sim::pendingOrphanCount() == 0; })) << "a child was not reaped";
        sim::resetServices();
        sim::resetEventLoop();
    }

    // A container the fixture deletes at the end, with its reports attached.
    eConsoleAppContainer& start(const std::string& commandLine, Reports& reports) {
        containers_.push_back(std::make_unique<eConsoleAppContainer>(eString(commandLine)));
        reports.attach(*containers_.back());
        return *containers_.back();
    }

    std::uint64_t exitsNotified() const { return sim::EventLoop::instance().childExitCount() - exitsBefore_; }

private:
    std::vector<std::unique_ptr<eConsoleAppContainer>> containers_;
    std::uint64_t exitsBefore_ = 0;
};

}  // namespace child_tests
