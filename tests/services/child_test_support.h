#pragma once
// What the child-process suites share: the test programs, the reports of a
// container, and a fixture that leaves no child behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "children.h"
#include "econsole.h"
#include "hosttest.h"
#include "loop.h"
#include "loop/eventloop.h"
#include "process/splitcommandline.h"
#include "quotedcommand.h"
#include "services/trace.h"
#include "testing/test_hooks.h"

namespace child_tests {

// The test program `name` of the tools folder.
inline std::string toolPath(const std::string& name) {
    return std::string(TOOLS_DIR) + "/" + name;
}

// The command line that runs the test program `name` with `args`, each quoted.
inline std::string toolCommand(const std::string& name, const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {toolPath(name)};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing_support::commandLine(argv);
}

using testing_support::killGroup;
using testing_support::processEnded;
using testing_support::processGone;
using testing_support::runLoopFor;
using testing_support::runLoopUntil;
using testing_support::runningGroupMembers;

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

class ChildProcessTest : public testing_support::HostTest {
protected:
    void SetUp() override { exitsBefore_ = sim::EventLoop::instance().childExitCount(); }
    void TearDown() override {
        containers_.clear();
        // Deleted containers' children are reaped from the loop; give it the chance.
        EXPECT_TRUE(runLoopUntil([] { return sim::pendingOrphanCount() == 0; }, 3000))
            << "a child was not reaped";
        HostTest::TearDown();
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
