/*
 * Checks the JSON dump of the toolkit's windows, and the font size the skin reports. The first
 * test compares a whole dump, which fixes field order and escaping. The second searches for
 * fragments at three stages: window shown, field being edited, and window hidden beside a message
 * box. Each dump shows the widgets as they are at the call, so the steps between dumps must keep
 * their order.
 */
#include "toolkit/dump.h"

#include "echeckbox.h"
#include "elistbox.h"
#include "emessagebox.h"
#include "eskin.h"
#include "estatusbar.h"
#include "etextinputfield.h"
#include "ewindow.h"
#include "toolkit/keys.h"
#include "toolkit/skin.h"
#include "toolkit_fixture.h"

using DumpTest = ToolkitTest;

TEST_F(DumpTest, ExactLineForAWindowWithAButtonAndAList) {
    EXPECT_EQ(sim::dumpJson(), "{\"windows\":[]}");

    eWindow w;
    w.cmove(ePoint(70, 150));
    w.cresize(eSize(580, 310));
    w.setText(" Tonfara");
    auto* b = new eButton(&w);
    b->move(ePoint(280, 220));
    b->resize(eSize(80, 30));
    b->setShortcut("red");
    b->setText("<<");
    auto* list = new eListBox<eListBoxEntryText>(&w);
    list->move(ePoint(10, 10));
    list->resize(eSize(260, 300));
    // The inner quotes are there to be escaped: the dump must carry them as \".
    list->setHelpText("pick \"one\"");
    new eListBoxEntryText(list, "a.ogg");
    new eListBoxEntryText(list, "b.ogg");
    w.show();
    // Moves the focus off the button, the first focusable child, so the dump has focus false there
    // and true on the list.
    w.setFocus(list);

    // Children come in creation order, and the cursor is 0 because the first entry appended takes
    // it.
    EXPECT_EQ(
        sim::dumpJson(),
        "{\"windows\":[{\"class\":\"eWindow\",\"title\":\" Tonfara\",\"x\":70,\"y\":150,\"w\":580,\"h\":310,"
        "\"visible\":true,\"children\":["
        "{\"class\":\"eButton\",\"text\":\"<<\",\"x\":280,\"y\":220,\"w\":80,\"h\":30,\"visible\":true,"
        "\"focus\":false,\"shortcut\":\"red\",\"help\":\"\"},"
        "{\"class\":\"eListBox\",\"text\":\"\",\"x\":10,\"y\":10,\"w\":260,\"h\":300,\"visible\":true,"
        "\"focus\":true,\"shortcut\":null,\"help\":\"pick \\\"one\\\"\",\"entries\":[\"a.ogg\",\"b.ogg\"],"
        "\"cursor\":0}]}]}");
}

TEST_F(DumpTest, WindowOrderClassesAndPerClassFields) {
    struct Player : eWindow {};  // a class derived from eWindow dumps as eWindow
    Player player;
    auto* list = new eListBox<eListBoxEntryText>(&player);
    // Being hidden, the list leaves the focus to the field. Being empty, it dumps entries as []
    // and its cursor as null.
    list->hide();
    auto* field = new eTextInputField(&player);
    field->setHelpText("Press OK to edit");
    field->editHelpText = "Entering Path";
    auto* box = new eCheckbox(&player, 1);
    auto* bar = new eStatusBar(&player);
    (void)box;
    (void)bar;
    player.show();  // the field is the first focusable visible child

    const std::string shown = sim::dumpJson();
    EXPECT_NE(shown.find("\"class\":\"eWindow\""), std::string::npos);
    EXPECT_NE(shown.find("\"visible\":false,\"focus\":false,\"shortcut\":null,\"help\":\"\",\"entries\":[],"
                         "\"cursor\":null}"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\"class\":\"eCheckbox\""), std::string::npos);
    EXPECT_NE(shown.find("\"checked\":true}"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"focus\":true,\"shortcut\":null,\"help\":\"Press OK to edit\",\"editing\":false}"),
              std::string::npos)
        << shown;
    // Nothing sets the bar's text here: it shows the help text of the focused field, and
    // editHelpText once ok starts editing.
    EXPECT_NE(shown.find("{\"class\":\"eStatusBar\",\"text\":\"Press OK to edit\""), std::string::npos)
        << shown;

    sim::pressKey("ok");
    const std::string editing = sim::dumpJson();
    EXPECT_NE(editing.find("\"editing\":true}"), std::string::npos) << editing;
    EXPECT_NE(editing.find("{\"class\":\"eStatusBar\",\"text\":\"Entering Path\""), std::string::npos)
        << editing;

    // A hidden window stays in the dump with visible false. This one was never placed or sized, so
    // its four numbers are expected to be 0.
    player.hide();
    eMessageBox msg("line one\nline two", "About...", eMessageBox::btOK, eMessageBox::btOK);
    const std::string both = sim::dumpJson();
    const size_t playerAt = both.find("\"class\":\"eWindow\"");
    const size_t boxAt = both.find(
        "{\"class\":\"eMessageBox\",\"title\":\"About...\","
        "\"text\":\"line one\\nline two\",");
    ASSERT_NE(boxAt, std::string::npos) << both;
    EXPECT_LT(playerAt, boxAt);  // creation order
    EXPECT_NE(both.find("\"title\":\"\",\"x\":0,\"y\":0,\"w\":0,\"h\":0,\"visible\":false"),
              std::string::npos)
        << both;
}

// Runs without the fixture, so it sets the default size itself and puts it back at the end for
// later tests.
TEST(SkinTest, FontSizeIsTheOnlyValue) {
    sim::setFontSize(sim::kDefaultFontSize);
    const eSkin* skin = eSkin::getActive();
    EXPECT_EQ(skin, eSkin::getActive());
    EXPECT_EQ(skin->queryValue("fontsize", 99), 20);
    // An unknown name returns the caller's default, here 7.
    EXPECT_EQ(skin->queryValue("colour", 7), 7);
    sim::setFontSize(32);
    EXPECT_EQ(skin->queryValue("fontsize", 20), 32);
    // A size of -1 counts as unset, so the caller's 18 comes back.
    sim::setFontSize(-1);
    EXPECT_EQ(skin->queryValue("fontsize", 18), 18);
    sim::setFontSize(sim::kDefaultFontSize);
}
