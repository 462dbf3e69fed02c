#include "etextinputfield.h"

#include <algorithm>

#include "toolkit/changecount.h"

// The help widget is not used: the window's status bar follows the focus and
// shows editHelpText while the field is edited.
eTextInputField::eTextInputField(eWidget* parent, eLabel* descr, eStatusBar*, const char* deco)
    : eButton(parent, descr, 1, deco) {
    setClassName("eTextInputField");
}

eTextInputField::~eTextInputField() = default;

// Editing starts with the cursor after the last character.
void eTextInputField::beginEditing() {
    sim::noteChange();
    editing_ = true;
    cursor_ = static_cast<unsigned>(getText().size());
}

void eTextInputField::endEditing() {
    sim::noteChange();
    editing_ = false;
}

// The text may have been replaced with setText since the cursor last moved.
static unsigned clampedCursor(unsigned cursor, const eString& text) {
    return std::min<unsigned>(cursor, static_cast<unsigned>(text.size()));
}

// Typing brings no control characters (line feeds, tabs, NULs...) into the
// one-line field; the rest of what was typed goes in.
static eString withoutControls(const eString& chars) {
    eString kept;
    for (char c : chars) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) kept += c;
    }
    return kept;
}

void eTextInputField::insertText(const eString& typed) {
    sim::noteChange();
    const eString chars = withoutControls(typed);
    eString text = getText();
    cursor_ = clampedCursor(cursor_, text);
    size_t room = chars.size();
    if (maxChars > 0) {
        const size_t limit = static_cast<size_t>(maxChars);
        room = text.size() >= limit ? 0 : std::min(room, limit - text.size());
    }
    if (room == 0) return;
    text.insert(cursor_, chars, 0, room);
    cursor_ += static_cast<unsigned>(room);
    setText(text);
}

void eTextInputField::deleteBackward() {
    sim::noteChange();
    eString text = getText();
    cursor_ = clampedCursor(cursor_, text);
    if (cursor_ == 0) return;
    text.erase(cursor_ - 1, 1);
    --cursor_;
    setText(text);
}

void eTextInputField::moveCursor(int delta) {
    sim::noteChange();
    const long size = static_cast<long>(getText().size());
    const long at = std::clamp(static_cast<long>(clampedCursor(cursor_, getText())) + delta, 0L, size);
    cursor_ = static_cast<unsigned>(at);
}

// The remote has no shift key: yellow flips the case of the character just typed.
void eTextInputField::toggleCase() {
    sim::noteChange();
    eString text = getText();
    cursor_ = clampedCursor(cursor_, text);
    if (cursor_ == 0) return;
    char& c = text[cursor_ - 1];
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    else
        return;
    setText(text);
}
