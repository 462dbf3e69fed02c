/*
 * Writes the widget tree as JSON by appending to one string. dumpJson walks the top-level windows,
 * appendWindow writes each one and calls appendChild for its direct children, and deeper
 * descendants are not visited. Keys that only some widgets have are chosen by dynamic_cast, so
 * derived classes get them too.
 */
#include "toolkit/dump.h"

#include "echeckbox.h"
#include "elistbox.h"
#include "emessagebox.h"
#include "estatusbar.h"
#include "etextinputfield.h"
#include "services/trace.h"
#include "toolkit/registry.h"
#include "toolkit/statustext.h"

namespace sim {
namespace {

const char* boolText(bool b) {
    return b ? "true" : "false";
}

void appendGeometry(std::string& out, const eWidget& w) {
    // Each piece starts with a comma, so the caller must already have written at least one key of
    // the object.
    out += ",\"x\":" + std::to_string(w.getPosition().x);
    out += ",\"y\":" + std::to_string(w.getPosition().y);
    out += ",\"w\":" + std::to_string(w.getSize().width);
    out += ",\"h\":" + std::to_string(w.getSize().height);
    out += ",\"visible\":";
    out += boolText(w.isVisible());
}

void appendChild(std::string& out, const eWidget& w) {
    const bool isStatusBar = dynamic_cast<const eStatusBar*>(&w) != nullptr;
    out += "{\"class\":" + jsonQuote(w.getClassName());
    out += ",\"text\":" + jsonQuote(isStatusBar ? statusText(&w) : std::string(w.getText()));
    appendGeometry(out, w);
    out += ",\"focus\":";
    out += boolText(w.hasFocus());
    // The unquoted null tells a widget without a shortcut from one whose shortcut is a string.
    out += ",\"shortcut\":" + (w.hasShortcut() ? jsonQuote(w.getShortcut()) : std::string("null"));
    out += ",\"help\":" + jsonQuote(w.getHelpText());

    if (auto list = dynamic_cast<const eListBoxBase*>(&w)) {
        out += ",\"entries\":[";
        bool first = true;
        for (const eListBoxEntry* e : list->getEntries()) {
            if (!first) out += ',';
            first = false;
            // An entry class without a text of its own yields "", not a gap, so array positions
            // still match the cursor index.
            out += jsonQuote(e->getText());
        }
        out += "],\"cursor\":";
        // An empty list has index -1, which is written as null; the first entry is 0.
        out += list->getCurrentIndex() >= 0 ? std::to_string(list->getCurrentIndex()) : std::string("null");
    }
    if (auto box = dynamic_cast<const eCheckbox*>(&w)) {
        out += ",\"checked\":";
        out += boolText(box->isChecked() != 0);
    }
    if (auto field = dynamic_cast<const eTextInputField*>(&w)) {
        out += ",\"editing\":";
        out += boolText(field->isEditing());
    }
    out += '}';
}

void appendWindow(std::string& out, const eWidget& w) {
    out += "{\"class\":" + jsonQuote(w.getClassName());
    out += ",\"title\":" + jsonQuote(w.getText());
    // A message box carries its message apart from its title, so only it gets a "text" key at
    // window level.
    if (auto box = dynamic_cast<const eMessageBox*>(&w)) out += ",\"text\":" + jsonQuote(box->getMessage());
    appendGeometry(out, w);
    out += ",\"children\":[";
    bool first = true;
    for (const eWidget* child : w.getChildren()) {
        if (!first) out += ',';
        first = false;
        appendChild(out, *child);
    }
    out += "]}";
}

}  // namespace

std::string dumpJson() {
    std::string out = "{\"windows\":[";
    bool first = true;
    for (const eWidget* w : topLevelWindows()) {
        if (!first) out += ',';
        first = false;
        appendWindow(out, *w);
    }
    out += "]}";
    return out;
}

}  // namespace sim
