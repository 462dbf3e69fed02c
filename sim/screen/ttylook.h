#pragma once
// How the terminal front end marks things: a look for each kind of cell, its
// colour pair on 8- and 16-colour terminals, and what stands in for colour on
// a terminal without it or under NO_COLOR.
//
// The pairs are picked for WCAG's 4.5:1 contrast on xterm's default palette
// (tests/screen/tty_look_test.cpp computes them): black on white 16.7, black on
// cyan 10.6, yellow on black 12.3 (bright yellow 19.6), white on blue 7.5 (bright
// white 9.4), white on red 4.6 (bright white 5.8), black on green 9.7, black on
// yellow 12.3. No text is drawn bold in black, which many terminals show grey.
namespace sim {

enum class Look {
    Plain,   // the terminal's own colours: the screen outside windows, the hint line
    Window,  // a window's body and its texts
    Title,   // a window's title row
    Button,  // a button, a text field
    Cursor,  // the list's cursor bar without the focus
    Focus,   // the focused widget
    Red,     // the colour keys' signs
    Green,
    Yellow,
    Blue,
    Bar,      // the status line
    KeyList,  // the ? list
};

constexpr int kLookCount = static_cast<int>(Look::KeyList) + 1;

// The xterm palette indices of a look's pair: 0..7 on 8 colours, 0..15 on 16.
struct LookColours {
    short fg8, bg8, fg16, bg16;
};
// Plain has none (-1: the terminal's default).
LookColours lookColours(Look look);

// What a look is without colour: reverse video for the focus, the cursor bar and
// the status line, underline for buttons and fields, bold for titles and key signs.
enum class MonoMark { None, Reverse, ReverseBold, Underline, Bold, BoldUnderline };
MonoMark monoMark(Look look);

// WCAG's contrast ratio of two xterm palette colours (0..15).
double contrastRatio(int colourA, int colourB);

}  // namespace sim
