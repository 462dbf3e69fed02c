#include "screen/ttylayout.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "echeckbox.h"
#include "elistbox.h"
#include "emessagebox.h"
#include "eskin.h"
#include "estatusbar.h"
#include "etextinputfield.h"
#include "screen/keymap.h"
#include "screen/keytable.h"
#include "screen/screensize.h"
#include "screen/textfit.h"
#include "toolkit/registry.h"
#include "toolkit/skin.h"
#include "toolkit/statustext.h"

namespace sim {
namespace {

// The progress bar: 12 cells at 80 columns, and half of every column more.
int progressCells(int cols) {
    return 12 + std::max(0, cols - kTtyMinCols) / 2;
}

Look keyLook(const std::string& colour) {
    if (colour == "red") return Look::Red;
    if (colour == "green") return Look::Green;
    if (colour == "yellow") return Look::Yellow;
    return Look::Blue;
}

// The letter of the colour key: what to press for it.
std::string keyLetter(const std::string& colour) {
    return colour.empty() ? " " : colour.substr(0, 1);
}

class Layout {
public:
    Layout(TextGrid& grid, bool windowEdges)
        : g_(grid), screenRows_(std::max(1, grid.rows() - 2)), windowEdges_(windowEdges) {}

    void window(const eWidget& w);
    // Each true when the message showed whole.
    bool statusLines(const TtyExtras& extras);
    bool keyList(const std::string& wholeMessage);

private:
    int col(double x) const { return static_cast<int>(x * g_.cols() / kScreenWidth); }
    int row(double y) const { return static_cast<int>(y * screenRows_ / kScreenHeight); }
    // Where a window lies, for its children: its title row, its left and right
    // edges, and the rows it gained beyond its contents (its list's).
    struct WindowRows {
        int title, left, right, gained;
    };
    void child(const eWidget& w, int wx, int r, int rows, const WindowRows& window);
    void textField(const eTextInputField& field, int r, int c, int width);
    void button(const eWidget& w, int r, int c, int width);
    void list(const eListBoxBase& list, int r, int c, int width, int rows, int titleRow, int windowRight);

    TextGrid& g_;
    int screenRows_;
    bool windowEdges_;
};

// A window's rows: its title, a blank row, its contents, a blank row. Each
// distinct top of its children has a row of its own, as many rows below the
// one above as whole skin lines lie between them (one at least), so that
// things one line apart in the box (the information labels, the list's
// entries) stay one row apart, whatever the terminal's size. A window that
// holds a list takes the screen's height less a row above and below, its list
// the rows gained: a larger terminal shows more of a long list. A message box's
// text comes first, laid out anew in the box, and its buttons under it. The
// window stays centred where the box centres it, horizontally as it scales.
void Layout::window(const eWidget& w) {
    g_.beginLayer();
    const int left = col(w.getPosition().x);
    const int right = col(w.getPosition().x + w.getSize().width);
    std::vector<std::string> message;
    if (auto box = dynamic_cast<const eMessageBox*>(&w))
        message = reflowParagraphs(box->getMessage(), right - left - 4);
    const int textRows = message.empty() ? 0 : static_cast<int>(message.size()) + 1;

    const double line = eSkin::getActive()->queryValue("fontsize", kDefaultFontSize) + 10;
    std::vector<int> tops;
    for (const eWidget* c : w.getChildren()) tops.push_back(c->getPosition().y);
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    std::map<int, int> rowOfTop;
    for (size_t i = 0, r = 0; i < tops.size(); ++i) {
        if (i > 0) r += static_cast<size_t>(std::max(1L, std::lround((tops[i] - tops[i - 1]) / line)));
        rowOfTop[tops[i]] = textRows + static_cast<int>(r);
    }
    const auto rowsOf = [line](const eWidget* c) {
        return dynamic_cast<const eListBoxBase*>(c)
                   ? std::max(1, static_cast<int>(std::lround(c->getSize().height / line)))
                   : 1;
    };
    int contentRows = textRows;
    bool holdsList = false;
    for (const eWidget* c : w.getChildren()) {
        contentRows = std::max(contentRows, rowOfTop[c->getPosition().y] + rowsOf(c));
        holdsList = holdsList || dynamic_cast<const eListBoxBase*>(c);
    }
    const int natural = contentRows + 3;
    const int height = holdsList ? std::max(natural, screenRows_ - 2) : natural;
    const int centre = row(w.getPosition().y + w.getSize().height / 2.0);
    const int top = std::max(0, std::min(centre - height / 2, screenRows_ - height));

    for (int r = top; r < top + height; ++r) g_.fill(r, left, right - left, Look::Window);
    g_.fill(top, left, right - left, Look::Title);
    if (windowEdges_) {
        // The title row and the blank rows and columns round the contents
        // take the line: the widgets lie over it where they reach the edge.
        g_.frame(top, left, right - left, height, Look::Window);
        g_.put(top, left + 2, w.getText(), right - left - 4, Look::Title);
        const int titleEnd = left + 2 + cellCount(w.getText());
        if (titleEnd < right - 2) g_.fill(top, titleEnd, 1, Look::Window);
    } else {
        g_.put(top, left + 1, w.getText(), right - left - 2, Look::Title);
    }
    for (size_t i = 0; i < message.size(); ++i)
        g_.put(top + 2 + static_cast<int>(i), left + 2, message[i], right - left - 4, Look::Window);
    const WindowRows rows{top, left, right, height - natural};
    for (const eWidget* c : w.getChildren())
        if (c->isVisible())
            child(*c, w.getPosition().x, top + 2 + rowOfTop[c->getPosition().y], rowsOf(c), rows);
}

void Layout::child(const eWidget& w, int wx, int r, int rows, const WindowRows& window) {
    const double x = wx + w.getPosition().x;
    // Within the window's columns, as the drawn screen clips a child to its
    // window's client area.
    const int c = std::max(col(x), window.left);
    const int width = std::min(std::max(1, col(x + w.getSize().width) - c), window.right - c);
    if (width <= 0) return;
    const Look own = w.hasFocus() ? Look::Focus : Look::Window;
    if (auto field = dynamic_cast<const eTextInputField*>(&w)) {
        textField(*field, r, c, width);
    } else if (auto box = dynamic_cast<const eCheckbox*>(&w)) {
        g_.put(r, c, std::string(box->isChecked() ? "[x] " : "[ ] ") + w.getText(), width, own);
    } else if (dynamic_cast<const eButton*>(&w)) {
        button(w, r, c, width);
    } else if (auto l = dynamic_cast<const eListBoxBase*>(&w)) {
        list(*l, r, c, width, rows + window.gained, window.title, window.right);
    } else if (dynamic_cast<const eStatusBar*>(&w)) {
        g_.put(r, c, statusText(&w), width, Look::Window);
    } else {
        g_.put(r, c, w.getText(), width, Look::Window);
    }
}

// A path longer than its field shows its end, the cut marked at the start;
// while editing, the part up to the edit cursor shows.
void Layout::textField(const eTextInputField& field, int r, int c, int width) {
    const std::string& text = field.getText();
    const Look look = field.hasFocus() ? Look::Focus : Look::Button;
    const int room = width - 2;
    g_.fill(r, c, width, look);
    if (!field.isEditing()) {
        g_.put(r, c + 1, text, room, look, true, true);
        return;
    }
    const size_t at = std::min<size_t>(field.cursorPosition(), text.size());
    const std::string before = text.substr(0, at), after = text.substr(at);
    const int beforeCells = std::min(cellCount(before), room - 1);
    g_.put(r, c + 1, before, beforeCells, look, true, true);
    const int cursorCol = c + 1 + beforeCells;
    g_.put(r, cursorCol, after.empty() ? std::string(" ") : after, room - beforeCells, look, false, true);
    g_.setLook(r, cursorCol, 1, Look::Cursor);
}

void Layout::button(const eWidget& w, int r, int c, int width) {
    const Look look = w.hasFocus() ? Look::Focus : Look::Button;
    g_.fill(r, c, width, look);
    int textCol = c;
    if (w.hasShortcut()) {
        g_.put(r, c, keyLetter(w.getShortcut()), 1, keyLook(w.getShortcut()));
        ++textCol;
    }
    const std::string text = w.getText();
    const int room = c + width - textCol;
    g_.put(r, textCol + std::max(0, (room - cellCount(text)) / 2), text, room, look);
}

// The entries with the cursor bar, a scroll bar in the last column when they
// do not all fit, and the position ("16/40") at the right end of the window's
// title row, where it covers nothing.
void Layout::list(const eListBoxBase& list, int r, int c, int width, int rows, int titleRow,
                  int windowRight) {
    const auto& entries = list.getEntries();
    const int count = static_cast<int>(entries.size());
    const int current = list.getCurrentIndex();
    const int first = current >= 0 ? current / rows * rows : 0;
    const bool scrolls = count > rows;
    const int textRoom = width - (scrolls ? 3 : 2);
    for (int i = 0; i < rows; ++i) g_.fill(r + i, c, width, Look::Window);
    for (int i = first; i < count && i < first + rows; ++i) {
        const bool at = i == current;
        const Look look = at ? (list.hasFocus() ? Look::Focus : Look::Cursor) : Look::Window;
        if (at) g_.fill(r + i - first, c, width - (scrolls ? 1 : 0), look);
        g_.put(r + i - first, c + 1, entries[i]->getText(), textRoom, look);
    }
    if (!scrolls) return;
    const int thumbRows = std::max(1, rows * rows / count);
    const int thumbTop = std::min(rows - thumbRows, first * rows / count);
    for (int i = 0; i < rows; ++i)
        g_.put(r + i, c + width - 1, i >= thumbTop && i < thumbTop + thumbRows ? "\u2588" : "\u2502", 1,
               Look::Window);
    const std::string pos = " " + std::to_string(current + 1) + "/" + std::to_string(count) + " ";
    g_.put(titleRow, windowRight - 1 - cellCount(pos), pos, cellCount(pos), Look::Title);
}

bool Layout::statusLines(const TtyExtras& extras) {
    const int bar = g_.rows() - 2;
    g_.fill(bar, 0, g_.cols(), Look::Bar);
    std::string line = extras.playing;
    if (extras.progress >= 0) {
        const int cells = progressCells(g_.cols());
        const int filled = static_cast<int>(std::min(1.0, extras.progress) * cells + 0.5);
        line += ' ';
        for (int i = 0; i < cells; ++i) line += i < filled ? "\u2501" : "\u2500";
    }
    const int playingCells = std::min(cellCount(line), g_.cols() - 2);
    g_.put(bar, 1, line, g_.cols() - 2, Look::Bar, false, true);
    bool whole = extras.message.empty();
    if (!extras.message.empty() && playingCells + 6 < g_.cols() - 2) {
        g_.put(bar, 1 + playingCells, "  |  " + extras.message, g_.cols() - 2 - playingCells, Look::Bar,
               false, true);
        whole = !g_.placed().back().cut;
    }
    g_.put(g_.rows() - 1, 0, keyHelpLine(g_.cols() - 1), g_.cols() - 1, Look::Plain);
    return whole;
}

// The last message goes under the keys. Where the two do not fit, room is
// made first of the blank under the heading, then of the box's blank rows
// below and above; only then does the heading itself go, and then the end of
// a message too long for the screen, never a key.
bool Layout::keyList(const std::string& wholeMessage) {
    std::vector<std::string> lines = keyListLines(g_.cols() - 4);
    if (!wholeMessage.empty()) {
        lines.push_back("");
        for (const std::string& l : wrapWords("Last message: " + wholeMessage, g_.cols() - 4))
            lines.push_back(l);
    }
    int padTop = 1, padBottom = 1;
    const auto over = [&] { return static_cast<int>(lines.size()) + padTop + padBottom - g_.rows(); };
    if (over() > 0 && lines.size() > 1 && lines[1].empty()) lines.erase(lines.begin() + 1);
    if (over() > 0) padBottom = 0;
    if (over() > 0) padTop = 0;
    if (over() > 0) lines.erase(lines.begin());
    // Past here, only a message's end can give way.
    const bool whole = over() <= 0 || wholeMessage.empty();
    if (over() > 0) lines.resize(static_cast<size_t>(std::max(0, g_.rows())));
    int width = 0;
    for (const std::string& l : lines) width = std::max(width, cellCount(l));
    width = std::min(g_.cols(), width + 4);
    const int height = static_cast<int>(lines.size()) + padTop + padBottom;
    const int top = std::max(0, (g_.rows() - height) / 2), left = std::max(0, (g_.cols() - width) / 2);
    for (int r = 0; r < height; ++r) g_.fill(top + r, left, width, Look::KeyList);
    // Its blank rows and columns take the line, as a window's do.
    if (windowEdges_ && padTop > 0 && padBottom > 0) g_.frame(top, left, width, height, Look::KeyList);
    for (size_t i = 0; i < lines.size(); ++i)
        g_.put(top + padTop + static_cast<int>(i), left + 2, lines[i], width - 4, Look::KeyList);
    return whole;
}

}  // namespace

std::vector<std::string> tooSmallLines(int cols, int rows) {
    // q is the exit key: it stops a track, or closes the window in front.
    return {"Too small: needs " + std::to_string(kTtyMinCols) + " x " + std::to_string(kTtyMinRows) +
                " (is " + std::to_string(cols) + " x " + std::to_string(rows) + ")",
            "Leave: q until boxsim ends, or Ctrl-C"};
}

bool layOutTtyScreen(TextGrid& grid, const TtyExtras& extras) {
    if (grid.cols() < kTtyMinCols || grid.rows() < kTtyMinRows) {
        std::vector<std::string> lines;
        for (const std::string& text : tooSmallLines(grid.cols(), grid.rows()))
            for (const std::string& line : wrapWords(text, grid.cols())) lines.push_back(line);
        const int top = std::max(0, (grid.rows() - static_cast<int>(lines.size())) / 2);
        for (size_t i = 0; i < lines.size(); ++i)
            grid.put(top + static_cast<int>(i), std::max(0, (grid.cols() - cellCount(lines[i])) / 2),
                     lines[i], grid.cols(), Look::Plain);
        return extras.message.empty();
    }
    Layout layout(grid, extras.windowEdges);
    for (const eWidget* w : topLevelWindows())
        if (w->isVisible()) layout.window(*w);
    grid.beginLayer();
    const bool onStatusLine = layout.statusLines(extras);
    if (!extras.keyList) return onStatusLine;
    grid.beginLayer();
    return layout.keyList(extras.wholeMessage);
}

}  // namespace sim
