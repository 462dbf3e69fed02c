// The terminal screen as its own screen model lays it out, at 80 x 24, 100 x 30
// and 40 x 12, with the real plug-in's windows: every text shows whole, none
// lies over another, and what the windows hold is there.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "elistbox.h"
#include "emessagebox.h"
#include "ewidget.h"
#include "hosttest.h"
#include "plugin.h"
#include "screen/hoststatus.h"
#include "screen/keytable.h"
#include "screen/textfit.h"
#include "screen/textgrid.h"
#include "screen/ttylayout.h"
#include "screen_fixture.h"
#include "script/keyscript.h"
#include "toolkit/registry.h"

namespace screen_tests {
namespace {

struct Size {
    int cols, rows;
};
constexpr Size kShowing[] = {{80, 24}, {100, 30}};

const sim::TtyExtras kPlaying{"\u25B6 vorbis track.ogg  00:01 / 00:05", 0.2, "a message from the host", false,
                              "a message from the host"};

std::string where(const std::string& scene, Size s) {
    return scene + " at " + std::to_string(s.cols) + "x" + std::to_string(s.rows);
}

// Shown whole, or (a path) cut where it is meant to be.
bool contains(const std::vector<sim::PlacedText>& placed, const std::string& text) {
    for (const sim::PlacedText& p : placed)
        if (p.text.find(text) != std::string::npos && (!p.cut || p.mayCut)) return true;
    return false;
}

// The widgets' own texts that a scene must show, read from the windows.
std::vector<std::string> shownTexts() {
    std::vector<std::string> out;
    for (const eWidget* w : sim::topLevelWindows()) {
        if (!w->isVisible()) continue;
        if (!w->getText().empty()) out.push_back(w->getText());
        for (const eWidget* c : w->getChildren())
            if (c->isVisible() && !c->getText().empty()) out.push_back(c->getText());
    }
    return out;
}

// The boxes drawn whole on `grid`: a top-left corner with a line from it to
// the right and down to the other three.
int wholeFrames(const sim::TextGrid& grid) {
    const auto at = [&](int r, int c, const char* ch) { return grid.at(r, c).ch == ch; };
    int whole = 0;
    for (int top = 0; top < grid.rows(); ++top)
        for (int left = 0; left < grid.cols(); ++left) {
            if (!at(top, left, "\u250C")) continue;
            int right = left + 1, bottom = top + 1;
            while (right < grid.cols() && !at(top, right, "\u2510")) ++right;
            while (bottom < grid.rows() && at(bottom, left, "\u2502")) ++bottom;
            if (right == grid.cols() || bottom == grid.rows() || !at(bottom, left, "\u2514") ||
                !at(bottom, right, "\u2518"))
                continue;
            bool lines = true;
            for (int c = left + 1; c < right; ++c) lines = lines && at(bottom, c, "\u2500");
            for (int r = top + 1; r < bottom; ++r) lines = lines && at(r, right, "\u2502");
            whole += lines;
        }
    return whole;
}

void checkScene(const std::string& scene, const std::vector<std::string>& alsoShown = {}) {
    for (Size s : kShowing)
        for (const bool edges : {false, true}) {
            const std::string at = where(scene, s) + (edges ? " with the windows' edges" : "");
            sim::TtyExtras extras = kPlaying;
            extras.windowEdges = edges;
            sim::TextGrid grid(s.cols, s.rows);
            sim::layOutTtyScreen(grid, extras);
            const auto& placed = grid.placed();
            for (const sim::PlacedText& p : placed) {
                EXPECT_TRUE(!p.cut || p.mayCut) << at << ": cut \"" << p.text << "\"";
                EXPECT_TRUE(p.row >= 0 && p.row < s.rows && p.col >= 0 && p.col + p.width <= s.cols)
                    << at << ": off the screen \"" << p.text << "\"";
            }
            for (size_t i = 0; i < placed.size(); ++i)
                for (size_t j = i + 1; j < placed.size(); ++j) {
                    const sim::PlacedText &a = placed[i], &b = placed[j];
                    const bool overlap = a.layer == b.layer && a.row == b.row && a.width > 0 && b.width > 0 &&
                                         a.col < b.col + b.width && b.col < a.col + a.width;
                    EXPECT_FALSE(overlap)
                        << at << ": \"" << a.text << "\" and \"" << b.text << "\" share a cell";
                }
            std::vector<std::string> want = shownTexts();
            want.insert(want.end(), alsoShown.begin(), alsoShown.end());
            for (const std::string& text : want)
                EXPECT_TRUE(contains(placed, text)) << at << ": \"" << text << "\" is not shown whole";
            EXPECT_NE(grid.rowText(s.rows - 1).find("? keys"), std::string::npos) << at;
            EXPECT_NE(grid.rowText(s.rows - 2).find("00:01 / 00:05"), std::string::npos) << at;
            // Without colour, each window's edge is a line round it, whole.
            int windows = 0;
            for (const eWidget* w : sim::topLevelWindows()) windows += w->isVisible();
            EXPECT_EQ(wholeFrames(grid), edges ? windows : 0) << at;
            // Without UTF-8: ASCII in every cell, the symbols by their stand-ins.
            sim::TextGrid ascii(s.cols, s.rows, true);
            sim::layOutTtyScreen(ascii, extras);
            for (int r = 0; r < s.rows; ++r)
                for (int c = 0; c < s.cols; ++c)
                    EXPECT_TRUE(ascii.at(r, c).ch.size() == 1 &&
                                static_cast<unsigned char>(ascii.at(r, c).ch[0]) < 0x80)
                        << at << ": row " << r << " " << ascii.rowText(r);
            EXPECT_NE(ascii.rowText(s.rows - 2).find("> vorbis track.ogg  00:01 / 00:05 ="),
                      std::string::npos)
                << at << ": " << ascii.rowText(s.rows - 2);
        }
    // Too small to show it honestly: centred lines that name the size needed
    // and how to leave, and nothing else.
    for (Size s : {Size{40, 12}, Size{79, 24}, Size{100, 23}}) {
        sim::TextGrid small(s.cols, s.rows);
        sim::layOutTtyScreen(small, kPlaying);
        std::string shown;
        for (int r = 0; r < small.rows(); ++r) {
            const std::string line = small.rowText(r);
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            const size_t left = line.find_first_not_of(' '), right = s.cols - line.find_last_not_of(' ') - 1;
            EXPECT_LE(left > right ? left - right : right - left, 1u) << where(scene, s) << ": " << line;
            shown += line.substr(left, line.size() - left - right) + ' ';
        }
        EXPECT_EQ(shown, "Too small: needs 80 x 24 (is " + std::to_string(s.cols) + " x " +
                             std::to_string(s.rows) + ") Leave: q until boxsim ends, or Ctrl-C ")
            << where(scene, s);
    }
}

// The open message box's text, each line as laid out: none holds one lone word
// (the About text's own line breaks would leave "directory," and "playlist." so).
void checkMessageLines(const std::string& scene) {
    const eMessageBox* box = nullptr;
    for (const eWidget* w : sim::topLevelWindows())
        if (w->isVisible()) box = dynamic_cast<const eMessageBox*>(w);
    ASSERT_TRUE(box) << scene;
    std::string flat = box->getMessage();
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    for (Size s : kShowing) {
        sim::TextGrid grid(s.cols, s.rows);
        sim::layOutTtyScreen(grid, kPlaying);
        int lines = 0;
        for (const sim::PlacedText& p : grid.placed()) {
            if (p.text.empty() || flat.find(p.text) == std::string::npos) continue;
            ++lines;
            EXPECT_NE(p.text.find(' '), std::string::npos)
                << where(scene, s) << ": \"" << p.text << "\" alone";
        }
        EXPECT_GE(lines, 2) << where(scene, s);
    }
}

// The row a text was put in (the first whose text begins so), or -1.
int rowOf(const sim::TextGrid& grid, const std::string& start) {
    for (const sim::PlacedText& p : grid.placed())
        if (p.text.rfind(start, 0) == 0) return p.row;
    return -1;
}

// The player with a long list, playing its first track: the information
// labels stand on the rows of the list's entries, as in the box; a blank row
// parts the title from the list; a larger terminal gives the list its rows
// (no more than a row above and below the window stays empty) and the bar
// its columns.
void checkPlayerRows(const std::string& scene) {
    std::vector<std::string> entries;
    for (const eWidget* c : sim::activeWindow()->getChildren())
        if (auto list = dynamic_cast<const eListBoxBase*>(c))
            for (const eListBoxEntry* e : list->getEntries()) entries.push_back(e->getText());
    ASSERT_EQ(entries.size(), 30u) << scene;
    int shownBefore = 0, barBefore = 0;
    for (Size s : kShowing) {
        sim::TextGrid grid(s.cols, s.rows);
        sim::layOutTtyScreen(grid, kPlaying);
        const int first = rowOf(grid, entries[0]);
        EXPECT_EQ(rowOf(grid, "Title: "), first) << where(scene, s);
        EXPECT_EQ(rowOf(grid, "Artist: "), rowOf(grid, entries[1])) << where(scene, s);
        EXPECT_EQ(rowOf(grid, "Album: "), rowOf(grid, entries[2])) << where(scene, s);
        EXPECT_EQ(rowOf(grid, " Tonfara") + 2, first) << where(scene, s);
        int shown = 0;
        for (const std::string& e : entries) shown += rowOf(grid, e) >= 0;
        int empty = 0;
        for (int r = 0; r < s.rows - 2; ++r) {
            bool plain = true;
            for (int c = 0; c < s.cols; ++c) plain = plain && grid.at(r, c).look == sim::Look::Plain;
            empty += plain;
        }
        EXPECT_LE(empty, 2) << where(scene, s);
        const std::string bar = grid.rowText(s.rows - 2);
        int barCells = 0;
        for (size_t at = bar.find("\u2500"); at != std::string::npos; at = bar.find("\u2500", at + 1))
            ++barCells;
        for (size_t at = bar.find("\u2501"); at != std::string::npos; at = bar.find("\u2501", at + 1))
            ++barCells;
        EXPECT_GT(shown, shownBefore) << where(scene, s) << ": the list's entries";
        EXPECT_GT(barCells, barBefore) << where(scene, s) << ": the progress bar";
        shownBefore = shown;
        barBefore = barCells;
    }
}

class TtyLayout : public testing_support::HostTest {
protected:
    // Runs the plug-in on `box` with `steps`, each a key step's text or a check.
    void run(const std::vector<std::function<void(sim::KeyScript&)>>& steps) {
        sim::KeyScript script;
        for (const auto& step : steps) step(script);
        script.finishInput();
        script.onExhausted = [] {
            ADD_FAILURE() << "the steps ran out before the plug-in returned";
            sim::EventLoop::instance().setIdleHandler([] {
                if (eWidget* w = sim::activeWindow()) w->close(-1);
                return true;
            });
        };
        script.install();
        EXPECT_EQ(plugin_exec(nullptr), 0);
        sim::EventLoop::instance().setIdleHandler(nullptr);
    }
    static std::function<void(sim::KeyScript&)> keys(const std::string& steps) {
        return [steps](sim::KeyScript& s) { s.addSteps(steps); };
    }
    static std::function<void(sim::KeyScript&)> check(const std::string& scene,
                                                      std::vector<std::string> alsoShown = {}) {
        return [scene, alsoShown](sim::KeyScript& s) {
            s.add([scene, alsoShown] { checkScene(scene, alsoShown); });
        };
    }
};

TEST_F(TtyLayout, PlayerSetupAndAboutShowWholeAtEachSize) {
    ::setenv("VORBIS_NO_AUDIO", "1", 1);
    std::vector<std::string> tracks;
    for (int i = 1; i <= 30; ++i)
        tracks.push_back("Track number " + std::to_string(i) + ".ogg");  // more than fit
    BoxRoot box(tracks, "0", "0", 5.0);
    run({check("the empty player", {" 1/30 "}), keys("green"), check("the player while a track plays"),
         [](sim::KeyScript& s) { s.add([] { checkPlayerRows("the player while a track plays"); }); },
         keys("exit,wait:exit,right,right,right,ok"), check("the setup dialog"),
         keys("down,down,down,down,ok"), check("the About box"),
         [](sim::KeyScript& s) { s.add([] { checkMessageLines("the About box"); }); },
         keys("ok,exit,exit,exit,exit")});
    ::unsetenv("VORBIS_NO_AUDIO");
}

// The cells a UTF-8 terminal gives `ch` (one cell of the grid): wcwidth of
// each character, one for a byte that is not UTF-8 (the front end sends "?").
int terminalCells(const std::string& ch) {
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    const locale_t before = ::uselocale(utf8);
    int cells = 0;
    std::mbstate_t state{};
    for (size_t i = 0; i < ch.size();) {
        wchar_t wc;
        const size_t n = std::mbrtowc(&wc, ch.data() + i, ch.size() - i, &state);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) {
            state = std::mbstate_t{};
            ++cells;
            ++i;
            continue;
        }
        cells += std::max(0, ::wcwidth(wc));
        i += n;
    }
    ::uselocale(before);
    return cells;
}

// Every row as the terminal lays it out: each cell written where the grid
// has it, the row exactly as wide as the screen.
void expectTerminalColumns(const sim::TextGrid& grid, const std::string& scene) {
    for (int r = 0; r < grid.rows(); ++r) {
        int column = 0;
        for (int c = 0; c < grid.cols(); ++c) {
            const std::string& ch = grid.at(r, c).ch;
            if (ch.empty()) continue;  // the second half of the wide character before
            if (column != c) break;
            const int cells = terminalCells(ch);
            const bool halfAfter = c + 1 < grid.cols() && grid.at(r, c + 1).ch.empty();
            EXPECT_TRUE(cells == (halfAfter ? 2 : 1))
                << scene << ": row " << r << " cell " << c << " \"" << ch << "\" takes " << cells;
            column += cells;
        }
        EXPECT_EQ(column, grid.cols()) << scene << ": row " << r << " " << grid.rowText(r);
    }
}

// The first `n` characters of `s` (its bytes up to the n+1st that starts one).
std::string firstCharacters(const std::string& s, int n) {
    size_t end = 0;
    for (int seen = 0; end < s.size(); ++end)
        if ((static_cast<unsigned char>(s[end]) & 0xC0) != 0x80 && seen++ == n) break;
    return s.substr(0, end);
}

// Names whose characters are not one cell each, at 80 x 24: each row holds
// its cells where the terminal puts them (so the labels beside a wide name
// stand in their column), and each name starts its row of the list, after
// a track played and after Setup opened and closed.
TEST_F(TtyLayout, WideAndCombiningCharactersTakeTheCellsTheTerminalGivesThem) {
    ::setenv("VORBIS_NO_AUDIO", "1", 1);
    std::vector<std::string> names = {
        "日本語の曲 — naïve café.ogg",                    // wide, and precomposed marks
        "nai\u0308ve cafe\u0301 (decomposed).ogg",        // combining marks
        "한국어 노래 ＦＵＬＬ.ogg",                       // Hangul, fullwidth Latin
        "長い長い長い長い長い長い長い長い長い長い.ogg",   // cut in the list
        "x長い長い長い長い長い長い長い長い長い長い.ogg",  // cut at the other half
        "Broken \xff\xfe name.ogg",                       // not UTF-8
        "\u0301mark first.ogg",                           // a mark with nothing before it
    };
    const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    const locale_t before = ::uselocale(utf8);
    const bool emojiWide = ::wcwidth(0x1F3B5) == 2;
    ::uselocale(before);
    ::freelocale(utf8);
    if (emojiWide) names.push_back("\U0001F3B5 Tune.ogg");
    BoxRoot box(names, "0", "0", 5.0);
    const auto check = [names](const std::string& scene, bool listShows = true) {
        return [names, scene, listShows](sim::KeyScript& s) {
            s.add([names, scene, listShows] {
                sim::TextGrid grid(80, 24);
                sim::layOutTtyScreen(grid, kPlaying);
                expectTerminalColumns(grid, scene);
                for (const std::string& name : listShows ? names : std::vector<std::string>{}) {
                    const int row = rowOf(grid, name);
                    ASSERT_GE(row, 0) << scene << ": " << name;
                    const std::string first = firstCharacters(name, 3);
                    EXPECT_NE(grid.rowText(row).find(first), std::string::npos)
                        << scene << ": " << name << " in " << grid.rowText(row);
                }
            });
        };
    };
    run({keys("green"), check("the first playing"), keys("exit,wait:exit,right,right,right,ok"),
         check("the setup dialog", false), keys("exit"), check("after the setup dialog"), keys("exit")});
    ::unsetenv("VORBIS_NO_AUDIO");
}

TEST_F(TtyLayout, TheListsPositionHasItsOwnPlace) {
    std::vector<std::string> tracks;
    for (int i = 1; i <= 30; ++i) tracks.push_back("Track number " + std::to_string(i) + ".ogg");
    BoxRoot box(tracks, "0", "0", 0.2);
    // Up from the first entry wraps to the last: the list scrolls to its end.
    run({keys("left,left,up"), check("the list scrolled to its end", {" 30/30 "}), keys("exit,exit")});
}

TEST_F(TtyLayout, TheSmallLayoutShowsWhole) {
    BoxRoot box({"a.ogg", "b.ogg"}, "1");
    run({check("the small player"), keys("exit")});
}

// The demo's non-Ogg file played from a clone deep in /tmp: the status line
// holds the reason and the file whole at 80 columns, and the key list holds the
// message as it was written.
TEST(TtyLayoutModel, ADecodersErrorFitsTheStatusLineAndShowsWholeUnderTheKeys) {
    const std::string whole =
        "vorbis: /tmp/rodere-abc/checkouts/player/build/root/music/Broken Download.ogg: not an Ogg Vorbis "
        "stream";
    const sim::TtyExtras error{"nothing playing", -1, sim::briefMessage(whole), false, whole};
    for (Size s : kShowing) {
        sim::TextGrid grid(s.cols, s.rows);
        EXPECT_TRUE(sim::layOutTtyScreen(grid, error)) << where("the status line", s);
        EXPECT_NE(grid.rowText(s.rows - 2).find("not an Ogg Vorbis stream: Broken Download.ogg (vorbis)"),
                  std::string::npos)
            << grid.rowText(s.rows - 2);
        sim::TtyExtras withKeys = error;
        withKeys.keyList = true;
        sim::TextGrid keys(s.cols, s.rows);
        EXPECT_TRUE(sim::layOutTtyScreen(keys, withKeys)) << where("the key list", s);
        std::string shown;
        for (int r = 0; r < s.rows; ++r) {
            std::string row = keys.rowText(r);
            row.erase(row.find_last_not_of(' ') + 1);
            shown +=
                row.substr(row.find_first_not_of(' ') == std::string::npos ? row.size()
                                                                           : row.find_first_not_of(' ')) +
                ' ';
        }
        EXPECT_NE(shown.find(whole), std::string::npos) << where("the key list", s) << ": " << shown;
        EXPECT_NE(shown.find("Ctrl-C"), std::string::npos) << where("the key list", s);
    }
}

// The key list keeps every line, its heading too, with a last message of one,
// two or three lines under it: the blank rows give way first. Without colour
// a line goes round it in its blank rows and columns, and takes no line of it.
TEST(TtyLayoutModel, TheKeyListKeepsItsHeadingWithTheLastMessage) {
    const std::string words = "a decoder message that goes on and on ";
    const struct {
        std::string message;
        size_t lines;  // at either size
    } cases[] = {{"", 0},
                 {"key \"x\" means nothing here (? lists the keys)", 1},
                 {words + words + words, 2},
                 {words + words + words + words + words, 3}};
    for (Size s : kShowing)
        for (const auto& c : cases)
            for (const bool edges : {false, true}) {
                const std::string name = where(std::to_string(c.lines) + " lines of message", s);
                sim::TextGrid grid(s.cols, s.rows);
                sim::layOutTtyScreen(
                    grid, sim::TtyExtras{"nothing playing", -1, c.message, true, c.message, edges});
                for (const std::string& line : sim::keyListLines(s.cols - 4))
                    EXPECT_TRUE(line.empty() || contains(grid.placed(), line))
                        << name << ": \"" << line << "\"";
                if (!edges || c.message.empty()) {
                    EXPECT_EQ(wholeFrames(grid), edges ? 1 : 0) << name;
                }
                if (c.message.empty()) continue;
                const std::vector<std::string> last =
                    sim::wrapWords("Last message: " + c.message, s.cols - 4);
                EXPECT_EQ(last.size(), c.lines) << name;
                for (const std::string& line : last)
                    EXPECT_TRUE(contains(grid.placed(), line)) << name << line;
            }
}

// A message too long for any screen gives up its end, and the heading, but
// no key.
TEST(TtyLayoutModel, AMessageTooLongForTheScreenLeavesTheKeysWhole) {
    std::string message;
    for (int i = 0; i < 40; ++i) message += "a decoder message that goes on ";
    for (Size s : kShowing) {
        sim::TextGrid grid(s.cols, s.rows);
        EXPECT_FALSE(
            sim::layOutTtyScreen(grid, sim::TtyExtras{"nothing playing", -1, message, true, message}))
            << where("a message's end given up", s);
        const std::vector<std::string> keys = sim::keyListLines(s.cols - 4);
        for (size_t i = 1; i < keys.size(); ++i)
            EXPECT_TRUE(keys[i].empty() || contains(grid.placed(), keys[i])) << where(keys[i], s);
        EXPECT_TRUE(contains(grid.placed(), sim::wrapWords("Last message: " + message, s.cols - 4).front()))
            << where("the message's start", s);
        for (const sim::PlacedText& p : grid.placed()) EXPECT_LT(p.row, s.rows) << where(p.text, s);
    }
}

// A wide character is whole or gone: what is written over either of its
// cells blanks the other.
TEST(TtyLayoutModel, WritingOverHalfAWideCharacterBlanksItsOtherHalf) {
    sim::TextGrid grid(8, 1);
    grid.put(0, 0, "日本語の", 8, sim::Look::Plain);
    grid.put(0, 1, "x", 1, sim::Look::Plain);
    grid.fill(0, 2, 1, sim::Look::Plain);
    grid.put(0, 5, "y", 1, sim::Look::Plain);
    EXPECT_EQ(grid.rowText(0), " x   yの");
    expectTerminalColumns(grid, "written over");
    grid.put(0, 7, "曲", 2, sim::Look::Plain);  // half of it would be off the grid
    EXPECT_TRUE(grid.placed().back().cut);
    EXPECT_EQ(grid.rowText(0), " x   yの");
    expectTerminalColumns(grid, "at the edge");
}

// Whether the status line held the message uncut, which the front end needs
// to know: a message it cut is written whole when boxsim ends.
TEST(TtyLayoutModel, SaysWhetherTheStatusLineHeldTheMessageWhole) {
    const std::string sound = "vorbis: no sound device opened; playing silently in real time";
    const struct {
        std::string message;
        Size size;
        bool whole;
    } cases[] = {
        {sound, {80, 24}, false},       {sound, {100, 30}, false}, {sound, {160, 40}, true},
        {"vorbis: ok", {80, 24}, true}, {"", {80, 24}, true},      {sound, {40, 12}, false},
    };
    for (const auto& c : cases) {
        sim::TextGrid grid(c.size.cols, c.size.rows);
        sim::TtyExtras extras = kPlaying;
        extras.message = extras.wholeMessage = c.message;
        EXPECT_EQ(sim::layOutTtyScreen(grid, extras), c.whole) << where("\"" + c.message + "\"", c.size);
    }
}

TEST(TtyLayoutModel, ALongPathShowsItsEndAndMarksTheCutAtItsStart) {
    sim::TextGrid grid(30, 1);
    grid.put(0, 0, "/media/usb/Music/Albums/Late", 20, sim::Look::Button, true, true);
    EXPECT_EQ(grid.rowText(0).substr(0, grid.rowText(0).find("  ")), "\u2026b/Music/Albums/Late");
    EXPECT_TRUE(grid.placed().back().cut);
}

}  // namespace
}  // namespace screen_tests
