// Fitting text into terminal cells: wrapping at words, cutting at either end,
// ASCII for a terminal without UTF-8.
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
    // An ASCII mark of three cells.
    EXPECT_EQ(sim::cutStart("/media/Music/Late", 10, "..."), "...ic/Late");
    EXPECT_EQ(sim::cutEnd("Harbour Lights", 2, "..."), "..");
}

// A message's paragraphs laid out anew: its own line breaks go, blank lines
// stay as one, and the lines come out even rather than with a lone last word.
TEST(TextFit, ReflowsEachParagraphEvenly) {
    const struct {
        const char* text;
        int width;
        Lines want;
    } rows[] = {
        {"Tonfara\nRelease 1.0\n\nPlays the Ogg Vorbis files of a music directory,\none at a time or the "
         "whole "
         "directory as a playlist.",
         42,
         {"Tonfara Release 1.0", "", "Plays the Ogg Vorbis files of a", "music directory, one at a time or",
          "the whole directory as a playlist."}},
        {"The settings could not be saved:\nPermission denied",
         60,
         {"The settings could not be saved: Permission denied"}},
        {"one two three four five", 19, {"one two three", "four five"}},  // not "one two three four" + "five"
        {"a\n\n\n\nb\n", 10, {"a", "", "b"}},
        {"\n\nlead", 10, {"lead"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"", 5, {""}},
    };
    for (const auto& r : rows) EXPECT_EQ(sim::reflowParagraphs(r.text, r.width), r.want) << r.text;
}

// In ASCII each symbol the terminal screen draws has its stand-in, any other
// character a "?", one for each character (not each byte).
TEST(TextFit, AsciiStandsInForEachSymbol) {
    EXPECT_EQ(sim::asciiText("\u25B6 vorbis a.ogg  00:01 / 00:05 \u2501\u2501\u2500"),
              "> vorbis a.ogg  00:01 / 00:05 ==-");
    EXPECT_EQ(sim::asciiText("\u2502\u2588\u2026\u250C\u2518"), "|#...++");
    EXPECT_EQ(sim::asciiText("\u00DCberfahrt (Live).ogg"), "?berfahrt (Live).ogg");
    EXPECT_EQ(sim::asciiText("\xff plain"), "? plain");
}

}  // namespace
