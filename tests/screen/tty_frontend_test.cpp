// The terminal front end driven through a pseudo-terminal, as a person
// drives it: what it shows, what a key does, the key list, a resize.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "pty_run.h"
#include "screen_fixture.h"

namespace screen_tests {
namespace {

constexpr double kLimit = 10;

std::vector<std::string> ttyArgv(const BoxRoot& box) {
    // The default on a terminal, named for clarity.
    return testing_support::boxsimArgv(box.root, {"--frontend", "tty"});
}

TEST(TtyFrontEnd, ShowsThePlayerAndTakesKeys) {
    BoxRoot box({"alpha.ogg", "bravo.ogg"}, "0", "0", 5.0);
    PtyRun tty(ttyArgv(box), 100, 30, box.root.path("/tty"));
    ASSERT_TRUE(tty.started());
    EXPECT_TRUE(tty.waitFor("Tonfara", kLimit)) << tty.output();
    EXPECT_TRUE(tty.waitFor("alpha.ogg", kLimit)) << tty.output();
    EXPECT_TRUE(tty.waitFor("bravo.ogg", kLimit)) << tty.output();
    EXPECT_TRUE(tty.waitFor("? keys", kLimit)) << "the help line";

    // g is the green key: the player starts the decoder on the current entry,
    // and the status line shows it running.
    tty.type("g");
    EXPECT_TRUE(tty.waitFor("vorbis alpha.ogg", kLimit)) << tty.output();
    EXPECT_TRUE(tty.waitFor(" / 00:05", kLimit)) << "elapsed and total time: " << tty.output();
    EXPECT_TRUE(tty.waitFor("Title: alpha", kLimit)) << tty.output();
    const std::string trace = testing_support::readFile(box.root.path("/boxsim-trace.jsonl"));
    EXPECT_NE(trace.find("\"ev\":\"spawn\""), std::string::npos) << trace;

    tty.clearOutput();
    tty.type("?");
    EXPECT_TRUE(tty.waitFor("Keys (the box's remote)", kLimit)) << tty.output();
    tty.type("x");  // closes the list
    tty.clearOutput();
    tty.type("z");  // means nothing: reported, not fatal
    EXPECT_TRUE(tty.waitFor("means nothing", kLimit)) << tty.output();

    // Too small a terminal shows what it needs; grown again, the screen is back.
    tty.clearOutput();
    tty.resize(40, 12);
    EXPECT_TRUE(tty.waitFor("needs 80 x 24", kLimit)) << tty.output();
    EXPECT_TRUE(tty.waitFor("or Ctrl-C", kLimit)) << "how to leave: " << tty.output();
    // A resize draws the screen anew, in the new size.
    tty.clearOutput();
    tty.resize(120, 40);
    EXPECT_TRUE(tty.waitFor("Tonfara", kLimit)) << tty.output();
    EXPECT_TRUE(tty.waitFor("bravo.ogg", kLimit)) << tty.output();

    // Escape stops the track, a second one closes the player.
    tty.type("\x1b");
    EXPECT_TRUE(tty.waitFor("nothing playing", kLimit)) << tty.output();
    tty.type("q");
    ASSERT_TRUE(tty.waitExit(kLimit));
    EXPECT_EQ(tty.exitStatus(), 0);
    EXPECT_NE(testing_support::readFile(box.root.path("/tty.err")).find("boxsim: the plug-in returned 0"),
              std::string::npos)
        << "why it ended";
}

TEST(TtyFrontEnd, TypedTextGoesIntoTheFieldBeingEdited) {
    BoxRoot box({"alpha.ogg"});
    PtyRun tty(ttyArgv(box), 100, 30, box.root.path("/tty"));
    ASSERT_TRUE(tty.waitFor("Tonfara", kLimit));
    // Setup, then Enter starts editing the path field; q and 7 are text there.
    tty.type("\x1bOC\x1bOC\x1bOC\r");  // keypad mode: arrows are ESC O C
    ASSERT_TRUE(tty.waitFor("use small window", kLimit)) << tty.output();
    tty.type("\r");
    ASSERT_TRUE(tty.waitFor("Entering Path", kLimit)) << tty.output();  // the edit help on the status bar
    tty.clearOutput();
    tty.type("q7");  // one frame: the terminal gets only what changed, the two characters
    EXPECT_TRUE(tty.waitFor("q7", kLimit)) << tty.output();
    tty.clearOutput();
    tty.type("\r\x1b");  // ends editing, then exit closes the dialog: the player is back
    EXPECT_TRUE(tty.waitFor("Playlist", kLimit)) << tty.output();
}

// Every key that means nothing is answered in the same words as a letter
// that means nothing, and none of them closes the player: an escape sequence
// that the terminal's entry does not name, or Alt with a key (Escape and any
// byte at once: DEL, a control character, a second Escape, a character that
// is not ASCII), is no Escape. One boxsim a key, all at once: the terminal is
// sent only what changed, and the first message shows whole.
TEST(TtyFrontEnd, EveryKeyThatMeansNothingIsAnsweredAlike) {
    const struct {
        const char* typed;  // as xterm sends it in keypad mode, or the terminal named
        const char* name;
        std::vector<std::string> env = {};
        const char* shown = nullptr;  // what shows of its answer, when not the whole
    } keys[] = {
        {"x", "x"},
        {"\x1bOF", "End"},
        {"\x1bOH", "Home"},
        {"\x1b[5~", "PgUp"},
        {"\x1b[6~", "PgDn"},
        {"\x1b[2~", "Insert"},
        {"\x1b[3~", "Delete"},
        {"\x1b[15~", "F5"},
        {"\x1b[24~", "F12"},
        {"\x1b[1;5C", "Ctrl-Right"},
        {"\x1b[Z", "Shift-Tab"},
        {"\t", "Tab"},
        {"\x01", "Ctrl-A"},
        {"\x1a", "Ctrl-Z"},
        {"\x1bx", "Alt-x"},
        {"\x1bOu", "keypad 5"},
        {"\x1b[99~", "ESC [99~"},
        {"\x1bOz", "ESC Oz"},
        {"\x1b\x7f", "Alt-Backspace"},
        {"\x1b\r", "Alt-Enter"},
        {"\x1b\x01", "Ctrl-Alt-A"},
        {"\x1b\x1b", "Alt-Escape"},
        {"\x1b\x1bOA", "Alt-Up"},
        {"\x1b\x1b[A", "Alt-Up", {"TERM=linux"}},  // the Linux console's, and rxvt's
        {"\x1b\xc3\xa9", "Alt-\u00e9", {"LC_ALL=C.UTF-8"}},
        // The Escape that ends a sequence begins the next key: its answer
        // follows the sequence's, and only what differs is sent.
        {"\x1b[1\x1bx", "Alt-x", {}, "Alt-x"},
    };
    BoxRoot box({});
    std::vector<std::unique_ptr<PtyRun>> ttys;
    for (size_t i = 0; i < std::size(keys); ++i)
        ttys.push_back(
            std::make_unique<PtyRun>(testing_support::boxsimArgv(box.root, {"--frontend", "tty"}, false), 80,
                                     24, box.root.path("/tty-" + std::to_string(i)), keys[i].env));
    for (size_t i = 0; i < ttys.size(); ++i) {
        SCOPED_TRACE(keys[i].name);
        PtyRun& tty = *ttys[i];
        ASSERT_TRUE(tty.waitFor("nothing playing", kLimit)) << tty.output();
        tty.type(keys[i].typed);
        const std::string answer =
            "key \"" + std::string(keys[i].name) + "\" means nothing here (? lists the keys)";
        EXPECT_TRUE(tty.waitFor(keys[i].shown ? keys[i].shown : answer, kLimit)) << tty.output();
        tty.type("q");
        ASSERT_TRUE(tty.waitExit(kLimit));
        EXPECT_EQ(tty.exitStatus(), 0) << "the player was there to close";
    }
}

// A decoder's line that the status line cut at the screen's width was never
// shown whole: it is written when boxsim ends, before why it ended.
TEST(TtyFrontEnd, ALineCutAtTheScreensWidthIsWrittenWhenBoxsimEnds) {
    const std::string line = "vorbis: no sound device opened; playing silently in real time";
    BoxRoot box({"alpha.ogg"});
    ASSERT_EQ(::unlink(box.root.path("/bin/vorbis").c_str()), 0);  // the link to the real decoder
    box.root.write("/bin/vorbis", "#!/bin/sh\necho '" + line + "' >&2\nsleep 30\n", 0755);
    PtyRun tty(ttyArgv(box), 80, 24, box.root.path("/tty"));
    ASSERT_TRUE(tty.waitFor("alpha.ogg", kLimit)) << tty.output();
    tty.type("g");
    ASSERT_TRUE(tty.waitFor("|  vorbis: no", kLimit)) << tty.output();
    EXPECT_EQ(tty.output().find(line), std::string::npos) << "shown whole at 80 columns";
    tty.clearOutput();
    tty.type("q");
    ASSERT_TRUE(tty.waitFor("nothing playing", kLimit)) << tty.output();
    tty.type("q");
    ASSERT_TRUE(tty.waitExit(kLimit));
    EXPECT_EQ(testing_support::readFile(box.root.path("/tty.err")),
              line + "\nboxsim: the plug-in returned 0\n");
}

// A terminal that cannot place the cursor is refused as one that TERM does
// not name: status 2 before anything is drawn, the reason in one line and
// what to do.
TEST(TtyFrontEnd, ATerminalThatCannotPlaceTheCursorIsRefusedAsAnUnsetTermIs) {
    const struct {
        const char* term;
        const char* reason;
    } cases[] = {
        {"TERM=dumb", "the terminal cannot place the cursor (TERM=dumb)"},
        {"TERM=", "cannot use the terminal (is TERM set?)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        BoxRoot box({"alpha.ogg"});
        PtyRun tty(ttyArgv(box), 80, 24, box.root.path("/tty"), {c.term});
        ASSERT_TRUE(tty.waitExit(kLimit)) << tty.output();
        EXPECT_EQ(tty.exitStatus(), 2);
        EXPECT_EQ(shownText(tty.output()), "") << "drawn: " << tty.output();
        EXPECT_EQ(testing_support::readFile(box.root.path("/tty.err")),
                  "boxsim: " + std::string(c.reason) + "\n  try --frontend sdl, or headless with --keys\n");
    }
}

// Leaving, boxsim undoes every mode it set (as the terminal's terminfo entry
// writes them), and its closing line stands alone on a clean line: on the
// normal screen, or, on a terminal without an alternate screen, at the top of
// its screen cleared, so that nothing of the player is left under it.
TEST(TtyFrontEnd, LeavingUndoesEveryModeAndTheClosingLineStandsAlone) {
    for (const std::string term : {"xterm", "vt100"}) {
        SCOPED_TRACE(term);
        BoxRoot box({"alpha.ogg"});
        PtyRun tty(ttyArgv(box), 80, 24, box.root.path("/tty"), {"TERM=" + term}, true);
        ASSERT_TRUE(tty.waitFor("alpha.ogg", kLimit)) << tty.output();
        tty.type("q");
        ASSERT_TRUE(tty.waitExit(kLimit));
        EXPECT_EQ(tty.exitStatus(), 0);
        const std::string& out = tty.output();
        EXPECT_EQ(modesLeftSet(out, term), std::vector<std::string>{});
        const bool alternate = !terminfoString(term, "smcup").empty();
        EXPECT_EQ(alternate, term == "xterm");
        const std::string left = terminfoString(term, alternate ? "rmcup" : "clear");
        const size_t at = out.rfind(left);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(shownText(out.substr(at + left.size())), "boxsim: the plug-in returned 0\n");
    }
}

// The SGR codes in `output` that set a colour (30-49, 90-107: 38 and 48 too).
std::vector<int> colourCodes(const std::string& output) {
    std::vector<int> out;
    for (size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 2)) {
        const size_t end = output.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || output[end] != 'm') continue;
        std::istringstream params(output.substr(at + 2, end - at - 2));
        for (std::string p; std::getline(params, p, ';');)
            if (!p.empty() &&
                ((std::stoi(p) >= 30 && std::stoi(p) <= 49) || (std::stoi(p) >= 90 && std::stoi(p) <= 107)))
                out.push_back(std::stoi(p));
    }
    return out;
}

// A terminal without colour, or NO_COLOR, gets no colour code at all, and a
// line round each window in its stead; a locale whose character set is not
// UTF-8 gets ASCII only, the symbols by their stand-ins. (The last: a UTF-8
// colour terminal, where both show.)
TEST(TtyFrontEnd, HeedsTheTerminalsColoursAndTheLocalesCharacterSet) {
    const struct {
        std::vector<std::string> env;
        bool colour, ascii;
    } cases[] = {
        {{"TERM=vt100", "LC_ALL=C.UTF-8"}, false, false},
        {{"NO_COLOR=1", "LC_ALL=C.UTF-8"}, false, false},
        {{"NO_COLOR=1", "LC_ALL=C"}, false, true},
        {{"LC_ALL=C", "LANG=C"}, true, true},
        {{"LC_ALL=POSIX"}, true, true},
        {{"LC_ALL=C.UTF-8"}, true, false},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& e : c.env) name += e + ' ';
        BoxRoot box({"alpha.ogg"}, "0", "0", 5.0);
        PtyRun tty(ttyArgv(box), 80, 24, box.root.path("/tty"), c.env);
        ASSERT_TRUE(tty.waitFor("Tonfara", kLimit)) << name << tty.output();
        tty.type("g");
        EXPECT_TRUE(tty.waitFor(c.ascii ? "> vorbis alpha.ogg" : "\u25B6 vorbis alpha.ogg", kLimit))
            << name << tty.output();
        EXPECT_TRUE(tty.waitFor(c.ascii ? "/ 00:05 -" : "/ 00:05 \u2500", kLimit))
            << name << ": the progress bar";
        std::string output = tty.output();
        tty.clearOutput();
        tty.type("q");  // stops the track; a second closes the player
        EXPECT_TRUE(tty.waitFor("nothing playing", kLimit)) << name;
        tty.type("q");
        ASSERT_TRUE(tty.waitExit(kLimit)) << name;
        output += tty.output();
        const std::vector<int> codes = colourCodes(output);
        EXPECT_EQ(!codes.empty(), c.colour) << name << ": " << (codes.empty() ? 0 : codes.front());
        const bool allAscii = std::all_of(output.begin(), output.end(),
                                          [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        EXPECT_EQ(allAscii, c.ascii) << name;
        const char* corner = c.ascii ? "+-" : "\u250C\u2500";
        EXPECT_EQ(output.find(corner) != std::string::npos, !c.colour) << name << ": the window's edge";
    }
}

}  // namespace
}  // namespace screen_tests
