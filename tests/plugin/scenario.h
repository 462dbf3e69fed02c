#pragma once
// The scenario driver: runs plugin_exec as the host would, with a key script of
// boxsim steps and the test's own function steps, each fed when the loop is idle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ewidget.h"
#include "plugin.h"
#include "script/keyscript.h"
#include "toolkit/registry.h"

namespace testing_support {

class Scenario {
public:
    Scenario& keys(const std::string& steps) {
        script_.addSteps(steps);
        return *this;
    }
    Scenario& then(std::function<void()> step) {
        script_.add(std::move(step));
        return *this;
    }

    // Runs plugin_exec to its end and returns its result. Steps that run out
    // before it returns fail the test; the windows are then closed so that the
    // run ends all the same.
    int run() {
        script_.finishInput();
        script_.onDump = [this](const std::string& line) { dumps.push_back(line); };
        script_.onInvalidStep = [](const std::string& step) { ADD_FAILURE() << "unknown step " << step; };
        script_.onExhausted = [this] {
            exhausted = true;
            ADD_FAILURE() << "the key script ended before plugin_exec returned";
            sim::EventLoop::instance().setIdleHandler([] {
                if (eWidget* w = sim::activeWindow()) w->close(-1);
                return true;
            });
        };
        script_.install();
        const int result = plugin_exec(nullptr);
        sim::EventLoop::instance().setIdleHandler(nullptr);
        return result;
    }

    std::vector<std::string> dumps;
    bool exhausted = false;

private:
    sim::KeyScript script_;
};

}  // namespace testing_support
