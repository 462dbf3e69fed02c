/*
 * Drives message boxes with scripted remote keys and checks the buttons made from the flags, the
 * result of exec() and the trace record. The first test walks a table of flags and defaults, each
 * row on a box of its own. The second opens a box from a button's handler, so the box's exec runs
 * nested in the window's and one script feeds both.
 */
#include <string>

#include "ebutton.h"
#include "emessagebox.h"
#include "ewindow.h"
#include "services/trace.h"
#include "testing/test_hooks.h"
#include "toolkit_fixture.h"

using MessageBoxTest = ToolkitTest;

TEST_F(MessageBoxTest, ButtonsFromFlagsFocusOnTheDefault) {
    struct Row {
        int flags;
        int def;
        const char* keys;
        int result;
        const char* buttons;
    } rows[] = {
        {eMessageBox::btOK, eMessageBox::btOK, "ok", eMessageBox::btOK, "OK"},
        {eMessageBox::btOK, eMessageBox::btOK, "exit", -1, "OK"},
        {eMessageBox::btYes | eMessageBox::btNo, eMessageBox::btNo, "ok", eMessageBox::btNo, "Yes No"},
        {eMessageBox::btYes | eMessageBox::btNo, eMessageBox::btNo, "left,ok", eMessageBox::btYes, "Yes No"},
        {eMessageBox::btOK | eMessageBox::btCancel, 0, "ok", eMessageBox::btOK,
         "OK Cancel"},  // no default: first
    };
    for (const Row& r : rows) {
        // A fresh box per row, so focus starts on that row's default: with btNo as default "ok"
        // alone gives btNo, while "left,ok" moves to Yes first and gives btYes.
        eMessageBox box("text", "caption", r.flags, r.def, 0);
        std::string buttons;
        for (const eWidget* c : box.getChildren()) buttons += (buttons.empty() ? "" : " ") + c->getText();
        EXPECT_EQ(buttons, r.buttons);
        EXPECT_EQ(execWithKeys(box, r.keys), r.result) << r.buttons << " with " << r.keys;
    }
}

TEST_F(MessageBoxTest, RecordsItselfAndRunsInsideAnotherWindowsExec) {
    eWindow player;
    auto* open = new eButton(&player);
    int boxResult = 0;
    open->selected.connect([&] {
        player.hide();
        eMessageBox box("not found", "Error", eMessageBox::btOK | eMessageBox::iconError, eMessageBox::btOK);
        box.show();
        boxResult = box.exec();
        box.hide();
        player.show();
    });
    sim::KeyScript script;
    // Holds the dump taken between the two "ok" steps, while the box is up; the last "exit" then
    // ends the player's exec with -1.
    std::string dumpInside;
    script.onDump = [&](const std::string& line) { dumpInside = line; };
    // The steps after "ok" are fed from inside the box's exec.
    EXPECT_EQ(execWithKeys(player, "ok,dump,ok,exit", script), -1);
    EXPECT_EQ(boxResult, eMessageBox::btOK);
    EXPECT_NE(dumpInside.find("\"class\":\"eMessageBox\",\"title\":\"Error\",\"text\":\"not found\""),
              std::string::npos)
        << dumpInside;
    // Comparing with a whole one-element vector also requires that the box is recorded once, not
    // again by show() or exec().
    EXPECT_EQ(sim::traceEvents("messagebox"),
              std::vector<std::string>{
                  "{\"ev\":\"messagebox\",\"text\":\"not found\",\"caption\":\"Error\",\"flags\":129}"});
}
