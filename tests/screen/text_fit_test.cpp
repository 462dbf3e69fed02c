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

// Cells as a UTF-8 terminal counts them, whatever the test's locale: two for
// an East Asian wide character or an emoji, none for a combining mark, one for
// a byte that is not UTF-8 (shown as "?") and for a control character (a
// blank); a cut never splits a character, nor parts a mark from it.
TEST(TextFit, CountsAndCutsCellsAsTheTerminalDoes) {
    const struct {
        const char* text;
        int cells;
        int room;
        const char* end;    // cutEnd to room
        const char* start;  // cutStart to room
    } rows[] = {
        {"日本語の曲", 10, 6, "日本\u2026", "\u2026の曲"},
        {"日本語の曲", 10, 7, "日本語\u2026", "\u2026語の曲"},
        {"nai\u0308ve cafe\u0301", 10, 5, "nai\u0308v\u2026", "\u2026cafe\u0301"},
        {"\U0001F600 Smile", 8, 3, "\U0001F600\u2026", "\u2026le"},
        {"Broken \xff\xfe.ogg", 13, 9, "Broken \xff\u2026", "\u2026n \xff\xfe.ogg"},
        {"a\tb", 3, 3, "a\tb", "a\tb"},
        {"\u0301lone", 5, 5, "\u0301lone", "\u0301lone"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(sim::cellCount(r.text), r.cells) << r.text;
        EXPECT_EQ(sim::cutEnd(r.text, r.room), r.end) << r.text;
        EXPECT_EQ(sim::cutStart(r.text, r.room), r.start) << r.text;
        EXPECT_LE(sim::cellCount(sim::cutEnd(r.text, r.room)), r.room) << r.text;
    }
    EXPECT_EQ(sim::wrapWords("日本語の曲 — naïve", 5), (Lines{"日本", "語の", "曲 —", "naïve"}));
    EXPECT_EQ(sim::wrapWords("日本", 1), (Lines{"日", "本"}));  // wider than the line: one a line
    EXPECT_EQ(sim::padded("日本", 6), "日本  ");
    EXPECT_EQ(sim::asciiText("nai\u0308ve 日本 \xff"), "naive ?? ?");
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
