#include "toolkit/keys.h"

#include "echeckbox.h"
#include "elistbox.h"
#include "etextinputfield.h"
#include "toolkit/focus.h"
#include "toolkit/registry.h"

namespace sim {
namespace {

// The action a navigation key sends to the window, or null for other keys.
const eAction* actionFor(RemoteKey key) {
    const cursorActions& a = *i_cursorActions;
    switch (key) {
        case RemoteKey::up:
            return &a.up;
        case RemoteKey::down:
            return &a.down;
        case RemoteKey::left:
            return &a.left;
        case RemoteKey::right:
            return &a.right;
        case RemoteKey::ok:
            return &a.ok;
        case RemoteKey::exit:
            return &a.cancel;
        default:
            return nullptr;
    }
}

// The focused widget of the active window, if it is shown; keys never reach a
// hidden widget that still holds the focus.
eWidget* focusedWidget(eWidget* active) {
    eWidget* window = active->getTLW();
    eWidget* focus = window->getFocus();
    return focus && shownWithin(focus, window) ? focus : nullptr;
}

// OK on a button, or its colour key: a check box toggles, any other button is pressed.
void activate(eButton* button) {
    if (auto box = dynamic_cast<eCheckbox*>(button))
        box->setCheck(!box->isChecked());
    else
        button->press();
}

// While a field is edited it keeps the keys that edit it and the up/down keys
// (so the focus cannot wander off a field in the middle of an edit); ok ends the edit.
bool offerToTextField(eTextInputField& field, RemoteKey key) {
    if (!field.isEditing()) {
        if (key != RemoteKey::ok) return false;
        field.beginEditing();
        return true;
    }
    if (isDigitKey(key))
        field.insertText(keyName(key));
    else if (key == RemoteKey::backspace)
        field.deleteBackward();
    else if (key == RemoteKey::left)
        field.moveCursor(-1);
    else if (key == RemoteKey::right)
        field.moveCursor(+1);
    else if (key == RemoteKey::yellow)
        field.toggleCase();
    else if (key == RemoteKey::ok)
        field.endEditing();
    else if (key != RemoteKey::up && key != RemoteKey::down)
        return false;
    return true;
}

bool offerToListBox(eListBoxBase& list, RemoteKey key) {
    if (key == RemoteKey::up) {
        list.goPrev();
        return true;
    }
    if (key == RemoteKey::down) {
        list.goNext();
        return true;
    }
    if (key == RemoteKey::ok) {
        if (eListBoxEntry* entry = list.getCurrentEntry()) list.selected.emit(entry);
        return true;
    }
    return false;
}

bool offerToFocused(eWidget& focus, RemoteKey key) {
    if (auto field = dynamic_cast<eTextInputField*>(&focus)) return offerToTextField(*field, key);
    if (auto list = dynamic_cast<eListBoxBase*>(&focus)) return offerToListBox(*list, key);
    if (auto button = dynamic_cast<eButton*>(&focus)) {
        if (key != RemoteKey::ok) return false;
        activate(button);
        return true;
    }
    return false;
}

eButton* findShortcut(eWidget* window, eWidget* w, const std::string& colour) {
    for (eWidget* child : w->getChildren()) {
        if (auto b = dynamic_cast<eButton*>(child);
            b && b->hasShortcut() && b->getShortcut() == colour && shownWithin(b, window))
            return b;
        if (eButton* b = findShortcut(window, child, colour)) return b;
    }
    return nullptr;
}

}  // namespace

// Each stage returns as soon as a handler ran: the handler may have destroyed
// the widget it was given, or the whole window, so nothing is touched afterwards.
bool pressKey(RemoteKey key) {
    eWidget* active = activeWindow();
    if (!active) return false;

    if (eWidget* focus = focusedWidget(active))
        if (offerToFocused(*focus, key)) return true;

    if (isColourKey(key)) {
        eWidget* window = active->getTLW();
        if (eButton* b = findShortcut(window, window, keyName(key))) {
            activate(b);
            return true;
        }
        return false;
    }

    if (const eAction* action = actionFor(key))
        return active->eventHandler(eWidgetEvent(eWidgetEvent::evtAction, 0, action)) != 0;
    return false;  // digits and backspace outside a field being edited
}

bool pressKey(const std::string& keyName) {
    const std::optional<RemoteKey> key = remoteKeyNamed(keyName);
    return key && pressKey(*key);
}

void typeText(const std::string& chars) {
    eWidget* active = activeWindow();
    if (!active) return;
    auto field = dynamic_cast<eTextInputField*>(focusedWidget(active));
    if (!field) return;
    if (!field->isEditing()) field->beginEditing();
    field->insertText(chars);
}

}  // namespace sim
