// The status line's time: elapsed and total, the total read from the track.
#include <gtest/gtest.h>

#include "oggfixture.h"
#include "screen/tracklength.h"
#include "temproot.h"

namespace {

TEST(PlayTime, ElapsedAndTotalAsTerminalPlayersShowThem) {
    const struct {
        long elapsed;
        std::optional<long> total;
        const char* want;
    } rows[] = {
        {72, 185, "01:12 / 03:05"},        {0, 0, "00:00 / 00:00"}, {9, std::nullopt, "00:09"},
        {200, 185, "03:05 / 03:05"},  // a decoder that overruns never shows more than the whole
        {3723, 4000, "1:02:03 / 1:06:40"},
    };
    for (const auto& r : rows) EXPECT_EQ(sim::playTimeText(r.elapsed, r.total), r.want) << r.want;
}

TEST(PlayTime, TheTotalComesFromTheTracksOwnHeaders) {
    testing_support::TempRoot root;
    testing_support::OggTrack track;
    track.seconds = 2.6;
    ASSERT_TRUE(testing_support::makeOgg(root.path("/t.ogg"), track));
    EXPECT_EQ(sim::trackSeconds(root.path("/t.ogg")), 3);
    root.write("/not.ogg", "not Ogg Vorbis");
    EXPECT_EQ(sim::trackSeconds(root.path("/not.ogg")), std::nullopt);
    EXPECT_EQ(sim::trackSeconds(root.path("/missing.ogg")), std::nullopt);
}

}  // namespace
