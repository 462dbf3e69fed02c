/*
 * Translates between keys and their names. The switch and the digit table hold the only spellings,
 * and the reverse lookup searches through them, so the two directions cannot disagree.
 */
#include "toolkit/remotekey.h"

namespace sim {

const char* keyName(RemoteKey key) {
    switch (key) {
        case RemoteKey::up:
            return "up";
        case RemoteKey::down:
            return "down";
        case RemoteKey::left:
            return "left";
        case RemoteKey::right:
            return "right";
        case RemoteKey::ok:
            return "ok";
        case RemoteKey::exit:
            return "exit";
        case RemoteKey::red:
            return "red";
        case RemoteKey::green:
            return "green";
        case RemoteKey::yellow:
            return "yellow";
        case RemoteKey::blue:
            return "blue";
        case RemoteKey::backspace:
            return "backspace";
        default:
            break;
    }
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Relies on digit0 to digit9 being consecutive in the enum: digit3 gives index 3. A new
    // non-digit key needs its own case above, or it would index outside the table.
    return digits[static_cast<int>(key) - static_cast<int>(RemoteKey::digit0)];
}

std::optional<RemoteKey> remoteKeyNamed(const std::string& name) {
    for (RemoteKey k : kRemoteKeys)
        if (name == keyName(k)) return k;
    return std::nullopt;
}

}  // namespace sim
