#pragma once
// What each key of the PC keyboard does, in the player and in the setup
// dialog: one table that the README's "Keys" section, the front ends' key list
// (the ? key) and the test of both are made from, so that the three say the
// same. The cells are short so that the list fits an 80-column terminal.
#include <optional>
#include <string>
#include <vector>

#include "toolkit/remotekey.h"

namespace sim {

struct KeyRow {
    const char* keyboard;  // the PC keys
    const char* remote;    // the remote's keys, as the key script names them ("" for none)
    const char* player;    // what it does in the player
    const char* setup;     // what it does in the setup dialog
    // A letter that stands for a remote key outside a text field being edited.
    char letter = 0;
    RemoteKey letterKey = RemoteKey::ok;
};

const std::vector<KeyRow>& keyTable();
// Said under the table.
const std::vector<std::string>& keyTableNotes();

// The remote key a typed character stands for outside a text field: the
// table's letters and the digits.
std::optional<RemoteKey> remoteKeyForTyped(const std::string& utf8);

// The table in Markdown, as the README holds it (header, rule, rows).
std::string keyTableMarkdown();

// The key list as text columns: each cell wrapped at word boundaries to its
// column, the table no wider than `width` cells where it can be.
std::vector<std::string> keyListLines(int width);

}  // namespace sim
