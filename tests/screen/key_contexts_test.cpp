// Every row of the key table holds where it says: each key of each row is
// pressed as the terminal gives it (through the terminal's and the shared key
// mapping) in the player, in the setup dialog and while the setup's path is
// edited, on the real plug-in, and what it did is held against the row's cell.
#include <curses.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "children.h"
#include "echeckbox.h"
#include "elistbox.h"
#include "emessagebox.h"
#include "etextinputfield.h"
#include "hosttest.h"
#include "loop/eventloop.h"
#include "plugin.h"
#include "screen/hoststatus.h"
#include "screen/keytable.h"
#include "screen/ttykeys.h"
#include "screen_fixture.h"
#include "script/keyscript.h"
#include "temproot.h"
#include "toolkit/dump.h"
#include "toolkit/registry.h"

namespace screen_tests {
namespace {

const std::vector<std::string> kTracks = {"a.ogg", "b.ogg", "c.ogg"};

// The decoders' files (the test program has children of its own).
std::vector<std::string> playingTracks() {
    std::vector<std::string> out;
    for (const sim::RunningCommand& c : sim::runningChildren())
        if (std::find(kTracks.begin(), kTracks.end(), c.file) != kTracks.end()) out.push_back(c.file);
    return out;
}

// What a key may change, read before and after it.
struct Seen {
    std::string dump;
    std::vector<std::string> playing;  // the decoders' files
    std::string window;                // the active window's title, "" when none is left
    const eWidget* focus = nullptr;
    bool checked = false;  // the focused check box
    int cursor = -1;       // the player's list
    std::vector<std::string> entries;
    std::string field;  // the setup's path field
    unsigned fieldCursor = 0;
    bool editing = false;
    bool keyList = false;
    bool settingsSaved = false;
};

Seen seen(const std::string& settingsFile, bool keyList) {
    Seen s;
    s.keyList = keyList;
    s.settingsSaved = ::access(settingsFile.c_str(), F_OK) == 0;
    s.playing = playingTracks();
    eWidget* w = sim::activeWindow();
    if (!w) return s;
    s.dump = sim::dumpJson();
    s.window = w->getText();
    s.focus = w->getFocus();
    if (auto box = dynamic_cast<const eCheckbox*>(s.focus)) s.checked = box->isChecked();
    for (const eWidget* c : w->getChildren()) {
        if (auto list = dynamic_cast<const eListBoxBase*>(c)) {
            s.cursor = list->getCurrentIndex();
            for (const eListBoxEntry* e : list->getEntries()) s.entries.push_back(e->getText());
        }
        if (auto field = dynamic_cast<const eTextInputField*>(c)) {
            s.field = field->getText();
            s.fieldCursor = field->cursorPosition();
            s.editing = field->isEditing();
        }
    }
    return s;
}

bool playsOnly(const Seen& s, const std::string& file) {
    return s.playing == std::vector<std::string>{file};
}

// A check of what a cell says, on the state before the key and now: empty when
// it holds, else what is wrong. `settles`: it holds at once and must still hold
// a moment later (nothing happened); else it must come to hold within a limit.
struct Check {
    std::function<std::string(const Seen& before, const Seen& now)> holds;
    bool settles = false;
};

std::string unless(bool ok, const std::string& wrong) {
    return ok ? std::string() : wrong;
}

std::string changed(const Seen& b, const Seen& n) {
    if (n.dump != b.dump) {
        size_t at = 0;
        while (at < n.dump.size() && at < b.dump.size() && n.dump[at] == b.dump[at]) ++at;
        const size_t from = at < 80 ? 0 : at - 80;
        return "the screen, from " + b.dump.substr(from, 160) + " to " + n.dump.substr(from, 160);
    }
    return n.playing != b.playing ? "what plays" : n.keyList ? "the key list shows" : "the settings file";
}

const Check kNothing{[](const Seen& b, const Seen& n) {
                         return unless(n.dump == b.dump && n.playing == b.playing && !n.keyList &&
                                           n.settingsSaved == b.settingsSaved,
                                       "something changed: " + changed(b, n));
                     },
                     true};
const Check kFocusMoves{[](const Seen& b, const Seen& n) {
    return unless(n.window == b.window && n.focus != b.focus && n.cursor == b.cursor, "the focus stayed");
}};
const Check kKeyList{[](const Seen&, const Seen& n) { return unless(n.keyList, "no key list"); }};
// Plays the entry `step` entries on from the cursor's place before the key.
Check playsEntry(int step) {
    return {[step](const Seen& b, const Seen& n) {
        const int count = static_cast<int>(b.entries.size());
        const std::string& file = b.entries.at(static_cast<size_t>((b.cursor + step + count) % count));
        return unless(playsOnly(n, file), "does not play " + file);
    }};
}
Check closesDialog(bool saved) {
    return {[saved](const Seen& b, const Seen& n) {
        return unless(
            n.window != b.window && n.window.find("Tonfara") != std::string::npos && n.settingsSaved == saved,
            saved ? "not saved and closed" : "not closed unsaved");
    }};
}

// A way a cell's effect is tried: the steps that lead to it (after the
// context's own) and what must come of the key.
struct Trial {
    std::string prepare;  // key steps; "until:playing" waits for a track to play, "until:quiet" for none
    Check check;
};

// Each cell's text, per context, and how to try it. A row's text that has no
// entry here fails the test: the table says something no one checks.
const std::map<std::string, std::vector<Trial>>& playerChecks() {
    static const std::map<std::string, std::vector<Trial>> checks = {
        {"", {{"", kNothing}}},
        {"move the list's cursor, or the focus",
         {{"left,left", {[](const Seen& b, const Seen& n) {
               return unless(n.cursor != b.cursor && n.focus == b.focus, "the list's cursor stayed");
           }}},
          {"", kFocusMoves}}},
        {"move the focus", {{"", kFocusMoves}}},
        {"press the button (on the list: nothing)", {{"", playsEntry(0)}, {"left,left", kNothing}}},
        {"stop the track, else close",
         {{"green,until:playing", {[](const Seen& b, const Seen& n) {
               return unless(n.playing.empty() && n.window == b.window, "the track plays on");
           }}},
          {"", {[](const Seen&, const Seen& n) { return unless(n.window.empty(), "the player stays"); }}}}},
        {"<< previous track", {{"left,left,down,green,until:playing", playsEntry(-1)}}},
        {"> play the cursor's entry", {{"left,left,down", playsEntry(0)}}},
        {"Playlist: play them all", {{"", {[sawFirst = false](const Seen&, const Seen& n) mutable {
                                          sawFirst = sawFirst || playsOnly(n, "a.ogg");
                                          return unless(sawFirst && playsOnly(n, "b.ogg"),
                                                        "not the first track, then the next");
                                      }}}}},
        {">> next track", {{"green,until:playing", playsEntry(1)}}},
        {"this key list", {{"", kKeyList}}},
    };
    return checks;
}

const std::map<std::string, std::vector<Trial>>& setupChecks() {
    static const std::map<std::string, std::vector<Trial>> checks = {
        {"", {{"", kNothing}}},
        {"move the focus", {{"", kFocusMoves}}},
        {"the focus", {{"", kFocusMoves}}},
        {"press, tick, start/end editing",
         {{"", {[](const Seen& b, const Seen& n) { return unless(n.editing && !b.editing, "no editing"); }}},
          {"down", {[](const Seen& b, const Seen& n) {
               return unless(n.checked != b.checked && n.focus == b.focus, "not ticked");
           }}}}},
        {"close without saving", {{"", closesDialog(false)}}},
        {"save and close", {{"", closesDialog(true)}}},
        {"About...",
         {{"", {[](const Seen&, const Seen& n) { return unless(n.window == "About...", "no About box"); }}}}},
        {"this key list", {{"", kKeyList}}},
    };
    return checks;
}

// While editing, the cursor stands one character before the path's end.
const std::map<std::string, std::vector<Trial>>& editingChecks() {
    static const std::map<std::string, std::vector<Trial>> checks = {
        {"nothing", {{"", kNothing}}},
        {"", {{"", kNothing}}},
        {"the cursor", {{"", {[](const Seen& b, const Seen& n) {
                             return unless(n.editing && n.field == b.field && n.fieldCursor != b.fieldCursor,
                                           "the cursor stayed");
                         }}}}},
        {"press, tick, start/end editing", {{"", {[](const Seen& b, const Seen& n) {
                                                 return unless(b.editing && !n.editing && n.field == b.field,
                                                               "editing goes on");
                                             }}}}},
        {"close without saving", {{"", closesDialog(false)}}},
        {"save and close", {{"", closesDialog(true)}}},
        {"F3 flips the case",
         {{"", {[](const Seen& b, const Seen& n) {
               std::string flipped = b.field;
               char& c = flipped[b.fieldCursor - 1];
               c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c)
                                                                                 : std::tolower(c));
               return unless(n.field == flipped && n.editing, "the letter's case stayed: " + n.field);
           }}}}},
        {"About...",
         {{"", {[](const Seen&, const Seen& n) { return unless(n.window == "About...", "no About box"); }}}}},
        {"delete before", {{"", {[](const Seen& b, const Seen& n) {
                                return unless(n.field == std::string(b.field).erase(b.fieldCursor - 1, 1),
                                              "not deleted: " + n.field);
                            }}}}},
    };
    return checks;
}

// What the note under the table says: a typed character goes into the path.
Check typedText(const std::string& typed) {
    return {[typed](const Seen& b, const Seen& n) {
        return unless(n.editing && n.field == std::string(b.field).insert(b.fieldCursor, typed),
                      "\"" + typed + "\" not typed: " + n.field);
    }};
}

// The terminal's input for each key the table names.
struct Input {
    wint_t ch;
    bool isKeyCode;
};
const std::map<std::string, std::vector<Input>>& terminalKeys() {
    static const std::map<std::string, std::vector<Input>> keys = {
        {"Up", {{KEY_UP, true}}},
        {"Down", {{KEY_DOWN, true}}},
        {"Left", {{KEY_LEFT, true}}},
        {"Right", {{KEY_RIGHT, true}}},
        {"Enter", {{'\r', false}, {KEY_ENTER, true}}},
        {"Escape", {{27, false}}},
        {"q", {{'q', false}}},
        {"F1", {{static_cast<wint_t>(KEY_F(1)), true}}},
        {"r", {{'r', false}}},
        {"F2", {{static_cast<wint_t>(KEY_F(2)), true}}},
        {"g", {{'g', false}}},
        {"F3", {{static_cast<wint_t>(KEY_F(3)), true}}},
        {"y", {{'y', false}}},
        {"F4", {{static_cast<wint_t>(KEY_F(4)), true}}},
        {"b", {{'b', false}}},
        {"0 .. 9", {{'0', false}, {'9', false}}},
        {"Backspace", {{KEY_BACKSPACE, true}, {127, false}}},
        {"?", {{'?', false}}},
        {"Ctrl-C", {{3, false}}},
    };
    return keys;
}

std::vector<std::string> keysOf(const sim::KeyRow& row) {
    const std::string keys = row.keyboard;
    if (terminalKeys().count(keys)) return {keys};
    std::vector<std::string> out;
    for (size_t pos = 0; pos <= keys.size();) {
        const size_t comma = keys.find(", ", pos);
        out.push_back(keys.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos) break;
        pos = comma + 2;
    }
    return out;
}

enum class Context { Player, Setup, Editing };
const char* const kContextName[] = {"in the player", "in the setup dialog", "while the path is edited"};
// Each starts when the decoder of the case before has gone.
const char* const kContextSteps[] = {"until:quiet", "until:quiet,right,right,right,ok",
                                     "until:quiet,right,right,right,ok,ok,left"};

// The setup cell's part for the context: "X; editing: Y", "editing: Y" or "X"
// (the same while editing).
std::string setupPart(const std::string& cell, bool editing) {
    const std::string mark = "editing: ";
    const size_t at = cell.find(mark);
    if (at == std::string::npos) return cell;
    if (editing) return cell.substr(at + mark.size());
    std::string before = cell.substr(0, at);
    while (!before.empty() && (before.back() == ' ' || before.back() == ';')) before.pop_back();
    return before;
}

class KeyContexts : public testing_support::HostTest {
protected:
    // Runs the plug-in: the context's steps, the trial's, then the key, and
    // holds what came of it against the check. Returns what went wrong.
    std::string tryKey(const BoxRoot& box, Context context, const Trial& trial, const sim::KeyboardKey& key) {
        box.root.writeSettings("0", "0", box.music);  // a key before may have removed it
        sim::KeyScript script;
        std::vector<std::string> steps;
        for (const std::string& part : {std::string(kContextSteps[static_cast<int>(context)]), trial.prepare})
            if (!part.empty()) steps.push_back(part);
        std::string wrong = "the key was never pressed";
        bool decided = false;
        bool keyList = false;
        Seen before;
        Check check = trial.check;
        const std::string settings = box.root.settingsFile();
        double deadline = 0;

        std::function<void()> finish = [&] {
            decided = true;
            sim::EventLoop::instance().setIdleHandler([] {
                if (eWidget* w = sim::activeWindow()) w->close(-1);
                return true;
            });
        };
        std::function<void()> poll = [&] {
            wrong = check.holds(before, seen(settings, keyList));
            const bool late = testing_support::monotonicSeconds() >= deadline;
            // A check that settles must hold throughout; any other, once.
            if (check.settles ? !wrong.empty() || late : wrong.empty() || late) return finish();
            script.add("sleep:40");
            script.add(poll);
        };
        std::function<void()> press = [&] {
            ::unlink(settings.c_str());  // so that a save shows
            before = seen(settings, keyList);
            wrong.clear();
            sim::queueKey(script, key, nullptr, [&] { keyList = true; });
            deadline = testing_support::monotonicSeconds() + (check.settles ? 0.3 : 8.0);
            script.add(poll);
        };
        // Each step list runs in turn.
        std::function<void(size_t)> run = [&](size_t i) {
            if (i == steps.size()) return press();
            std::string rest = steps[i];
            for (size_t comma; !rest.empty();) {
                comma = rest.find(',');
                const std::string step = rest.substr(0, comma);
                rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
                if (step == "until:playing" || step == "until:quiet") {
                    steps[i] = rest;  // what is left of this list, after the wait
                    until(script, step == "until:playing", testing_support::monotonicSeconds() + 5,
                          [&run, i] { run(i); });
                    return;
                }
                script.add(step);
            }
            script.add([&run, i] { run(i + 1); });
        };
        script.add([&] { run(0); });
        script.onExhausted = finish;
        script.install();
        EXPECT_EQ(plugin_exec(nullptr), 0);
        sim::EventLoop::instance().setIdleHandler(nullptr);
        // The key may have closed the player: what it left is what it did.
        if (!decided) wrong = check.holds(before, seen(settings, keyList));
        return wrong;
    }

    // Waits (as steps) until a track plays, or none, then goes on with `then`.
    static void until(sim::KeyScript& script, bool playing, double limit, std::function<void()> then) {
        script.add([&script, playing, limit, then] {
            if (playingTracks().empty() != playing || testing_support::monotonicSeconds() >= limit)
                return then();
            script.add("sleep:40");
            until(script, playing, limit, then);
        });
    }
};

TEST_F(KeyContexts, EveryKeyOfEveryRowDoesWhatItsRowSaysInEachContext) {
    ::setenv("VORBIS_NO_AUDIO", "1", 1);
    BoxRoot box(kTracks, "0", "0", 1.0);
    for (const sim::KeyRow& row : sim::keyTable())
        for (const std::string& name : keysOf(row)) {
            const auto input = terminalKeys().find(name);
            ASSERT_NE(input, terminalKeys().end()) << "the terminal key \"" << name << "\" is not known here";
            for (const Input& in : input->second) {
                const std::optional<sim::KeyboardKey> key = sim::ttyKeyboardKey(in.ch, in.isKeyCode);
                ASSERT_TRUE(key && key->unknown.empty()) << name << " means nothing to the terminal";
                for (Context context : {Context::Player, Context::Setup, Context::Editing}) {
                    const std::string where =
                        std::string(name) + " " + kContextName[static_cast<int>(context)];
                    const std::string cell = context == Context::Player
                                                 ? row.player
                                                 : setupPart(row.setup, context == Context::Editing);
                    if (std::string(row.keyboard) == "Ctrl-C") {
                        EXPECT_TRUE(key->quit) << where;
                        EXPECT_NE(cell.find("end boxsim"), std::string::npos) << where << ": " << cell;
                        continue;
                    }
                    EXPECT_FALSE(key->quit) << where;
                    // A typed character goes into the path (the note under the table),
                    // unless the row says what it does there: then the row holds for it
                    // too, save where the row names the other key it means ("F3 ...").
                    bool typedInto = context == Context::Editing && !key->typed.empty();
                    if (typedInto && std::string(row.setup).find("editing: ") != std::string::npos &&
                        cell != "type the digit") {
                        bool forOtherKey = false;
                        for (const std::string& other : keysOf(row))
                            forOtherKey = forOtherKey || (other != name && cell.rfind(other + " ", 0) == 0);
                        typedInto = forOtherKey;
                    }
                    std::vector<Trial> trials;
                    if (typedInto) {
                        trials = {{"", typedText(key->typed)}};
                    } else {
                        const auto& checks = context == Context::Player  ? playerChecks()
                                             : context == Context::Setup ? setupChecks()
                                                                         : editingChecks();
                        const auto found = checks.find(cell);
                        ASSERT_NE(found, checks.end()) << where << ": nothing checks \"" << cell << "\"";
                        trials = found->second;
                    }
                    for (const Trial& trial : trials)
                        EXPECT_EQ(tryKey(box, context, trial, *key), "")
                            << where << (trial.prepare.empty() ? "" : " after " + trial.prepare) << ": \""
                            << cell << "\"";
                }
            }
        }
    ::unsetenv("VORBIS_NO_AUDIO");
}

}  // namespace
}  // namespace screen_tests
