/*
 * Reads step texts into Step values and words the refusal of those that name none. parseStep()
 * trims the text and tries key names, fixed words and prefixes in turn; wrongStepText() runs it
 * again just to learn which kind of refusal to word. splitSteps() cuts and trims without checking,
 * so a wrong item passes through to whoever parses it.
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
    // Returned before the end is trimmed: "  text:a  " keeps its last two blanks, while " dump "
    // becomes "dump".
    if (startsWith(out, kText)) return out;
    while (!out.empty() && isSpace(out.back())) out.pop_back();
    return out;
}

namespace {

// The milliseconds of "sleep:MS", or nothing and why when MS is no number of
// the range.
std::optional<std::chrono::milliseconds> sleepTime(const std::string& digits, std::string* problem) {
    const std::string range = " (0 to " + std::to_string(kLongestSleepMs) + " ms)";
    // A sign or an inner blank is refused too, as in "sleep:-1" or "sleep: 5".
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        *problem = "not a whole number of milliseconds" + range;
        return std::nullopt;
    }
    long long ms = 0;  // long is 32 bits on the box: ten digits would wrap it
    for (char c : digits) {
        ms = ms * 10 + (c - '0');
        // Checked after each digit, so ms never passes 9999999999 and cannot overflow: 2147483648
        // stands at 214748364 after nine digits and is refused at the tenth.
        if (ms > kLongestSleepMs) {
            *problem = "out of range" + range;
            return std::nullopt;
        }
    }
    return std::chrono::milliseconds(ms);
}

}  // namespace

std::optional<Step> parseStep(const std::string& text, std::string* problem) {
    std::string ignored;
    if (!problem) problem = &ignored;
    const std::string s = trimmedStepText(text);
    if (std::optional<RemoteKey> key = remoteKeyNamed(s)) return KeyStep{*key};
    if (startsWith(s, kText)) return TextStep{s.substr(kText.size())};
    if (s == "dump") return DumpStep{};
    if (s == "wait:exit") return WaitExitStep{};
    if (s == "help") return HelpStep{};
    // A bare "snapshot:" names no file and falls through to unknown, whereas a bare "text:" is a
    // step with no characters.
    if (startsWith(s, kSnapshot) && s.size() > kSnapshot.size())
        return SnapshotStep{s.substr(kSnapshot.size())};
    if (startsWith(s, kSleep)) {
        if (std::optional<std::chrono::milliseconds> t = sleepTime(s.substr(kSleep.size()), problem))
            return SleepStep{*t};
        return std::nullopt;
    }
    problem->clear();
    return std::nullopt;
}

// Expects a text that parseStep() refuses; one it accepts leaves problem empty and would be called
// unknown.
std::string wrongStepText(const std::string& text, const std::string& where) {
    std::string problem;
    parseStep(text, &problem);
    const std::string quoted = "\"" + trimmedStepText(text) + "\"";
    if (problem.empty()) return "unknown key-script step " + quoted + where;
    return "step " + quoted + where + ": " + problem;
}

std::vector<std::string> splitSteps(const std::string& commaSeparated) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        // Every comma cuts, even after "text:", so "text:a,b" gives "text:a" and "b".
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
        // digit0 stands for all ten digits as "0..9", so the other nine are skipped.
        if (isDigitKey(k) && k != RemoteKey::digit0) continue;
        if (!out.empty()) out += ' ';
        out += k == RemoteKey::digit0 ? "0..9" : keyName(k);
    }
    return out;
}

}  // namespace sim
