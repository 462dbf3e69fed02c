// The terminal's colour pairs read on xterm's default palette (WCAG 4.5:1),
// and what marks the focus and the cursor bar without colour.
#include <gtest/gtest.h>

#include "screen/ttylook.h"

namespace {

TEST(TtyLook, EveryPairReadsAtFourAndAHalfToOneOnEightAndSixteenColours) {
    for (int i = 1; i < sim::kLookCount; ++i) {
        const sim::LookColours c = sim::lookColours(static_cast<sim::Look>(i));
        EXPECT_GE(sim::contrastRatio(c.fg8, c.bg8), 4.5) << "look " << i << " on 8 colours";
        EXPECT_GE(sim::contrastRatio(c.fg16, c.bg16), 4.5) << "look " << i << " on 16 colours";
        EXPECT_LT(c.fg8, 8) << "look " << i << ": 8 colours have no bright ones";
        EXPECT_LT(c.bg16, 8) << "look " << i << ": a bright background blinks on some terminals";
    }
    // The figures the comments give: the palette is read right.
    EXPECT_NEAR(sim::contrastRatio(0, 15), 21.0, 0.01);
    EXPECT_NEAR(sim::contrastRatio(7, 1), 4.6, 0.05);   // white on red, the closest pair
    EXPECT_NEAR(sim::contrastRatio(15, 4), 9.4, 0.05);  // the blue key's sign on 16 colours
    EXPECT_LT(sim::contrastRatio(0, 1), 4.5);           // black on red would not do
}

TEST(TtyLook, WithoutColourTheFocusAndTheCursorBarAreReversed) {
    EXPECT_EQ(sim::monoMark(sim::Look::Focus), sim::MonoMark::ReverseBold);
    EXPECT_EQ(sim::monoMark(sim::Look::Cursor), sim::MonoMark::Reverse);
    EXPECT_NE(sim::monoMark(sim::Look::Button), sim::monoMark(sim::Look::Focus));
    EXPECT_NE(sim::monoMark(sim::Look::Cursor), sim::monoMark(sim::Look::Focus));
}

}  // namespace
