// Fitting text into terminal cells: wrapping at words, cutting at either end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/textfit.h"

namespace {

using Lines = std::vector<std::string>;

TEST(TextFit, WrapsAtBlanksBreaksOverlongWordsAndKeepsLineFeeds) {
    const struct {
        const char* text;
        int width;
        Lines want;
    } rows[] = {
        {"Plays the Ogg Vorbis files", 12, {"Plays the", "Ogg Vorbis", "files"}},
        {"a\nb c", 10, {"a", "b c"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"Überfahrt über", 9, {"Überfahrt", "über"}},  // cells, not bytes
        {"", 5, {""}},
        {"two  blanks", 20, {"two blanks"}},
    };
    for (const auto& r : rows) EXPECT_EQ(sim::wrapWords(r.text, r.width), r.want) << r.text;
}

TEST(TextFit, CutsAtTheEndOrKeepsTheEndMarkingTheCut) {
    EXPECT_EQ(sim::cutEnd("Harbour Lights", 8), "Harbour\u2026");
    EXPECT_EQ(sim::cutStart("/media/Music/Late", 8), "\u2026ic/Late");
    EXPECT_EQ(sim::cutStart("short", 8), "short");
    EXPECT_EQ(sim::cutEnd("Überfahrt", 4), "Übe\u2026");
    EXPECT_EQ(sim::cellCount(sim::cutStart("/a/Überfahrt (Live)", 10)), 10);
    EXPECT_EQ(sim::cutEnd("x", 0), "");
}

}  // namespace
