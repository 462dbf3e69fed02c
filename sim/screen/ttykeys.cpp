#include "screen/ttykeys.h"

#include <curses.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

namespace sim {
namespace {

// The remote key of a key code that curses read (arrows, Enter, F1..F4, ...).
std::optional<RemoteKey> remoteKeyOfCode(int code) {
    switch (code) {
        case KEY_UP:
            return RemoteKey::up;
        case KEY_DOWN:
            return RemoteKey::down;
        case KEY_LEFT:
            return RemoteKey::left;
        case KEY_RIGHT:
            return RemoteKey::right;
        case KEY_ENTER:
            return RemoteKey::ok;
        case KEY_BACKSPACE:
            return RemoteKey::backspace;
        default:
            break;
    }
    if (code == KEY_F(1)) return RemoteKey::red;
    if (code == KEY_F(2)) return RemoteKey::green;
    if (code == KEY_F(3)) return RemoteKey::yellow;
    if (code == KEY_F(4)) return RemoteKey::blue;
    return std::nullopt;
}

// A key with a modifier, as terminfo's extended names give it ("kRIT5"): the
// key and xterm's modifier number, or empty for another name.
std::string modifiedKeyName(const char* curses) {
    static const std::pair<const char*, const char*> kKeys[] = {
        {"kUP", "Up"},   {"kDN", "Down"},  {"kLFT", "Left"}, {"kRIT", "Right"}, {"kHOM", "Home"},
        {"kEND", "End"}, {"kNXT", "PgDn"}, {"kPRV", "PgUp"}, {"kIC", "Insert"}, {"kDC", "Delete"},
    };
    static const char* const kModifiers[] = {"Shift-",      "Alt-",      "Shift-Alt-",     "Ctrl-",
                                             "Ctrl-Shift-", "Ctrl-Alt-", "Ctrl-Shift-Alt-"};
    for (const auto& [prefix, key] : kKeys) {
        const size_t n = std::strlen(prefix);
        if (std::strncmp(curses, prefix, n) != 0 || !curses[n] || curses[n + 1]) continue;
        const int modifier = curses[n] - '2';
        if (modifier >= 0 && modifier < static_cast<int>(std::size(kModifiers)))
            return std::string(kModifiers[modifier]) + key;
    }
    return std::string();
}

// What a key code that means nothing is called: its key's label (End, PgUp,
// F5, Ctrl-Left), else curses' name for it.
std::string nameOfKeyCode(int code) {
    static const std::pair<int, const char*> kNames[] = {
        {KEY_HOME, "Home"},          {KEY_END, "End"},
        {KEY_PPAGE, "PgUp"},         {KEY_NPAGE, "PgDn"},
        {KEY_IC, "Insert"},          {KEY_DC, "Delete"},
        {KEY_BTAB, "Shift-Tab"},     {KEY_SLEFT, "Shift-Left"},
        {KEY_SRIGHT, "Shift-Right"}, {KEY_SR, "Shift-Up"},
        {KEY_SF, "Shift-Down"},      {KEY_SHOME, "Shift-Home"},
        {KEY_SEND, "Shift-End"},     {KEY_SIC, "Shift-Insert"},
        {KEY_SDC, "Shift-Delete"},   {KEY_SPREVIOUS, "Shift-PgUp"},
        {KEY_SNEXT, "Shift-PgDn"},   {KEY_B2, "keypad 5"},
        {KEY_BEG, "Begin"},
    };
    for (const auto& [known, name] : kNames)
        if (code == known) return name;
    if (code >= KEY_F0 && code <= KEY_F(63)) return "F" + std::to_string(code - KEY_F0);
    const char* curses = keyname(code);
    if (!curses) return "code " + std::to_string(code);
    if (const std::string modified = modifiedKeyName(curses); !modified.empty()) return modified;
    return std::strncmp(curses, "KEY_", 4) == 0 ? curses + 4 : curses;
}

// A control character's name on the keyboard: Tab, Ctrl-A, Ctrl-\ ...
std::string nameOfControl(wint_t ch) {
    if (ch == '\t') return "Tab";
    return std::string("Ctrl-") + static_cast<char>('@' + ch);
}

// A character read in raw mode: the remote's key it always is, or the
// character typed, or the name of a control character that means nothing.
std::optional<KeyboardKey> keyOfCharacter(wint_t ch) {
    KeyboardKey key;
    if (ch == '\r' || ch == '\n')
        key.remote = RemoteKey::ok;
    else if (ch == 27)
        key.remote = RemoteKey::exit;
    else if (ch == 127 || ch == 8)
        key.remote = RemoteKey::backspace;
    else if (ch < 32)
        key.unknown = nameOfControl(ch);
    else {
        char buf[MB_LEN_MAX + 1];
        std::mbstate_t st{};
        const size_t n = std::wcrtomb(buf, static_cast<wchar_t>(ch), &st);
        if (n == static_cast<size_t>(-1)) return std::nullopt;
        key.typed.assign(buf, n);
    }
    return key;
}

// The label of a remote key's own keyboard key.
const char* nameOfRemoteKeyCode(int code) {
    static const std::pair<int, const char*> kNames[] = {
        {KEY_UP, "Up"},       {KEY_DOWN, "Down"},   {KEY_LEFT, "Left"},
        {KEY_RIGHT, "Right"}, {KEY_ENTER, "Enter"}, {KEY_BACKSPACE, "Backspace"},
    };
    for (const auto& [known, name] : kNames)
        if (code == known) return name;
    return nullptr;
}

}  // namespace

std::string ttyKeyName(wint_t ch, bool isKeyCode) {
    if (isKeyCode) {
        const char* remote = nameOfRemoteKeyCode(static_cast<int>(ch));
        return remote ? remote : nameOfKeyCode(static_cast<int>(ch));
    }
    switch (ch) {
        case '\r':
        case '\n':
            return "Enter";
        case 27:
            return "Escape";
        case 127:
        case 8:
            return "Backspace";
        case ' ':
            return "Space";
        default:
            break;
    }
    if (ch < 32) return nameOfControl(ch);
    if (const std::optional<KeyboardKey> key = keyOfCharacter(ch)) return key->typed;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04lX", static_cast<unsigned long>(ch));
    return code;
}

std::optional<KeyboardKey> ttyKeyboardKey(wint_t ch, bool isKeyCode) {
    if (isKeyCode) {
        if (const std::optional<RemoteKey> remote = remoteKeyOfCode(static_cast<int>(ch)))
            return KeyboardKey{remote, ""};
        KeyboardKey unknown;
        unknown.unknown = nameOfKeyCode(static_cast<int>(ch));
        return unknown;
    }
    if (ch == 3) {  // Ctrl-C: raw mode delivers it as a key
        KeyboardKey quit;
        quit.quit = true;
        return quit;
    }
    return keyOfCharacter(ch);
}

}  // namespace sim
