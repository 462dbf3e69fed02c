/*
 * Holds one table of the keys and serves it in three ways: remoteKeyForTyped() looks typed letters
 * up in it, keyTableMarkdown() writes it as a Markdown table, and keyListLines() lays it out for a
 * given width. A row's letter and its remote key decide what typing that letter does, while the
 * other columns are only text, so the two have to be changed together.
 */
#include "screen/keytable.h"

#include <algorithm>

#include "screen/textfit.h"

namespace sim {

const std::vector<KeyRow>& keyTable() {
    static const std::vector<KeyRow> rows = {
        {"Up, Down", "up down", "move the list's cursor, or the focus", "move the focus; editing: nothing"},
        {"Left, Right", "left right", "move the focus", "the focus; editing: the cursor"},
        {"Enter", "ok", "press the button (on the list: nothing)", "press, tick, start/end editing"},
        {"Escape, q", "exit", "stop the track, else close", "close without saving", 'q', RemoteKey::exit},
        {"F1, r", "red", "<< previous track", "", 'r', RemoteKey::red},
        {"F2, g", "green", "> play the cursor's entry", "save and close", 'g', RemoteKey::green},
        {"F3, y", "yellow", "Playlist: play them all", "editing: F3 flips the case", 'y', RemoteKey::yellow},
        {"F4, b", "blue", ">> next track", "About...", 'b', RemoteKey::blue},
        {"0 .. 9", "0..9", "", "editing: type the digit"},
        {"Backspace", "backspace", "", "editing: delete before"},
        {"?", "", "this key list", "this key list"},
        {"Ctrl-C", "", "end boxsim and the decoder", "end boxsim"},
    };
    return rows;
}

const std::vector<std::string>& keyTableNotes() {
    static const std::vector<std::string> notes = {
        "While the path is edited, typed characters (q, y, ?, 7...) go into it.",
        "Any key closes this list.",
    };
    return notes;
}

// Only a single byte can match, so empty input and characters beyond ASCII give nothing, and so
// does Q, as case counts. Digits have no letter in the table and are found by name; isDigitKey()
// keeps out any other key with a one-character name.
std::optional<RemoteKey> remoteKeyForTyped(const std::string& c) {
    if (c.size() != 1) return std::nullopt;
    for (const KeyRow& row : keyTable())
        if (row.letter && row.letter == c[0]) return row.letterKey;
    const std::optional<RemoteKey> digit = remoteKeyNamed(c);
    if (digit && isDigitKey(*digit)) return digit;
    return std::nullopt;
}

// Cells are not escaped, so a | in the table's texts would split its column.
std::string keyTableMarkdown() {
    std::string out = "| Key | Remote | In the player | In the setup dialog |\n|---|---|---|---|\n";
    for (const KeyRow& r : keyTable())
        out +=
            std::string("| ") + r.keyboard + " | " + r.remote + " | " + r.player + " | " + r.setup + " |\n";
    return out;
}

std::vector<std::string> keyListLines(int width) {
    const char* const header[] = {"Key", "Remote", "In the player", "In the setup dialog"};
    // The first two columns as wide as their longest cell, the other two share the rest.
    size_t keyWidth = std::char_traits<char>::length(header[0]);
    size_t remoteWidth = std::char_traits<char>::length(header[1]);
    for (const KeyRow& r : keyTable()) {
        keyWidth = std::max(keyWidth, std::char_traits<char>::length(r.keyboard));
        remoteWidth = std::max(remoteWidth, std::char_traits<char>::length(r.remote));
    }
    const int fixed = static_cast<int>(keyWidth + remoteWidth) + 3;  // three gaps of one
    // The longest cells are "Left, Right" (11) and "left right" (10), so `fixed` is 24, and at
    // width 80 each text column gets (80 - 24) / 2 = 28. The floor of 12 means that below a width
    // of 48 lines can come out wider than asked.
    const int placeWidth = std::max(12, (width - fixed) / 2);
    const auto row = [&](const char* k, const char* rem, const char* p, const char* s) {
        const std::vector<std::string> player = wrapWords(p, placeWidth);
        const std::vector<std::string> setup = wrapWords(s, placeWidth);
        std::vector<std::string> out;
        // The longer text sets the number of lines, and at least one is made so that the key shows
        // even without text; the key and its remote name stand on the first line alone.
        for (size_t i = 0; i < std::max<size_t>({1, player.size(), setup.size()}); ++i) {
            std::string line = padded(i == 0 ? k : "", keyWidth) + ' ' +
                               padded(i == 0 ? rem : "", remoteWidth) + ' ' +
                               padded(i < player.size() ? player[i] : "", placeWidth) + ' ' +
                               (i < setup.size() ? setup[i] : "");
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out.push_back(line);
        }
        return out;
    };
    std::vector<std::string> lines = {"Keys (the box's remote)", ""};
    for (const std::string& l : row(header[0], header[1], header[2], header[3])) lines.push_back(l);
    for (const KeyRow& r : keyTable())
        for (const std::string& l : row(r.keyboard, r.remote, r.player, r.setup)) lines.push_back(l);
    lines.push_back("");
    for (const std::string& note : keyTableNotes())
        for (const std::string& l : wrapWords(note, std::max(20, width))) lines.push_back(l);
    return lines;
}

}  // namespace sim
