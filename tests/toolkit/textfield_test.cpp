/*
 * Tests a text input field through the input a remote gives it: key presses and typed text, sent
 * straight to the toolkit without a script or a modal exec. Each case shows a window first so that
 * a widget has the focus, then compares the text, the cursor and the editing state. The cursor
 * counts characters from the start of the text, and editing keys act only once editing has begun.
 */
#include <string>
#include <vector>

#include "etextinputfield.h"
#include "ewindow.h"
#include "toolkit/keys.h"
#include "toolkit_fixture.h"

using TextFieldTest = ToolkitTest;

TEST_F(TextFieldTest, EditingOnTheRemote) {
    struct Row {
        const char* start;
        int maxChars;
        std::vector<std::string> steps;  // keys, or "text:CHARS"
        const char* text;
        unsigned cursor;
        bool editing;
    } rows[] = {
        {"", 0, {"ok", "1", "2", "3", "ok"}, "123", 3, false},
        {"abc", 0, {"ok", "left", "left", "text:XY"}, "aXYbc", 3, true},  // inserts at the cursor
        {"abc", 0, {"ok", "left", "backspace"}, "ac", 1, true},           // removes before the cursor
        {"abc", 0, {"ok", "left", "left", "left", "backspace"}, "abc", 0, true},
        {"ab", 0, {"ok", "right", "right"}, "ab", 2, true},                   // the cursor stays in the text
        {"ab", 3, {"text:cdef"}, "abc", 3, true},                             // text: starts editing; bound
        {"abcdef", 3, {"ok", "text:x", "9", "backspace"}, "abcde", 5, true},  // longer text kept whole
        {"ab", 0, {"ok", "yellow"}, "aB", 2, true},
        {"aB", 0, {"ok", "yellow", "left", "yellow"}, "Ab", 1, true},
        {"a1", 0, {"ok", "yellow"}, "a1", 2, true},             // no case to toggle
        {"x", 0, {"1", "backspace", "yellow"}, "x", 0, false},  // not editing: keys pass by
    };
    // For "abc" with ok, left, left, text:XY: ok puts the cursor at the end, 3; two lefts bring it
    // to 1; XY goes in there, giving "aXYbc" with the cursor at 3.
    for (const Row& r : rows) {
        eWindow w;
        auto* field = new eTextInputField(&w);
        field->setText(r.start);
        // The bound limits typing, not text already set: "abcdef" with a bound of 3 stays whole,
        // refuses "x" and "9", and backspace then leaves "abcde".
        field->maxChars = r.maxChars;
        w.show();
        for (const std::string& step : r.steps) {
            if (step.rfind("text:", 0) == 0)
                sim::typeText(step.substr(5));
            else
                sim::pressKey(step);
        }
        EXPECT_EQ(field->getText(), r.text) << r.start << " row ending " << r.steps.back();
        EXPECT_EQ(field->cursorPosition(), r.cursor) << r.start << " row ending " << r.steps.back();
        EXPECT_EQ(field->isEditing(), r.editing) << r.start << " row ending " << r.steps.back();
    }
}

TEST_F(TextFieldTest, TextGoesOnlyToAFocusedField) {
    eWindow w;
    auto* button = new eButton(&w);
    auto* field = new eTextInputField(&w);
    field->setText("keep");
    w.show();
    // The button was created first and takes the focus; without this the typing below would prove
    // nothing about an unfocused field.
    ASSERT_TRUE(button->hasFocus());
    sim::typeText("zz");
    EXPECT_EQ(field->getText(), "keep");
    EXPECT_FALSE(field->isEditing());
}

TEST_F(TextFieldTest, SetTextWhileEditingKeepsTheCursorInside) {
    eWindow w;
    auto* field = new eTextInputField(&w);
    field->setText("a long text");
    w.show();
    sim::pressKey("ok");
    // The cursor stood at 11, the end of the old text, and has to come back to 2 or less; "abc"
    // shows that it lands at the end of "ab".
    field->setText("ab");
    sim::typeText("c");
    EXPECT_EQ(field->getText(), "abc");
}
