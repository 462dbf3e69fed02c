// The front ends' libraries stay out of the plug-in's way: SDL2's sound back
// ends bring libvorbis, whose functions have the names of the integer decoder
// library the plug-in reads track headers with. Linked into boxsim, they took
// the plug-in's calls over and a second track's header read freed memory it
// did not own.
#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace screen_tests {
namespace {

TEST(Libraries, TrackInformationReadsAgainWhileATrackPlays) {
    BoxRoot box({"a.ogg", "b.ogg", "c.ogg"}, "0", "0", 3.0);
    const testing_support::BoxsimResult r =
        runSteps(box, "left,left,green,sleep:300,down,down,green,sleep:300,dump,exit,wait:exit,exit");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u) << r.err;
    EXPECT_EQ(r.events("spawn").size(), 2u) << r.eventNames();
    const size_t title = findChild(r.dumps[0], 0, "eLabel");
    const std::string shown = r.dumps[0]["windows"][0]["children"][title]["text"].asString();
    EXPECT_TRUE(shown == "Title: b" || shown == "Title: c") << shown;  // the second track's
}

}  // namespace
}  // namespace screen_tests
