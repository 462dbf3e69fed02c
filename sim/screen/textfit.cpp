#include "screen/textfit.h"

#include <locale.h>

#include <cwchar>

namespace sim {
namespace {

constexpr long kNotUtf8 = -1;

struct CodePoint {
    long value;  // kNotUtf8 for a byte that starts no well-formed sequence
    size_t size;
};

// The code point at `i`; overlong forms, surrogates and values past U+10FFFF
// are no UTF-8, and each of their bytes stands alone.
CodePoint decode(const std::string& s, size_t i) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return {lead, 1};
    size_t n;
    long value;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        value = lead & 0x07;
    } else {
        return {kNotUtf8, 1};
    }
    if (i + n > s.size()) return {kNotUtf8, 1};
    for (size_t k = 1; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return {kNotUtf8, 1};
        value = value << 6 | (c & 0x3F);
    }
    static const long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kLeast[n] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return {kNotUtf8, 1};
    return {value, n};
}

// wcwidth as a UTF-8 terminal has it, whatever this process's locale (a test
// program's is C): the terminal front end puts curses in C.UTF-8 too.
class Utf8Widths {
public:
    Utf8Widths() {
        static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (utf8) before_ = ::uselocale(utf8);
    }
    ~Utf8Widths() {
        if (before_) ::uselocale(before_);
    }
    Utf8Widths(const Utf8Widths&) = delete;
    Utf8Widths& operator=(const Utf8Widths&) = delete;

    // -1 for a character the terminal cannot show; without C.UTF-8, one cell each.
    int of(long codePoint) const { return before_ ? ::wcwidth(static_cast<wchar_t>(codePoint)) : 1; }

private:
    locale_t before_ = locale_t{};
};

bool isControl(long c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The byte offset after the glyphs of `s` that fill at most `cells` cells.
size_t bytesOfCells(const std::string& s, int cells) {
    size_t end = 0;
    for (const Glyph& g : glyphs(s)) {
        if (g.cells > cells) break;
        cells -= g.cells;
        end = g.at + g.size;
    }
    return end;
}

// The byte offset where the glyphs of `s` that fill at most its last `cells` cells begin.
size_t startOfLastCells(const std::string& s, int cells) {
    const std::vector<Glyph> all = glyphs(s);
    size_t start = s.size();
    for (auto g = all.rbegin(); g != all.rend() && g->cells <= cells; ++g) {
        cells -= g->cells;
        start = g->at;
    }
    return start;
}

// Lines of one paragraph (no line feed in it).
void wrapParagraph(const std::string& text, int width, std::vector<std::string>& out) {
    std::string line;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t blank = text.find(' ', pos);
        std::string word = text.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
        pos = blank == std::string::npos ? text.size() : blank + 1;
        if (word.empty()) continue;
        if (!line.empty() && cellCount(line) + 1 + cellCount(word) <= width) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty()) out.push_back(line);
        // A wide character in a line of one cell goes on a line of its own.
        while (cellCount(word) > width && glyphs(word).size() > 1) {
            size_t cut = bytesOfCells(word, width);
            if (cut == 0) cut = glyphs(word).front().size;
            out.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line = word;
    }
    out.push_back(line);
}

}  // namespace

std::vector<Glyph> glyphs(const std::string& s) {
    const Utf8Widths widths;
    std::vector<Glyph> out;
    for (size_t i = 0; i < s.size();) {
        const CodePoint cp = decode(s, i);
        const std::string bytes = s.substr(i, cp.size);
        const int width = cp.value == kNotUtf8 || isControl(cp.value) ? 1 : widths.of(cp.value);
        if (width == 0) {
            // A mark combines with the character before it, or stands on a blank.
            if (out.empty()) out.push_back(Glyph{i, 0, 1, " "});
            out.back().size += cp.size;
            out.back().shown += bytes;
        } else if (cp.value == kNotUtf8 || width < 0) {
            out.push_back(Glyph{i, cp.size, 1, "?"});
        } else if (isControl(cp.value)) {
            out.push_back(Glyph{i, cp.size, 1, " "});
        } else {
            out.push_back(Glyph{i, cp.size, width, bytes});
        }
        i += cp.size;
    }
    return out;
}

int cellCount(const std::string& s) {
    int n = 0;
    for (const Glyph& g : glyphs(s)) n += g.cells;
    return n;
}

std::vector<std::string> wrapWords(const std::string& text, int width) {
    std::vector<std::string> out;
    if (width < 1) width = 1;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        wrapParagraph(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start), width,
                      out);
        // The text after the last line feed counts as a line even when empty: "a\n" gives "a" and
        // "".
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

std::vector<std::string> reflowParagraphs(const std::string& text, int width) {
    std::vector<std::string> paragraphs(1);
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            // Several blank lines in a row open only one new paragraph.
            if (!paragraphs.back().empty()) paragraphs.emplace_back();
        } else {
            paragraphs.back() += (paragraphs.back().empty() ? "" : " ") + line;
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // Blank lines at the end leave an empty paragraph behind. A lone empty one stays, so that
    // empty text gives one empty line.
    if (paragraphs.size() > 1 && paragraphs.back().empty()) paragraphs.pop_back();
    std::vector<std::string> out;
    for (const std::string& p : paragraphs) {
        if (!out.empty()) out.emplace_back();
        // The narrowest width that keeps the lines as few as at the full width.
        const size_t lines = wrapWords(p, width).size();
        // Halving works because a wider line never needs more lines; wide stays a width that is
        // good enough. "one two three four" at 14 takes two lines, "one two three" and "four". The
        // search tries 7 (three lines), 11 (two), 9 (three) and 10 (two), and ends at 10: "one
        // two" and "three four".
        int narrow = 1, wide = std::max(1, width);
        while (narrow < wide) {
            const int mid = (narrow + wide) / 2;
            if (wrapWords(p, mid).size() <= lines)
                wide = mid;
            else
                narrow = mid + 1;
        }
        for (const std::string& l : wrapWords(p, wide)) out.push_back(l);
    }
    return out;
}

std::string padded(const std::string& text, size_t width) {
    const size_t cells = static_cast<size_t>(cellCount(text));
    // Compared before subtracting, as the unsigned difference would wrap round for a longer text.
    return cells >= width ? text : text + std::string(width - cells, ' ');
}

// A mark as wide as the room or wider leaves no room for the text: the mark
// alone, cut to the room.
std::string cutEnd(const std::string& text, int width, const char* mark) {
    if (width <= 0) return std::string();
    if (cellCount(text) <= width) return text;
    const int markCells = cellCount(mark);
    if (markCells >= width) return std::string(mark).substr(0, bytesOfCells(mark, width));
    // "abcdef" in 4 cells keeps 3 and becomes "abc…".
    return text.substr(0, bytesOfCells(text, width - markCells)) + mark;
}

std::string cutStart(const std::string& text, int width, const char* mark) {
    if (width <= 0) return std::string();
    if (cellCount(text) <= width) return text;
    const int markCells = cellCount(mark);
    if (markCells >= width) return std::string(mark).substr(0, bytesOfCells(mark, width));
    return mark + text.substr(startOfLastCells(text, width - markCells));
}

std::string asciiText(const std::string& text) {
    static const struct {
        const char* symbol;
        const char* ascii;
    } kStandIns[] = {
        {"\u25B6", ">"},   {"\u2501", "="}, {"\u2500", "-"}, {"\u2502", "|"}, {"\u2588", "#"},
        {"\u2026", "..."}, {"\u250C", "+"}, {"\u2510", "+"}, {"\u2514", "+"}, {"\u2518", "+"},
    };
    // A mark that combines goes with its character.
    std::string out;
    for (const Glyph& g : glyphs(text)) {
        if (static_cast<unsigned char>(g.shown[0]) < 0x80) {
            out += g.shown[0];
            continue;
        }
        const char* standIn = "?";
        for (const auto& s : kStandIns)
            if (g.shown.rfind(s.symbol, 0) == 0) standIn = s.ascii;
        out += standIn;
    }
    return out;
}

}  // namespace sim
