// The terminal front end: the screen as text with ncurses. The screen is laid
// out on a TextGrid (ttylayout.h) and copied to the terminal, in colour where
// the terminal has it and NO_COLOR is not set, else in reverse video, bold and
// underline with no colour code at all; in ASCII where the locale's character
// set is not UTF-8. It is drawn again only when something it shows changed, or the
// terminal was resized.
#include <curses.h>
#include <langinfo.h>
#include <term.h>  // tputs
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>

#include "loop/fdwatch.h"
#include "loop/timerevent.h"
#include "screen/drawnfrontend.h"
#include "screen/textgrid.h"
#include "screen/ttykeys.h"
#include "screen/ttylayout.h"
#include "script/keyscript.h"

namespace sim {
namespace {

constexpr auto kTick = std::chrono::milliseconds(100);

std::wstring widen(const std::string& s) {
    std::wstring out;
    std::mbstate_t st{};
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        wchar_t wc;
        const size_t n = std::mbrtowc(&wc, p, static_cast<size_t>(end - p), &st);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            out += L'?';
            st = std::mbstate_t{};
            ++p;
            continue;
        }
        out += n == 0 ? L'\0' : wc;
        p += n == 0 ? 1 : n;
    }
    return out;
}

// Whether the person's locale says UTF-8: its character set, or, for a locale
// that is not installed here, its name. Under UTF-8 the character type becomes
// one that ncurses writes wide characters in.
bool utf8Locale() {
    if (std::setlocale(LC_CTYPE, "")) {
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) return false;
    } else {
        const char* name = nullptr;
        for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"})
            if (const char* v = std::getenv(var); v && *v && !name) name = v;
        if (!name || (!strcasestr(name, "utf-8") && !strcasestr(name, "utf8"))) return false;
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return true;
}

// A string capability of the terminal's terminfo entry, or null when it has none.
const char* terminfoString(const char* name) {
    const char* s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<const char*>(-1) || !*s ? nullptr : s;
}

// Gives a key read too soon back, for the next get_wch.
void putBack(wint_t ch, bool isKeyCode) {
    if (isKeyCode)
        ungetch(static_cast<int>(ch));
    else
        unget_wch(static_cast<wchar_t>(ch));
}

// Whether the terminal TERM names can place the cursor: one that cannot
// (TERM=dumb) would show a blank screen with a stray line, so it is refused
// before curses writes to it, as an unknown TERM is.
bool addressable(std::string* error) {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        *error = "cannot use the terminal (is TERM set?)";
        return false;
    }
    const bool cursor = terminfoString("cup") != nullptr;
    del_curterm(cur_term);
    if (cursor) return true;
    const char* term = std::getenv("TERM");
    *error = std::string("the terminal cannot place the cursor (TERM=") + (term ? term : "") + ")";
    return false;
}

// NO_COLOR (no-color.org): present and not empty.
bool noColorAsked() {
    const char* v = std::getenv("NO_COLOR");
    return v && *v;
}

class TtyFrontEnd : public DrawnFrontEnd {
public:
    ~TtyFrontEnd() override { stop(); }
    bool start(KeyScript& script, std::string* error) override;
    void stop() override;

private:
    bool drawable() const override { return screen_ != nullptr; }
    void draw() override;
    std::string shownExtra() const override { return std::to_string(COLS) + 'x' + std::to_string(LINES); }
    void setUpLooks();
    attr_t attrOf(Look look) const;
    void tick();
    void onInput(short revents);
    void readKeys(bool pollSaidReadable);
    void onEscape();
    std::optional<std::string> escaped();
    void onKey(wint_t ch, bool isKeyCode);
    void onKeyboardKey(const KeyboardKey& key);

    KeyScript* script_ = nullptr;
    SCREEN* screen_ = nullptr;
    bool colour_ = false;
    bool ascii_ = false;  // the locale's character set is not UTF-8
    TimerEvent timer_{EventLoop::instance(), [this] { tick(); }};
    FdWatch input_{EventLoop::instance(), [this](short revents) { onInput(revents); }};
};

bool TtyFrontEnd::start(KeyScript& script, std::string* error) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        *error = "the terminal front end needs a terminal on standard input and output";
        return false;
    }
    ascii_ = !utf8Locale();
    if (!addressable(error)) return false;
    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) {
        *error = "cannot use the terminal (is TERM set?)";
        return false;
    }
    script_ = &script;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    setUpLooks();
    // A closed terminal shows as a hang-up on standard input (onInput), or as
    // SIGHUP, which boxsim handles.
    status_.captureStderr(false);
    input_.start(STDIN_FILENO, POLLIN);
    timer_.schedule(kTick);
    update(true);
    return true;
}

void TtyFrontEnd::setUpLooks() {
    colour_ = has_colors() && !noColorAsked();
    if (!colour_) return;
    start_color();
    use_default_colors();
    const bool sixteen = COLORS >= 16;
    for (int i = 1; i < kLookCount; ++i) {
        const LookColours c = lookColours(static_cast<Look>(i));
        init_pair(static_cast<short>(i), sixteen ? c.fg16 : c.fg8, sixteen ? c.bg16 : c.bg8);
    }
}

attr_t TtyFrontEnd::attrOf(Look look) const {
    if (colour_) return look == Look::Plain ? A_NORMAL : COLOR_PAIR(static_cast<int>(look));
    switch (monoMark(look)) {
        case MonoMark::Reverse:
            return A_REVERSE;
        case MonoMark::ReverseBold:
            return A_REVERSE | A_BOLD;
        case MonoMark::Underline:
            return A_UNDERLINE;
        case MonoMark::Bold:
            return A_BOLD;
        case MonoMark::BoldUnderline:
            return A_BOLD | A_UNDERLINE;
        case MonoMark::None:
            break;
    }
    return A_NORMAL;
}

void TtyFrontEnd::onInput(short revents) {
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
        readKeys(false);
        tellClosed("the terminal was closed");
        return;
    }
    readKeys(true);
}

// A terminal without an alternate screen (vt100, the Linux console) would keep
// boxsim's screen after it, with the cursor on its last row: it is cleared,
// so that what is written next starts on a clean line at the top.
void TtyFrontEnd::stop() {
    if (!screen_) return;
    input_.cancel();
    timer_.cancel();
    endwin();
    if (!terminfoString("smcup"))
        if (const char* clear = terminfoString("clear")) {
            tputs(clear, 1, [](int c) { return std::putchar(c); });
            std::fflush(stdout);
        }
    delscreen(screen_);
    screen_ = nullptr;
    status_.stopCapture();
}

void TtyFrontEnd::tick() {
    timer_.schedule(kTick);
    readKeys(false);  // a resize shows up as a key
    update();
}

void TtyFrontEnd::readKeys(bool pollSaidReadable) {
    bool gotAny = false;
    for (;;) {
        wint_t wch;
        const int rc = get_wch(&wch);
        if (rc == ERR) break;
        gotAny = true;
        if (rc == OK && wch == 27)
            onEscape();
        else
            onKey(wch, rc == KEY_CODE_YES);
        if (!screen_) return;
    }
    // Readable with nothing to read: the terminal is gone.
    if (pollSaidReadable && !gotAny) tellClosed("the terminal was closed");
}

// Curses gives Escape alone as Escape, but also the escape sequence of a key
// that the terminal's entry does not name (keypad 5 on some terminals), and
// Alt with a key, as Escape and the rest; that Escape would be the exit key,
// and the rest a key of its own (Alt-Backspace, a backspace while editing).
// What comes with it at once makes it one key, that means nothing: a sequence
// (ESC [ ..., ESC O x) or Alt with any key, Escape and a key code too (Alt-Up
// is ESC ESC [ A on the Linux console).
void TtyFrontEnd::onEscape() {
    if (std::optional<std::string> name = escaped())
        onKeyboardKey(KeyboardKey{std::nullopt, "", false, std::move(*name)});
    else
        onKey(27, false);
}

// The name of the key that an Escape just read began, or nothing for Escape alone.
std::optional<std::string> TtyFrontEnd::escaped() {
    wint_t next;
    const int rc = get_wch(&next);
    if (rc == ERR) return std::nullopt;
    if (rc == KEY_CODE_YES && next == KEY_RESIZE) {
        putBack(next, true);
        return std::nullopt;
    }
    if (rc == OK && next == 27) {
        const std::optional<std::string> inner = escaped();
        return "Alt-" + (inner ? *inner : std::string("Escape"));
    }
    if (rc != OK || (next != '[' && next != 'O')) {
        const std::string name = ttyKeyName(next, rc == KEY_CODE_YES);
        return name.rfind("Ctrl-", 0) == 0 ? "Ctrl-Alt-" + name.substr(5) : "Alt-" + name;
    }
    std::string sequence(1, static_cast<char>(next));
    for (;;) {
        wint_t ch;
        const int got = get_wch(&ch);
        if (got == ERR) break;
        if (got != OK || ch < 0x20 || ch >= 0x7f || sequence.size() >= 16) {
            putBack(ch, got == KEY_CODE_YES);  // the next key's, read too soon
            break;
        }
        sequence += static_cast<char>(ch);
        if (next == 'O' || ch >= 0x40) break;  // SS3's one character, CSI's final byte
    }
    return "ESC " + sequence;
}

// A resize redraws; every other key goes on as the keyboard's key.
void TtyFrontEnd::onKey(wint_t ch, bool isKeyCode) {
    if (isKeyCode && ch == KEY_RESIZE) {
        update(true);
        return;
    }
    if (const std::optional<KeyboardKey> key = ttyKeyboardKey(ch, isKeyCode))
        onKeyboardKey(*key);
    else
        closeKeyList();
}

// Any key closes the key list; Ctrl-C leaves; every other key becomes a step
// of the script.
void TtyFrontEnd::onKeyboardKey(const KeyboardKey& key) {
    if (closeKeyList()) return;
    if (key.quit)
        tellClosed("Ctrl-C was pressed");
    else
        queue(*script_, key);
}

void TtyFrontEnd::draw() {
    TextGrid grid(COLS, LINES, ascii_);
    const StatusView view = status_.view();
    const bool whole = layOutTtyScreen(
        grid, TtyExtras{view.playing, view.progress, view.message, keyList_, view.wholeMessage, !colour_});
    // A message cut at the screen's width is written on when boxsim ends.
    if (!keyList_)
        status_.markShown(whole);
    else if (whole)
        status_.markWholeShown();
    erase();
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c) {
            const Cell& cell = grid.at(r, c);
            // A wide character's second cell is its first's; the last cell
            // would scroll some terminals.
            const bool wide = c + 1 < grid.cols() && grid.at(r, c + 1).ch.empty();
            if (cell.ch.empty() || (r == grid.rows() - 1 && c + wide >= grid.cols() - 1)) continue;
            const std::wstring w = widen(cell.ch);
            const attr_t a = attrOf(cell.look);
            attron(a);
            mvaddnwstr(r, c, w.c_str(), static_cast<int>(w.size()));
            attroff(a);
        }
    refresh();
}

}  // namespace

std::unique_ptr<FrontEnd> makeTtyFrontEnd() {
    return std::make_unique<TtyFrontEnd>();
}

}  // namespace sim
