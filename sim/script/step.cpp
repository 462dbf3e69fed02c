/*
 * Turns script text into Step values. splitSteps cuts a comma-separated list into item texts, and
 * parseStep turns one text into a step, trying the key names first and then the fixed words and
 * prefixes. Both trim through trimmedStepText, so an item reads the same from a list or alone. No
 * state is kept, and a text that names no step gives nullopt.
 */
#include "script/step.h"

namespace sim {
namespace {

const std::string kText = "text:";
const std::string kSleep = "sleep:";
const std::string kSnapshot = "snapshot:";

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string trimmedStepText(const std::string& s) {
    size_t begin = 0;
    while (begin < s.size() && isSpace(s[begin])) ++begin;
    std::string out = s.substr(begin);
    // Tested after the leading blanks are gone but before the trailing ones are cut, so "  text:a
    // " still types "a" and a blank.
    if (startsWith(out, kText)) return out;
    while (!out.empty() && isSpace(out.back())) out.pop_back();
    return out;
}

namespace {

// The milliseconds of "sleep:MS", or nothing when MS is not a plain number.
std::optional<std::chrono::milliseconds> sleepTime(const std::string& digits) {
    // At most nine digits keeps the value at or below 999999999, which fits a 32-bit long, so
    // std::stol cannot throw.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    return std::chrono::milliseconds(std::stol(digits));
}

}  // namespace

std::optional<Step> parseStep(const std::string& text) {
    const std::string s = trimmedStepText(text);
    if (std::optional<RemoteKey> key = remoteKeyNamed(s)) return KeyStep{*key};
    if (startsWith(s, kText)) return TextStep{s.substr(kText.size())};
    if (s == "dump") return DumpStep{};
    if (s == "wait:exit") return WaitExitStep{};
    if (s == "help") return HelpStep{};
    // A bare "snapshot:" names no file, so it falls through to nullopt.
    if (startsWith(s, kSnapshot) && s.size() > kSnapshot.size())
        return SnapshotStep{s.substr(kSnapshot.size())};
    if (startsWith(s, kSleep))
        if (std::optional<std::chrono::milliseconds> t = sleepTime(s.substr(kSleep.size())))
            return SleepStep{*t};
    return std::nullopt;
}

std::vector<std::string> splitSteps(const std::string& commaSeparated) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        // Every comma separates, even after "text:": "text:a,b" gives "text:a" and "b".
        const size_t comma = commaSeparated.find(',', start);
        const size_t length = comma == std::string::npos ? std::string::npos : comma - start;
        std::string step = trimmedStepText(commaSeparated.substr(start, length));
        if (!step.empty()) out.push_back(std::move(step));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string keyNamesText() {
    std::string out;
    for (RemoteKey k : kRemoteKeys) {
        if (isDigitKey(k) && k != RemoteKey::digit0) continue;
        if (!out.empty()) out += ' ';
        out += k == RemoteKey::digit0 ? "0..9" : keyName(k);
    }
    return out;
}

}  // namespace sim
