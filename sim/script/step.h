#pragma once
// One step of the key script, read once from its text:
//
//   up down left right ok exit red green yellow blue 0..9 backspace   a key
//   text:CHARS         CHARS typed into the focused text field
//   sleep:MS           MS milliseconds pass while the loop runs (0 to kLongestSleepMs)
//   wait:exit          until the next child-process exit has been handled
//   dump               one line of the widget tree as JSON
//   snapshot:FILE.png  the drawn screen written to FILE.png
//   help               the list of steps (or the front end's key list)
//
// Tests and the front ends add steps of their own as calls.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/remotekey.h"

namespace sim {

struct KeyStep {
    RemoteKey key;
};
struct TextStep {
    std::string chars;
};
struct SleepStep {
    std::chrono::milliseconds time;
};
struct WaitExitStep {};
struct DumpStep {};
struct SnapshotStep {
    std::string file;
};
struct HelpStep {};
struct CallStep {
    std::function<void()> call;
};

using Step =
    std::variant<KeyStep, TextStep, SleepStep, WaitExitStep, DumpStep, SnapshotStep, HelpStep, CallStep>;

// The longest sleep a step asks for: nine digits, about eleven and a half days.
constexpr long kLongestSleepMs = 999999999;

// The step a text names, blanks around it dropped (except the characters after
// "text:", which are typed as they stand); nothing when it names none. Then
// `problem` (if given) is empty for a step it does not know, and says what is
// wrong with a known one ("sleep:2147483648": out of range, and the range).
std::optional<Step> parseStep(const std::string& text, std::string* problem = nullptr);

// Why a text is no step, for a refusal that names it: 'unknown key-script
// step "jump"' + where, or for a known step with a wrong value 'step
// "sleep:2147483648"' + where + ': out of range (0 to 999999999 ms)'.
std::string wrongStepText(const std::string& text, const std::string& where);

// A step's text with the blanks around it dropped, except after "text:".
std::string trimmedStepText(const std::string& text);

// The steps of a --keys argument as texts: split at commas, blanks around each
// dropped (as parseStep does), empty items skipped.
std::vector<std::string> splitSteps(const std::string& commaSeparated);

// The remote's key names, blank-separated, as the help lists them.
std::string keyNamesText();

}  // namespace sim
