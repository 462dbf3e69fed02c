#include "toolkit/keys.h"

#include <memory>
#include <string>
#include <vector>

#include "echeckbox.h"
#include "elabel.h"
#include "elistbox.h"
#include "etextinputfield.h"
#include "ewindow.h"
#include "toolkit_fixture.h"

namespace {

// A window with one of each kind of child, in this creation order:
// label (takes no focus), hidden button "A", button "B", list "L" (3 entries),
// check box "C", text field "T", button "S" on blue, hidden button "H" on red.
struct Form {
    eWindow window;
    eButton* b;
    eListBox<eListBoxEntryText>* list;
    eCheckbox* check;
    eTextInputField* field;
    int pressedB = 0, pressedBlue = 0, pressedRed = 0;
    std::vector<std::string> chosen;

    Form() {
        new eLabel(&window);
        eButton* a = button("A");
        a->hide();
        b = button("B");
        b->selected.connect([this] { ++pressedB; });
        list = new eListBox<eListBoxEntryText>(&window);
        list->setText("L");
        for (const char* name : {"one", "two", "three"}) new eListBoxEntryText(list, name);
        list->selected.connect([this](eListBoxEntry* e) { chosen.push_back(e->getText()); });
        check = new eCheckbox(&window, 0);
        check->setText("C");
        field = new eTextInputField(&window);
        field->setText("T");
        eButton* s = button("S");
        s->setShortcut("blue");
        s->selected.connect([this] { ++pressedBlue; });
        eButton* h = button("H");
        h->setShortcut("red");
        h->hide();
        h->selected.connect([this] { ++pressedRed; });
        window.show();
    }

    eButton* button(const char* text) {
        auto* w = new eButton(&window);
        w->setText(text);
        return w;
    }

    std::string focusName() const {
        return window.getFocus() ? std::string(window.getFocus()->getText()) : "none";
    }

    void press(const std::string& keys) {
        for (const std::string& k : sim::splitSteps(keys)) sim::pressKey(k);
    }
};

}  // namespace

using KeysTest = ToolkitTest;

TEST_F(KeysTest, FocusRuleAndArrows) {
    struct Row {
        const char* keys;
        const char* focus;
        int cursor;
    } rows[] = {
        {"", "B", 0},  // first focusable visible child
        {"right", "L", 0},
        {"left", "S", 0},  // wraps, skipping hidden H and A and the label
        {"down", "L", 0},  // up/down move the focus off a button...
        {"up", "S", 0},
        {"right,down,down", "L", 2},  // ...but move the cursor of a focused list
        {"right,up", "L", 2},         // list cursor wraps backwards
        {"right,right,right", "T", 0},
        {"right,right,right,right,right", "B", 0},  // full circle
        {"right,right,right,ok,up,down", "T", 0},   // an edited field keeps the focus
    };
    for (const Row& r : rows) {
        Form f;
        f.press(r.keys);
        EXPECT_EQ(f.focusName(), r.focus) << r.keys;
        EXPECT_EQ(f.list->getCurrentIndex(), r.cursor) << r.keys;
    }
}

TEST_F(KeysTest, OkAndColourKeys) {
    Form f;
    EXPECT_TRUE(sim::pressKey("ok"));
    EXPECT_EQ(f.pressedB, 1);

    EXPECT_TRUE(sim::pressKey("blue"));  // the shortcut works wherever the focus is
    EXPECT_EQ(f.pressedBlue, 1);
    EXPECT_FALSE(sim::pressKey("red"));  // its button is hidden
    EXPECT_FALSE(sim::pressKey("green"));
    EXPECT_EQ(f.pressedRed, 0);
    EXPECT_FALSE(sim::pressKey("7"));  // digits only matter in a field being edited
    EXPECT_FALSE(sim::pressKey("no-such-key"));

    f.press("right,down,ok");
    EXPECT_EQ(f.chosen, std::vector<std::string>{"two"});

    f.press("right,ok");
    EXPECT_EQ(f.check->isChecked(), 1);
    f.press("ok");
    EXPECT_EQ(f.check->isChecked(), 0);
    EXPECT_EQ(f.pressedB, 1);
}

TEST_F(KeysTest, FocusedHiddenWidgetGetsNoKeys) {
    Form f;
    f.b->hide();  // keeps the focus, but may not act on it
    EXPECT_FALSE(sim::pressKey("ok"));
    EXPECT_EQ(f.pressedB, 0);
    f.press("right");
    EXPECT_EQ(f.focusName(), "L");
}

TEST_F(KeysTest, ExitClosesThroughTheWindowsEventHandler) {
    Form f;
    EXPECT_EQ(execWithKeys(f.window, "right,exit"), -1);
}

TEST_F(KeysTest, OverriddenEventHandlerCanConsumeExit) {
    struct Keeper : eWindow {
        int cancels = 0;
        std::vector<const eAction*> seen;
        int eventHandler(const eWidgetEvent& e) override {
            if (e.type == eWidgetEvent::evtAction) seen.push_back(e.action);
            if (e.type == eWidgetEvent::evtAction && e.action == &i_cursorActions->cancel) {
                ++cancels;
                return 1;
            }
            return eWindow::eventHandler(e);
        }
    } w;
    EXPECT_EQ(execWithKeys(w, "exit,ok,exit"), kStepsRanOut);  // never closed by exit
    EXPECT_EQ(w.cancels, 2);
    const std::vector<const eAction*> expected{&i_cursorActions->cancel, &i_cursorActions->ok,
                                               &i_cursorActions->cancel};
    EXPECT_EQ(w.seen, expected);  // ok on a window without focusable children reaches it too
}

TEST_F(KeysTest, ActiveWindowIsTheLastShownOrTheInnermostExec) {
    Form first;
    Form second;  // shown last
    sim::pressKey("ok");
    EXPECT_EQ(first.pressedB, 0);
    EXPECT_EQ(second.pressedB, 1);
    second.window.hide();
    sim::pressKey("ok");
    EXPECT_EQ(first.pressedB, 1);

    // A hidden window running exec still gets the keys.
    sim::KeyScript script;
    script.add("ok");
    script.finishInput();
    script.onExhausted = [&] { second.window.close(0); };
    script.install();
    second.window.exec();
    EXPECT_EQ(second.pressedB, 2);
    EXPECT_EQ(first.pressedB, 1);
}

TEST_F(KeysTest, HandlerMayDestroyTheWindowItIsIn) {
    auto* window = new eWindow;
    auto* b = new eButton(window);
    b->selected.connect([&window] {
        delete window;
        window = nullptr;
    });
    window->show();
    EXPECT_TRUE(sim::pressKey("ok"));
    EXPECT_EQ(window, nullptr);
    EXPECT_FALSE(sim::pressKey("ok"));  // no window left to take it
}
