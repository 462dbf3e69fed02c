/*
 * Two switches decide how a cell of a given Look is drawn: lookColours gives its palette indices,
 * monoMark the attribute used in place of colour. Separately, contrastRatio measures two such
 * indices against the palette table through linear and luminance, so a pair can be checked by
 * calculation. Nothing here keeps state or touches the terminal.
 */
#include "screen/ttylook.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

// xterm's default palette.
constexpr unsigned kXterm[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                 0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};

// Undoes the sRGB curve of one channel, 0..255 in and 0..1 out: a straight line near black, a
// power curve above it.
double linear(unsigned channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(unsigned rgb) {
    return 0.2126 * linear(rgb >> 16 & 0xff) + 0.7152 * linear(rgb >> 8 & 0xff) + 0.0722 * linear(rgb & 0xff);
}

// Indices into kXterm; a bright colour is its plain one plus 8, as yellow 3 gives 11.
enum : short {
    kBlack,
    kRed,
    kGreen,
    kYellow,
    kBlue,
    kMagenta,
    kCyan,
    kWhite,
    kBrightYellow = 11,
    kBrightWhite = 15
};

}  // namespace

LookColours lookColours(Look look) {
    switch (look) {
        case Look::Plain:
            return {-1, -1, -1, -1};
        case Look::Window:
            return {kBlack, kWhite, kBlack, kWhite};
        case Look::Title:
        case Look::Bar:
        case Look::Blue:
            return {kWhite, kBlue, kBrightWhite, kBlue};
        case Look::Button:
        case Look::Cursor:
        case Look::KeyList:
            return {kBlack, kCyan, kBlack, kCyan};
        case Look::Focus:
            return {kYellow, kBlack, kBrightYellow, kBlack};
        case Look::Red:
            return {kWhite, kRed, kBrightWhite, kRed};
        case Look::Green:
            return {kBlack, kGreen, kBlack, kGreen};
        case Look::Yellow:
            return {kBlack, kYellow, kBlack, kYellow};
    }
    // Reached only by a value outside the enum.
    return {-1, -1, -1, -1};
}

MonoMark monoMark(Look look) {
    switch (look) {
        case Look::Focus:
            return MonoMark::ReverseBold;
        case Look::Bar:
        case Look::Cursor:
            return MonoMark::Reverse;
        case Look::Button:
            return MonoMark::Underline;
        case Look::Title:
            return MonoMark::BoldUnderline;
        case Look::Red:
        case Look::Green:
        case Look::Yellow:
        case Look::Blue:
            return MonoMark::Bold;
        default:
            return MonoMark::None;
    }
}

// The order of the two colours does not matter. The mask keeps an index inside the table, so -1
// reads entry 15. White on black gives 1.05 / 0.05 = 21.
double contrastRatio(int a, int b) {
    const double la = luminance(kXterm[a & 15]), lb = luminance(kXterm[b & 15]);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace sim
