#pragma once
// One step of the key script, read once from its text:
//
//   up down left right ok exit red green yellow blue 0..9 backspace   a key
//   text:CHARS         CHARS typed into the focused text field
//   sleep:MS           MS milliseconds pass while the loop runs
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

// The step a text names, blanks around it dropped (except the characters after
// "text:", which are typed as they stand); nothing when it names none.
std::optional<Step> parseStep(const std::string& text);

// A step's text with the blanks around it dropped, except after "text:".
std::string trimmedStepText(const std::string& text);

// The steps of a --keys argument as texts: split at commas, blanks around each
// dropped (as parseStep does), empty items skipped.
std::vector<std::string> splitSteps(const std::string& commaSeparated);

// The remote's key names, blank-separated, as the help lists them.
std::string keyNamesText();

}  // namespace sim
