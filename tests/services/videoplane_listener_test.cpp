// The live decoder tells its listener what the video plane shows, in typed
// form; the trace is written, and kept in memory only when a test asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edecoder.h"
#include "hosttest.h"
#include "services/videoplanelistener.h"
#include "testing/test_hooks.h"

namespace {

using VideoPlaneListener = testing_support::HostTest;

TEST_F(VideoPlaneListener, HearsParkedLiveAndStillInOrder) {
    std::vector<std::string> heard;
    sim::setVideoPlaneListener([&](const sim::VideoPlaneChange& c) {
        using Kind = sim::VideoPlaneChange::Kind;
        heard.push_back(c.kind == Kind::Parked ? "parked"
                        : c.kind == Kind::Live ? "live"
                                               : "still " + c.stillFile);
    });
    Decoder::parms.vpid = sim::kParkedStream;
    Decoder::Set();
    Decoder::displayIFrameFromFile("/music/a b.mvi");
    Decoder::displayIFrameFromFile(nullptr);
    Decoder::parms.vpid = 0x100;
    Decoder::Set();
    sim::setVideoPlaneListener(nullptr);
    Decoder::Set();  // nobody listens: nothing to tell, nothing breaks
    EXPECT_EQ(heard, (std::vector<std::string>{"parked", "still /music/a b.mvi", "still ", "live"}));
}

TEST_F(VideoPlaneListener, TheTraceIsKeptInMemoryOnlyWhenAsked) {
    sim::recordTraceInMemory(false);
    Decoder::Set();
    EXPECT_TRUE(sim::traceEvents().empty());
    sim::recordTraceInMemory(true);
    Decoder::Set();
    EXPECT_EQ(sim::traceEvents("decoder.set").size(), 1u);
}

}  // namespace
