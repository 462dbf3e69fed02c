#pragma once
// The keys of the box's remote. Each has one name, the word the key script
// and boxsim's help use for it ("up", "ok", "red", "0", "backspace").
#include <optional>
#include <string>

namespace sim {

enum class RemoteKey {
    up,
    down,
    left,
    right,
    ok,
    exit,
    red,
    green,
    yellow,
    blue,
    digit0,
    digit1,
    digit2,
    digit3,
    digit4,
    digit5,
    digit6,
    digit7,
    digit8,
    digit9,
    backspace,
};

// Every key, in the order above.
constexpr RemoteKey kRemoteKeys[] = {
    RemoteKey::up,        RemoteKey::down,   RemoteKey::left,   RemoteKey::right,  RemoteKey::ok,
    RemoteKey::exit,      RemoteKey::red,    RemoteKey::green,  RemoteKey::yellow, RemoteKey::blue,
    RemoteKey::digit0,    RemoteKey::digit1, RemoteKey::digit2, RemoteKey::digit3, RemoteKey::digit4,
    RemoteKey::digit5,    RemoteKey::digit6, RemoteKey::digit7, RemoteKey::digit8, RemoteKey::digit9,
    RemoteKey::backspace,
};

const char* keyName(RemoteKey key);
// The key called `name`, exactly as keyName spells it; nothing for any other text.
std::optional<RemoteKey> remoteKeyNamed(const std::string& name);

inline bool isColourKey(RemoteKey k) {
    return k == RemoteKey::red || k == RemoteKey::green || k == RemoteKey::yellow || k == RemoteKey::blue;
}
inline bool isDigitKey(RemoteKey k) {
    return k >= RemoteKey::digit0 && k <= RemoteKey::digit9;
}

}  // namespace sim
