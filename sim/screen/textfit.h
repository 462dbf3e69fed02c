#pragma once
// Fitting text into a number of terminal cells, for the terminal front end and
// the key list. Cells are counted as the terminal counts them (wcwidth, in
// UTF-8 whatever this process's locale): two for an East Asian wide character
// or an emoji, none for a combining mark, which goes with the character before
// it. A character cannot be split: where only half of a wide one fits, a cell
// stays empty.
#include <string>
#include <vector>

namespace sim {

// One character as the terminal shows it: its bytes in the text, with the
// marks that combine with it, and the cells it takes.
struct Glyph {
    size_t at, size;
    int cells;
    // What the terminal is sent for it: its bytes, a blank for a control
    // character, "?" for a byte that is not UTF-8 and for a character the
    // terminal cannot show.
    std::string shown;
};
std::vector<Glyph> glyphs(const std::string& utf8);

int cellCount(const std::string& utf8);

// `text` broken into lines of at most `width` cells: at blanks where it can be,
// inside a word longer than a line where it must; a line feed always breaks.
std::vector<std::string> wrapWords(const std::string& text, int width);

// A message's text laid out anew in lines of at most `width` cells: each
// paragraph (blank lines part them, and stay as one blank line) with its own
// line breaks taken for blanks, wrapped as evenly as its number of lines
// allows, so that its last line holds more than a lone word where it can.
std::vector<std::string> reflowParagraphs(const std::string& text, int width);

// `text` padded with blanks to `width` cells (never cut).
std::string padded(const std::string& text, size_t width);

// `text` cut to `width` cells at its end, the cut marked with `mark`.
std::string cutEnd(const std::string& text, int width, const char* mark = "\u2026");
// `text` cut to `width` cells at its start, so that its end shows, the cut
// marked with `mark` ("…/Music/Albums/Late"): for paths, whose end tells them apart.
std::string cutStart(const std::string& text, int width, const char* mark = "\u2026");

// `text` in ASCII, for a terminal whose character set is not UTF-8: each
// symbol the screen draws by its stand-in (▶ >, ━ =, ─ -, │ |, █ #, … ...,
// box corners +), every other character that is not ASCII as "?".
std::string asciiText(const std::string& utf8);

}  // namespace sim
