#include "toolkit/keys.h"

#include "echeckbox.h"
#include "elistbox.h"
#include "etextinputfield.h"
#include "toolkit/focus.h"
#include "toolkit/registry.h"

namespace sim {
namespace {

bool isColour(const std::string& key) {
    return key == "red" || key == "green" || key == "yellow" || key == "blue";
}
bool isDigit(const std::string& key) {
    return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}

// The action a navigation key sends to the window, or null for other keys.
const eAction* actionFor(const std::string& key) {
    const cursorActions& a = *i_cursorActions;
    if (key == "up") return &a.up;
    if (key == "down") return &a.down;
    if (key == "left") return &a.left;
    if (key == "right") return &a.right;
    if (key == "ok") return &a.ok;
    if (key == "exit") return &a.cancel;
    return nullptr;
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
bool offerToTextField(eTextInputField& field, const std::string& key) {
    if (!field.isEditing()) {
        if (key != "ok") return false;
        field.beginEditing();
        return true;
    }
    if (isDigit(key))
        field.insertText(key);
    else if (key == "backspace")
        field.deleteBackward();
    else if (key == "left")
        field.moveCursor(-1);
    else if (key == "right")
        field.moveCursor(+1);
    else if (key == "yellow")
        field.toggleCase();
    else if (key == "ok")
        field.endEditing();
    else if (key != "up" && key != "down")
        return false;
    return true;
}

bool offerToListBox(eListBoxBase& list, const std::string& key) {
    if (key == "up") {
        list.goPrev();
        return true;
    }
    if (key == "down") {
        list.goNext();
        return true;
    }
    if (key == "ok") {
        if (eListBoxEntry* entry = list.getCurrentEntry()) list.selected.emit(entry);
        return true;
    }
    return false;
}

bool offerToFocused(eWidget& focus, const std::string& key) {
    if (auto field = dynamic_cast<eTextInputField*>(&focus)) return offerToTextField(*field, key);
    if (auto list = dynamic_cast<eListBoxBase*>(&focus)) return offerToListBox(*list, key);
    if (auto button = dynamic_cast<eButton*>(&focus)) {
        if (key != "ok") return false;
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

bool isKeyName(const std::string& key) {
    return actionFor(key) || isColour(key) || isDigit(key) || key == "backspace";
}

// Each stage returns as soon as a handler ran: the handler may have destroyed
// the widget it was given, or the whole window, so nothing is touched afterwards.
bool pressKey(const std::string& key) {
    if (!isKeyName(key)) return false;
    eWidget* active = activeWindow();
    if (!active) return false;

    if (eWidget* focus = focusedWidget(active))
        if (offerToFocused(*focus, key)) return true;

    if (isColour(key)) {
        eWidget* window = active->getTLW();
        if (eButton* b = findShortcut(window, window, key)) {
            activate(b);
            return true;
        }
        return false;
    }

    if (const eAction* action = actionFor(key))
        return active->eventHandler(eWidgetEvent(eWidgetEvent::evtAction, 0, action)) != 0;
    return false;  // digits and backspace outside a field being edited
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
