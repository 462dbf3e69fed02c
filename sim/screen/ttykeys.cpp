#include "screen/ttykeys.h"

#include <curses.h>

#include <climits>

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

// A character read in raw mode: the remote's key it always is, or the
// character typed; nothing for a control character that means nothing.
std::optional<KeyboardKey> keyOfCharacter(wint_t ch) {
    KeyboardKey key;
    if (ch == '\r' || ch == '\n')
        key.remote = RemoteKey::ok;
    else if (ch == 27)
        key.remote = RemoteKey::exit;
    else if (ch == 127 || ch == 8)
        key.remote = RemoteKey::backspace;
    else if (ch >= 32) {
        char buf[MB_LEN_MAX + 1];
        std::mbstate_t st{};
        const size_t n = std::wcrtomb(buf, static_cast<wchar_t>(ch), &st);
        if (n == static_cast<size_t>(-1)) return std::nullopt;
        key.typed.assign(buf, n);
    } else {
        return std::nullopt;
    }
    return key;
}

}  // namespace

std::optional<KeyboardKey> ttyKeyboardKey(wint_t ch, bool isKeyCode) {
    if (isKeyCode) {
        if (const std::optional<RemoteKey> remote = remoteKeyOfCode(static_cast<int>(ch)))
            return KeyboardKey{remote, ""};
        return std::nullopt;
    }
    if (ch == 3) {  // Ctrl-C: raw mode delivers it as a key
        KeyboardKey quit;
        quit.quit = true;
        return quit;
    }
    return keyOfCharacter(ch);
}

}  // namespace sim
