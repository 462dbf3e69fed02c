// The terminal front end: the screen as text with ncurses. Windows are boxes
// with their title, their widgets at the terminal cell their place scales to;
// the list shows its cursor and a scroll position, focus is shown reversed
// and colour keys in their colour. Below: the host status line and the key
// help line. The screen is drawn again only when something it shows changed,
// or the terminal was resized.
#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>

#include "echeckbox.h"
#include "elistbox.h"
#include "emessagebox.h"
#include "estatusbar.h"
#include "etextinputfield.h"
#include "loop/fdwatch.h"
#include "loop/timerevent.h"
#include "screen/drawnfrontend.h"
#include "screen/hoststatus.h"
#include "screen/keymap.h"
#include "screen/keytable.h"
#include "screen/screenimage.h"
#include "script/keyscript.h"
#include "toolkit/registry.h"
#include "toolkit/statustext.h"

namespace sim {
namespace {

constexpr auto kTick = std::chrono::milliseconds(100);

enum Pair : short {
    kWindowPair = 1,
    kTitlePair,
    kFocusPair,
    kRedPair,
    kGreenPair,
    kYellowPair,
    kBluePair,
    kBarPair
};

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

// Writes `s` at (row, col), at most `width` cells, cut with "…".
void put(int row, int col, const std::string& s, int width, attr_t attr = A_NORMAL) {
    if (width <= 0 || row < 0 || row >= LINES || col >= COLS) return;
    if (col < 0) {
        width += col;
        col = 0;
    }
    width = std::min(width, COLS - col);
    std::wstring w = widen(s);
    for (wchar_t& c : w)
        if (c < 32) c = L' ';
    int cells = 0;
    size_t n = 0;
    for (; n < w.size(); ++n) {
        const int cw = std::max(0, ::wcwidth(w[n]));
        if (cells + cw > width) break;
        cells += cw;
    }
    if (n < w.size() && width > 0) {
        while (n > 0 && cells + 1 > width) cells -= std::max(0, ::wcwidth(w[--n]));
        w = w.substr(0, n) + L"\u2026";
    } else {
        w.resize(n);
    }
    attron(attr);
    mvaddnwstr(row, col, w.c_str(), static_cast<int>(w.size()));
    attroff(attr);
}

void fill(int row, int col, int width, attr_t attr) {
    if (width <= 0) return;
    put(row, col, std::string(static_cast<size_t>(width), ' '), width, attr);
}

short keyPair(const std::string& key) {
    if (key == "red") return kRedPair;
    if (key == "green") return kGreenPair;
    if (key == "yellow") return kYellowPair;
    return kBluePair;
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
    void tick();
    void onInput(short revents);
    void readKeys(bool pollSaidReadable);
    void onKey(int ch, bool isKeyCode);
    void drawWindow(const eWidget& w);
    void drawChild(const eWidget& w, int wx, int wy);
    void drawKeyList();
    int col(double x) const { return static_cast<int>(x * COLS / kScreenWidth); }
    int row(double y) const { return static_cast<int>(y * screenRows_ / kScreenHeight); }

    KeyScript* script_ = nullptr;
    SCREEN* screen_ = nullptr;
    TimerEvent timer_{EventLoop::instance(), [this] { tick(); }};
    FdWatch input_{EventLoop::instance(), [this](short revents) { onInput(revents); }};
    bool closed_ = false;
    int screenRows_ = 0;
    std::string pendingUtf8_;
};

bool TtyFrontEnd::start(KeyScript& script, std::string* error) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        *error = "the terminal front end needs a terminal on standard input and output";
        return false;
    }
    // ncurses writes wide characters only under a UTF-8 character type.
    if (!std::setlocale(LC_CTYPE, "")) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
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
    if (has_colors()) {
        start_color();
        use_default_colors();
        init_pair(kWindowPair, COLOR_WHITE, COLOR_BLUE);
        init_pair(kTitlePair, COLOR_BLACK, COLOR_CYAN);
        init_pair(kFocusPair, COLOR_BLACK, COLOR_YELLOW);
        init_pair(kRedPair, COLOR_WHITE, COLOR_RED);
        init_pair(kGreenPair, COLOR_BLACK, COLOR_GREEN);
        init_pair(kYellowPair, COLOR_BLACK, COLOR_YELLOW);
        init_pair(kBluePair, COLOR_WHITE, COLOR_BLUE);
        init_pair(kBarPair, COLOR_BLACK, COLOR_WHITE);
    }
    // A closed terminal shows as a hang-up on standard input (onInput), or as
    // SIGHUP, which boxsim handles.
    status_.captureStderr(false);
    input_.start(STDIN_FILENO, POLLIN);
    timer_.schedule(kTick);
    update(true);
    return true;
}

void TtyFrontEnd::onInput(short revents) {
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
        readKeys(false);
        if (!closed_ && onClosed) {
            closed_ = true;
            onClosed();
        }
        return;
    }
    readKeys(true);
}

void TtyFrontEnd::stop() {
    if (!screen_) return;
    input_.cancel();
    timer_.cancel();
    endwin();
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
        onKey(static_cast<int>(wch), rc == KEY_CODE_YES);
        if (!screen_) return;
    }
    // Readable with nothing to read: the terminal is gone.
    if (pollSaidReadable && !gotAny && !closed_ && onClosed) {
        closed_ = true;
        onClosed();
    }
}

void TtyFrontEnd::onKey(int ch, bool isKeyCode) {
    if (isKeyCode && ch == KEY_RESIZE) {
        update(true);
        return;
    }
    if (closeKeyList()) return;
    KeyboardKey key;
    if (isKeyCode) {
        switch (ch) {
            case KEY_UP:
                key.remote = RemoteKey::up;
                break;
            case KEY_DOWN:
                key.remote = RemoteKey::down;
                break;
            case KEY_LEFT:
                key.remote = RemoteKey::left;
                break;
            case KEY_RIGHT:
                key.remote = RemoteKey::right;
                break;
            case KEY_ENTER:
                key.remote = RemoteKey::ok;
                break;
            case KEY_BACKSPACE:
                key.remote = RemoteKey::backspace;
                break;
            default:
                if (ch == KEY_F(1))
                    key.remote = RemoteKey::red;
                else if (ch == KEY_F(2))
                    key.remote = RemoteKey::green;
                else if (ch == KEY_F(3))
                    key.remote = RemoteKey::yellow;
                else if (ch == KEY_F(4))
                    key.remote = RemoteKey::blue;
                else
                    return;  // a key the remote has no counterpart for
        }
    } else if (ch == 3) {  // Ctrl-C: raw mode delivers it as a key
        if (!closed_ && onClosed) {
            closed_ = true;
            onClosed();
        }
        return;
    } else if (ch == '\r' || ch == '\n') {
        key.remote = RemoteKey::ok;
    } else if (ch == 27) {
        key.remote = RemoteKey::exit;
    } else if (ch == 127 || ch == 8) {
        key.remote = RemoteKey::backspace;
    } else if (ch >= 32) {
        char buf[MB_LEN_MAX + 1];
        std::mbstate_t st{};
        const size_t n = std::wcrtomb(buf, static_cast<wchar_t>(ch), &st);
        if (n == static_cast<size_t>(-1)) return;
        key.typed.assign(buf, n);
    } else {
        return;
    }
    queue(*script_, key);
}

void TtyFrontEnd::draw() {
    erase();
    screenRows_ = std::max(1, LINES - 2);
    for (const eWidget* w : topLevelWindows())
        if (w->isVisible()) drawWindow(*w);
    fill(LINES - 2, 0, COLS, COLOR_PAIR(kBarPair));
    put(LINES - 2, 1, status_.statusLine(), COLS - 2, COLOR_PAIR(kBarPair));
    put(LINES - 1, 0, keyHelpLine(COLS - 1), COLS, A_NORMAL);
    if (keyList_) drawKeyList();
    refresh();
}

void TtyFrontEnd::drawWindow(const eWidget& w) {
    const int top = row(w.getPosition().y) - 1;
    const int left = col(w.getPosition().x);
    const int right = col(w.getPosition().x + w.getSize().width);
    const int bottom = std::max(top + 2, row(w.getPosition().y + w.getSize().height));
    const attr_t body = COLOR_PAIR(kWindowPair);
    for (int r = top; r <= bottom; ++r) fill(r, left, right - left, body);
    fill(top, left, right - left, COLOR_PAIR(kTitlePair) | A_BOLD);
    put(top, left + 1, w.getText(), right - left - 2, COLOR_PAIR(kTitlePair) | A_BOLD);
    if (auto box = dynamic_cast<const eMessageBox*>(&w)) {
        const std::string& m = box->getMessage();
        int r = top + 1;
        for (size_t start = 0;; ++r) {
            const size_t nl = m.find('\n', start);
            put(r, left + 2, m.substr(start, nl == std::string::npos ? nl : nl - start), right - left - 4,
                body);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    for (const eWidget* c : w.getChildren())
        if (c->isVisible()) drawChild(*c, w.getPosition().x, w.getPosition().y);
}

void TtyFrontEnd::drawChild(const eWidget& w, int wx, int wy) {
    const double x = wx + w.getPosition().x, y = wy + w.getPosition().y;
    const int r = row(y), c = col(x);
    const int width = std::max(1, col(x + w.getSize().width) - c);
    const attr_t body = COLOR_PAIR(kWindowPair);
    const attr_t focus = COLOR_PAIR(kFocusPair) | A_BOLD;
    const bool hasFocus = w.hasFocus();
    if (auto field = dynamic_cast<const eTextInputField*>(&w)) {
        const std::string& text = field->getText();
        fill(r, c, width, hasFocus ? focus : A_REVERSE);
        put(r, c + 1, text, width - 2, hasFocus ? focus : A_REVERSE);
        if (field->isEditing()) {
            const size_t at = std::min<size_t>(field->cursorPosition(), text.size());
            const int cursorCol = c + 1 + static_cast<int>(widen(text.substr(0, at)).size());
            if (cursorCol < c + width)
                put(r, cursorCol, at < text.size() ? text.substr(at, 1) : " ", 1, A_REVERSE | A_BLINK);
        }
    } else if (auto box = dynamic_cast<const eCheckbox*>(&w)) {
        const std::string text = std::string(box->isChecked() ? "[x] " : "[ ] ") + w.getText();
        put(r, c, text, width, hasFocus ? focus : body);
    } else if (dynamic_cast<const eButton*>(&w)) {
        const attr_t a = hasFocus ? focus : A_REVERSE;
        fill(r, c, width, a);
        int textCol = c;
        if (w.hasShortcut()) {
            put(r, c, " ", 1, COLOR_PAIR(keyPair(w.getShortcut())));
            ++textCol;
        }
        const std::string text = w.getText();
        const int avail = c + width - textCol;
        const int len = static_cast<int>(widen(text).size());
        put(r, textCol + std::max(0, (avail - len) / 2), text, avail, a);
    } else if (auto list = dynamic_cast<const eListBoxBase*>(&w)) {
        const int rows = std::max(1, row(y + w.getSize().height) - r);
        const auto& entries = list->getEntries();
        const int count = static_cast<int>(entries.size());
        const int current = list->getCurrentIndex();
        const int first = current >= 0 ? current / rows * rows : 0;
        for (int i = 0; i < rows; ++i) fill(r + i, c, width, A_NORMAL);
        for (int i = first; i < count && i < first + rows; ++i) {
            const bool at = i == current;
            const attr_t a = at ? (hasFocus ? focus : A_REVERSE) : A_NORMAL;
            if (at) fill(r + i - first, c, width, a);
            put(r + i - first, c + 1, entries[i]->getText(), width - 2, a);
        }
        if (count > rows) {
            const std::string pos = " " + std::to_string(current + 1) + "/" + std::to_string(count) + " ";
            put(r + rows - 1, c + width - static_cast<int>(pos.size()), pos, static_cast<int>(pos.size()),
                A_BOLD);
        }
    } else if (dynamic_cast<const eStatusBar*>(&w)) {
        put(r, c, statusText(&w), width, body | A_DIM);
    } else {
        put(r, c, w.getText(), width, body);
    }
}

void TtyFrontEnd::drawKeyList() {
    const std::vector<std::string> lines = keyListLines(COLS - 4);
    int width = 0;
    for (const std::string& l : lines) width = std::max(width, static_cast<int>(widen(l).size()));
    width = std::min(COLS, width + 4);
    const int height = std::min(LINES, static_cast<int>(lines.size()) + 2);
    const int top = std::max(0, (LINES - height) / 2), left = std::max(0, (COLS - width) / 2);
    for (int r = 0; r < height; ++r) fill(top + r, left, width, COLOR_PAIR(kBarPair));
    for (size_t i = 0; i < lines.size() && static_cast<int>(i) + 1 < height; ++i)
        put(top + 1 + static_cast<int>(i), left + 2, lines[i], width - 4,
            COLOR_PAIR(kBarPair) | (i == 0 ? A_BOLD : 0));
}

}  // namespace

std::unique_ptr<FrontEnd> makeTtyFrontEnd() {
    return std::make_unique<TtyFrontEnd>();
}

}  // namespace sim
