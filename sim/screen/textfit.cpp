#include "screen/textfit.h"

namespace sim {
namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte offset after the first `cells` cells of `s`.
size_t bytesOfCells(const std::string& s, int cells) {
    // For "aéb" and 2 cells the result is 3, as é takes two bytes. A text with fewer cells gives
    // its whole size.
    size_t i = 0;
    for (int n = 0; i < s.size() && n < cells; ++n) {
        ++i;
        while (i < s.size() && isContinuation(s[i])) ++i;
    }
    return i;
}

// Lines of one paragraph (no line feed in it).
void wrapParagraph(const std::string& text, int width, std::vector<std::string>& out) {
    std::string line;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t blank = text.find(' ', pos);
        std::string word = text.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
        pos = blank == std::string::npos ? text.size() : blank + 1;
        // Blanks in a row, or at the start, give empty words; dropping them leaves one blank
        // between words.
        if (word.empty()) continue;
        if (!line.empty() && cellCount(line) + 1 + cellCount(word) <= width) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty()) out.push_back(line);
        // At width 4, "abcdefghij" puts out "abcd" and "efgh", and "ij" begins the next line,
        // where later words may join it. The loop ends only because width is at least 1, which
        // wrapWords sees to.
        while (cellCount(word) > width) {
            const size_t cut = bytesOfCells(word, width);
            out.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line = word;
    }
    // Also reached with no word at all, so an empty paragraph still gives one empty line.
    out.push_back(line);
}

}  // namespace

int cellCount(const std::string& s) {
    int n = 0;
    for (char c : s)
        if (!isContinuation(c)) ++n;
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
    const int cells = cellCount(text);
    if (cells <= width) return text;
    const int markCells = cellCount(mark);
    if (markCells >= width) return std::string(mark).substr(0, bytesOfCells(mark, width));
    // Skips the cells that do not fit beside the mark: for "abcdef" in 4 cells, 6 - (4 - 1) = 3,
    // which gives "…def".
    return mark + text.substr(bytesOfCells(text, cells - (width - markCells)));
}

std::string asciiText(const std::string& text) {
    static const struct {
        const char* symbol;
        const char* ascii;
    } kStandIns[] = {
        {"\u25B6", ">"},   {"\u2501", "="}, {"\u2500", "-"}, {"\u2502", "|"}, {"\u2588", "#"},
        {"\u2026", "..."}, {"\u250C", "+"}, {"\u2510", "+"}, {"\u2514", "+"}, {"\u2518", "+"},
    };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && isContinuation(text[i + n])) ++n;
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i];
        } else {
            const char* standIn = "?";
            // A symbol matches only with all its bytes, n being the length of the whole character.
            for (const auto& s : kStandIns)
                if (text.compare(i, n, s.symbol) == 0) standIn = s.ascii;
            out += standIn;
        }
        i += n;
    }
    return out;
}

}  // namespace sim
