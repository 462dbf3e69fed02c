// The live decoder and the framebuffer: what they record and their state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edecoder.h"
#include "efb.h"
#include "hosttest.h"
#include "services/trace.h"
#include "testing/test_hooks.h"

namespace {

using RecordedServices = testing_support::HostTest;

// Checks that calls on the live decoder and the framebuffer show up in the service trace, and that
// sim::resetServices puts their state back. Decoder::parms is static and the framebuffer is one
// shared instance, so changes made through them outlast a single call. The expected events are
// compared as exact JSON text, so a change in field order or escaping fails here too.
TEST_F(RecordedServices, DecoderStartsWithDistinctStreamsAndRecordsEachSet) {
    EXPECT_EQ(Decoder::parms.vpid, 0x0100);
    EXPECT_EQ(Decoder::parms.apid, 0x0101);

    EXPECT_EQ(Decoder::Set(), 0);
    Decoder::parms.vpid = 0x1FFE;
    Decoder::parms.apid = 0x1FFE;
    EXPECT_EQ(Decoder::Set(), 0);
    EXPECT_EQ(sim::traceEvents(), (std::vector<std::string>{
                                      "{\"ev\":\"decoder.set\",\"parms\":[256,257]}",
                                      "{\"ev\":\"decoder.set\",\"parms\":[8190,8190]}",
                                  }));

    sim::resetServices();
    EXPECT_EQ(Decoder::parms.vpid, 0x0100);
    EXPECT_EQ(Decoder::parms.apid, 0x0101);
}

TEST_F(RecordedServices, IFrameRecordsTheFileAsGiven) {
    EXPECT_EQ(Decoder::displayIFrameFromFile("/music/a \"b\".mvi"), 0);
    EXPECT_EQ(Decoder::displayIFrameFromFile("/music/\xff.MVI"), 0);  // not UTF-8
    EXPECT_EQ(Decoder::displayIFrameFromFile("/no/such/file.mvi"), 0);
    EXPECT_EQ(sim::traceEvents("iframe"), (std::vector<std::string>{
                                              "{\"ev\":\"iframe\",\"file\":\"/music/a \\\"b\\\".mvi\"}",
                                              "{\"ev\":\"iframe\",\"file\":\"/music/\\u00ff.MVI\"}",
                                              "{\"ev\":\"iframe\",\"file\":\"/no/such/file.mvi\"}",
                                          }));
}

TEST_F(RecordedServices, FramebufferLockNeverWaitsAndIsRecordedEachTime) {
    fbClass* fb = fbClass::getInstance();
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fbClass::getInstance(), fb);
    EXPECT_FALSE(fb->isLocked());

    EXPECT_EQ(fb->lock(), 0);
    EXPECT_EQ(fb->lock(), 0);  // again, with no unlock between
    EXPECT_TRUE(fb->isLocked());
    EXPECT_EQ(sim::traceEvents("fb.lock").size(), 2u);

    // One unlock undoes both locks: the lock is a state, not a count, although each lock() call
    // left its own event.
    fb->unlock();
    EXPECT_FALSE(fb->isLocked());
    fb->lock();
    // Reset while the lock is held, to show that the reset itself releases it.
    sim::resetServices();
    EXPECT_FALSE(fb->isLocked());
}

}  // namespace
