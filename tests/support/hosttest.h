#pragma once
// The base of every fixture that runs the stand-in host in the test program:
// each case starts from a fresh host and must end with no window left (and,
// as every test, with no process left: see testmain.cpp).
#include <gtest/gtest.h>

#include "simreset.h"
#include "toolkit/registry.h"

namespace testing_support {

class HostTest : public ::testing::Test {
protected:
    HostTest() { resetHost(); }
    ~HostTest() override { resetHost(); }
    void TearDown() override {
        EXPECT_TRUE(sim::topLevelWindows().empty()) << "the case left a window behind";
    }
};

}  // namespace testing_support
