// The toolkit's change count: every change the screen shows moves it, reading
// the widgets (as a dump or a redraw does) does not.
#include "toolkit/changecount.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ebutton.h"
#include "echeckbox.h"
#include "edecoder.h"
#include "elistbox.h"
#include "etextinputfield.h"
#include "ewindow.h"
#include "toolkit/dump.h"
#include "toolkit/keys.h"
#include "toolkit/skin.h"
#include "toolkit_fixture.h"

using ChangeCountTest = ToolkitTest;

// Each row runs one change and compares the count just before and after it. The rows share the
// same widgets and run top to bottom, so each starts from the state the earlier ones left: the
// field gets the focus before ok starts editing it, and typing comes after that.
TEST_F(ChangeCountTest, EveryShownChangeMovesItAndReadingDoesNot) {
    eWindow w;
    auto* button = new eButton(&w);
    auto* box = new eCheckbox(&w);
    auto* field = new eTextInputField(&w);
    auto* list = new eListBox<eListBoxEntryText>(&w);
    // Two entries let goNext move the cursor from 0 to 1; with a single entry it would wrap back
    // to where it was.
    new eListBoxEntryText(list, "a");
    new eListBoxEntryText(list, "b");
    w.show();
    const struct {
        const char* what;
        std::function<void()> change;
    } rows[] = {
        {"text", [&] { button->setText("x"); }},
        {"help text", [&] { button->setHelpText("help"); }},
        {"shortcut", [&] { button->setShortcut("red"); }},
        {"move", [&] { button->move(ePoint(5, 5)); }},
        {"resize", [&] { button->resize(eSize(50, 20)); }},
        {"hide", [&] { button->hide(); }},
        {"show", [&] { button->show(); }},
        {"focus", [&] { w.setFocus(field); }},
        {"field edit", [&] { sim::pressKey(sim::RemoteKey::ok); }},
        {"typing", [&] { field->insertText("7"); }},
        {"check", [&] { box->setCheck(1); }},
        {"list cursor", [&] { list->goNext(); }},
        {"list cleared", [&] { list->clearList(); }},
        {"window place", [&] { w.cmove(ePoint(10, 10)); }},
        {"font size", [] { sim::setFontSize(24); }},
        {"video plane", [] { Decoder::Set(); }},
        {"widget made", [&] { new eButton(&w); }},
    };
    for (const auto& row : rows) {
        // Read afresh for each row. Only growth is required, so one change may raise the count by
        // more than one.
        const std::uint64_t before = sim::changeCount();
        row.change();
        EXPECT_GT(sim::changeCount(), before) << row.what;
    }
    // Taken again after the last row, so the comparison below covers just the two reads.
    const std::uint64_t before = sim::changeCount();
    (void)sim::dumpJson();
    (void)button->getText();
    EXPECT_EQ(sim::changeCount(), before) << "reading the widgets changed nothing";
}
