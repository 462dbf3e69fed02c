// The setup dialog as a user drives it: opened with the Setup button, edited
// with the remote, saved with green or left with exit; and its About box.
#include "setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "playerfixture.h"
#include "scenario.h"
#include "services/trace.h"
#include "testing/test_hooks.h"

namespace {

using testing_support::Scenario;

// Places an executable script at /bin/vorbis under the test root before each test body. The tests
// then drive the real player and its dialog through key scenarios and read the widgets from steps
// that run in between.
class Setup : public testing_support::PlayerTest {
protected:
    Setup() { root.write("/bin/vorbis", "#!/bin/sh\n", 0755); }

    // Picks the first top-level window whose run-time type is T, or null when none is open. Tests
    // call it inside scenario steps, while the windows are alive; a null result for setup is also
    // how a test sees that the dialog has closed.
    template <class T>
    static T* window() {
        for (eWidget* w : sim::topLevelWindows())
            if (auto* t = dynamic_cast<T*>(w)) return t;
        return nullptr;
    }
    // From the player's first focus (>) to Setup, then OK.
    static constexpr const char* openSetup = "right,right,right,ok";
    // Reads the file anew on each call, so a step in the middle of a scenario sees what has been
    // saved up to then.
    std::string settingsText() const { return testing_support::readFile(root.settingsFile()); }
};

TEST_F(Setup, GeometryTextsAndHelp) {
    writeSettings("0", "0", musicDir());
    struct Child {
        const char* cls;
        const char* text;
        int x, y, w, h;
        const char* help;
        const char* shortcut;
    };
    // Rows stand in the dialog's child order, which the index tests below depend on. A null text
    // is not compared, a null shortcut means the child must have none, and the empty text of the
    // path field is replaced by the music directory.
    const Child expected[] = {
        {"eLabel", "Path:", 10, 10, 60, 30, "", nullptr},
        {"eTextInputField", "", 65, 10, 255, 30, "Press OK to edit", nullptr},
        {"eCheckbox", "use small window", 10, 50, 330, 30, "activated minimum window", nullptr},
        {"eCheckbox", "background-picture [mvi]", 10, 90, 330, 30, "activated Picture by next start",
         nullptr},
        {"eButton", "save", 10, 140, 130, 30, "save changes and return", "green"},
        {"eButton", "About...", 190, 140, 130, 30, "show current Info's", "blue"},
        {"eStatusBar", nullptr, 10, 190, 310, 30, "", nullptr},
    };
    // Set inside the step, so the test also fails if the step never runs; without it the
    // expectations in the step would be skipped unnoticed.
    bool checked = false;
    Scenario s;
    s.keys(openSetup).then([&] {
        setup* d = window<setup>();
        ASSERT_NE(d, nullptr);
        checked = true;
        EXPECT_FALSE(window<vorbisplay>()->isVisible()) << "the player hides while the dialog runs";
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->getText(), " Setup");
        const eRect r = d->getClientRect();
        EXPECT_EQ(r.topLeft(), ePoint(170, 180));
        EXPECT_EQ(r.size(), eSize(330, 220));
        // Has to be fatal: the loop reads seven children by index and would run past the end of a
        // shorter list.
        ASSERT_EQ(d->getChildren().size(), 7u);
        for (size_t i = 0; i < 7; ++i) {
            const eWidget* c = d->getChildren()[i];
            const Child& e = expected[i];
            SCOPED_TRACE(e.cls);
            EXPECT_STREQ(c->getClassName(), e.cls);
            if (e.text) {
                EXPECT_EQ(c->getText(), i == 1 ? eString(musicDir()) : eString(e.text));
            }
            EXPECT_EQ(c->getPosition(), ePoint(e.x, e.y));
            EXPECT_EQ(c->getSize(), eSize(e.w, e.h));
            EXPECT_EQ(c->getHelpText(), e.help);
            EXPECT_EQ(c->hasShortcut(), e.shortcut != nullptr);
            if (e.shortcut) {
                EXPECT_EQ(c->getShortcutPixmap(), e.shortcut);
            }
            // The path field, both buttons and the status bar carry a decoration; the label (0)
            // and the two check boxes (2 and 3) must not.
            const bool decorated = i == 1 || i == 4 || i == 5 || i == 6;
            EXPECT_EQ(c->hasDeco(), decorated);
        }
        EXPECT_EQ(d->pathInput->maxChars, 50);
        EXPECT_EQ(d->pathInput->editHelpText, "Entering Path (Yellow a>A)");
        EXPECT_EQ(d->getFocus(), d->pathInput) << "the toolkit's rule: the first child that takes the focus";
    });
    // The first exit closes the dialog, the second ends the player, which lets run() return.
    s.keys("exit,exit");
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(checked);
}

// A box is ticked for exactly "1". The value "1 " with a trailing space and the value "yes" both
// count as off, and saving replaces them with a plain 0.
TEST_F(Setup, CheckBoxesStartTickedOnlyForOneAndSaveWritesZeroOtherwise) {
    const struct {
        const char* mini;
        const char* background;
        int miniTicked, backgroundTicked;
        // Only the first two lines of the saved file; the path line is appended in the comparison,
        // as it depends on the test root.
        const char* saved;
    } cases[] = {
        {"1", "1", 1, 1, "mini=1\nbackground=1\n"},
        {"0", "0", 0, 0, "mini=0\nbackground=0\n"},
        {"", "", 0, 0, "mini=0\nbackground=0\n"},
        {"yes", "1 ", 0, 0, "mini=0\nbackground=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mini) + "/" + c.background);
        // The four cases share one fixture, so the host is reset before each one.
        testing_support::resetHost();
        writeSettings(c.mini, c.background, musicDir());
        // -1 is neither ticked nor unticked, so a step that did not run cannot match an expected
        // 0.
        int ticks[2] = {-1, -1};
        Scenario s;
        // In the small layout the list is hidden, so the focus path is the same.
        s.keys(openSetup).then([&] {
            ticks[0] = window<setup>()->miniBox->isChecked();
            ticks[1] = window<setup>()->backgroundBox->isChecked();
        });
        // Green saves and closes the dialog, so a single exit is enough to end the player.
        s.keys("green,exit");
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(ticks[0], c.miniTicked);
        EXPECT_EQ(ticks[1], c.backgroundTicked);
        EXPECT_EQ(settingsText(), std::string(c.saved) + "path=" + musicDir() + "\n");
    }
}

// A missing file and a file without a path line differ: the first gives the default "/", the
// second an empty field.
TEST_F(Setup, PathFieldStartsWithThePlayersPath) {
    const struct {
        const char* name;
        const char* settings;  // null: no file
        const char* field;
    } cases[] = {{"no settings file", nullptr, "/"}, {"no path line", "mini=0\n", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(root.settingsFile().c_str());
        // In the null case nothing is written, and the file stays absent because it was removed
        // just before.
        if (c.settings) root.write("/var/qelbar/config/rodere_varoer.conf", c.settings);
        eString field = "unset";
        Scenario s;
        s.keys(openSetup).then([&] { field = window<setup>()->pathInput->getText(); }).keys("exit,exit");
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(field, c.field);
    }
}

// With a root of /r the field starts as "/r/", typing "music" makes it "/r/music", and that text
// must reach both the settings file and the list without a restart of the player.
TEST_F(Setup, TypedPathIsSavedAndListedAtOnce) {
    writeSettings("0", "0", root.path("") + "/");
    root.write("music/new.ogg", "x");
    std::vector<std::string> listed;
    Scenario s;
    // The field holds the root's path; typing appends at the cursor.
    s.keys(openSetup).keys("ok,text:music,ok,green").then([&] {
        window<vorbisplay>()->list->forEachEntry(
            [&](eListBoxEntryText* e) { listed.push_back(e->getText()); });
    });
    s.keys("exit");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(settingsText(), "mini=0\nbackground=0\npath=" + root.path("") + "/music\n");
    EXPECT_EQ(listed, std::vector<std::string>{"new.ogg"});
}

// The path is over 300 characters, while the field's maxChars is 50. An untouched value must still
// be saved in full, so the limit may not cut what was loaded.
TEST_F(Setup, DeepPathIsKeptWholeWhenSaved) {
    std::string deep = musicDir();
    while (deep.size() < 300) deep += "/a-rather-long-folder-name";
    writeSettings("0", "0", deep);
    Scenario s;
    s.keys(openSetup).keys("green,exit");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(settingsText(), "mini=0\nbackground=0\npath=" + deep + "\n");
}

// Toggles the box on and off again within one run. From the path field, one "down" reaches the
// small-window box, OK toggles it and green saves; the player's width must go to 310 and back to
// 580.
TEST_F(Setup, SmallWindowBoxSwitchesTheLayoutAtOnce) {
    writeSettings("0", "0", musicDir());
    int widths[2] = {0, 0};
    bool labelShown = true;
    Scenario s;
    s.keys(openSetup).keys("down,ok,green").then([&] {
        widths[0] = window<vorbisplay>()->getClientRect().width();
        labelShown = window<vorbisplay>()->lbArtist->isVisible();
    });
    // And back: in the small layout the focus stayed where it was (on Setup).
    s.keys("ok,down,ok,green").then([&] { widths[1] = window<vorbisplay>()->getClientRect().width(); });
    s.keys("exit");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(widths[0], 310);
    EXPECT_FALSE(labelShown);
    EXPECT_EQ(widths[1], 580);
    EXPECT_EQ(settingsText(), "mini=0\nbackground=0\npath=" + musicDir() + "\n");
}

// The saved file holds background=1 at once, but a dialog reopened in the same run still shows the
// box unticked: it reflects the value from the start of the player, not the one just saved.
TEST_F(Setup, BackgroundBoxIsWrittenButShowsItsStartStateUntilTheNextStart) {
    writeSettings("0", "0", musicDir());
    int reopened = -1;
    std::string written;
    Scenario s;
    s.keys(openSetup).keys("down,down,ok,green").then([&] { written = settingsText(); });
    // Back in the normal layout the focus is on the list; Setup is one step left of it.
    s.keys("left,ok").then([&] {
        // Returns only from the step, so `reopened` then keeps its -1 and the check after the run
        // fails too.
        ASSERT_NE(window<setup>(), nullptr);
        reopened = window<setup>()->backgroundBox->isChecked();
    });
    s.keys("exit,exit");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(written, "mini=0\nbackground=1\npath=" + musicDir() + "\n");
    EXPECT_EQ(reopened, 0);
    // Parked and restored as it was at the start: the first stream never parked.
    EXPECT_EQ(sim::traceEvents("decoder.set").front(), "{\"ev\":\"decoder.set\",\"parms\":[256,8190]}");
}

// Appends "/x" to the path and ticks the small-window box, then opens the About box with blue. The
// dialog hides while the box is up, and must return with both edits still in its widgets and the
// file untouched.
TEST_F(Setup, AboutBoxLeavesUnsavedEditsAlone) {
    writeSettings("0", "0", musicDir());
    eString edited;
    int tick = -1;
    bool dialogHidden = false;
    Scenario s;
    s.keys(openSetup).keys("ok,text:/x,ok,down,ok,blue").then([&] {
        dialogHidden = !window<setup>()->isVisible();
    });
    s.keys("ok").then([&] {
        setup* d = window<setup>();
        edited = d->pathInput->getText();
        tick = d->miniBox->isChecked();
        EXPECT_TRUE(d->isVisible());
    });
    s.keys("exit,exit");
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(dialogHidden);
    EXPECT_EQ(edited, musicDir() + "/x");
    EXPECT_EQ(tick, 1);
    const auto boxes = sim::traceEvents("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "{\"ev\":\"messagebox\",\"text\":" + sim::jsonQuote(aboutText) +
                            ",\"caption\":\"About...\",\"flags\":1}");
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test.
    EXPECT_EQ(std::string(aboutText).rfind("Tonfara\n", 0), 0u);
    EXPECT_NE(std::string(aboutText).back(), '\n');
    EXPECT_EQ(settingsText(), "mini=0\nbackground=0\npath=" + musicDir() + "\n") << "nothing was saved";
}

// Tells three sources of the path apart: the one loaded at the start, the one typed, and the one
// put into the file meanwhile. After exit the player must show the last of these.
TEST_F(Setup, LeavingWithoutSavingWritesNothingYetRereadsAndRescans) {
    writeSettings("0", "0", musicDir());
    root.write("other/x.ogg", "x");
    const std::string changed = "mini=0\nbackground=0\npath=" + root.path("other") + "\n";
    std::vector<std::string> listed;
    eString path;
    Scenario s;
    // Written while the dialog is open, so only a reread on leaving can bring this path into the
    // player.
    s.keys(openSetup).then([&] { root.write("/var/qelbar/config/rodere_varoer.conf", changed); });
    s.keys("ok,text:/typed,ok,exit").then([&] {
        path = window<vorbisplay>()->path;
        window<vorbisplay>()->list->forEachEntry(
            [&](eListBoxEntryText* e) { listed.push_back(e->getText()); });
    });
    s.keys("exit");
    EXPECT_EQ(s.run(), 0);
    // Still the text written from the step, so the dialog neither saved the typed path nor
    // restored its old values.
    EXPECT_EQ(settingsText(), changed);
    EXPECT_EQ(path, root.path("other"));
    EXPECT_EQ(listed, std::vector<std::string>{"x.ogg"});
}

// rmdir succeeds only on an empty folder, so there is no settings file either. The player thus
// starts from the defaults and the save has nowhere to go.
TEST_F(Setup, SaveWithoutTheSettingsFolderSaysSoAndCloses) {
    ASSERT_EQ(::rmdir(root.path("/var/qelbar/config").c_str()), 0);
    bool dialogGone = false;
    eString path;
    Scenario s;
    // The box that says the save failed is dismissed with OK.
    s.keys(openSetup).keys("ok,text:/x,ok,green,ok").then([&] {
        dialogGone = window<setup>() == nullptr;
        path = window<vorbisplay>()->path;
    });
    s.keys("exit");
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(dialogGone);
    EXPECT_EQ(path, "/") << "the defaults, as before";
    // A failed save must not create the folder.
    EXPECT_FALSE(testing_support::exists(root.path("/var/qelbar/config")));
    EXPECT_EQ(
        sim::traceEvents("messagebox"),
        std::vector<std::string>{"{\"ev\":\"messagebox\",\"text\":\"The settings could not be saved:\\nNo "
                                 "such file or directory\",\"caption\":\"ERROR\",\"flags\":129}"});
}

// With two files queued by yellow, one plays and one waits. Opening the dialog must clear `app`
// but leave the waiting entry, and closing it must not start that entry.
TEST_F(Setup, OpeningSetupWhilePlayingEndsTheTrackAndKeepsTheQueue) {
    testing_support::FakeDecoder decoder(root);
    decoder.hold(true);
    addFile("A.ogg");
    addFile("B.ogg");
    writeSettings("0", "0", musicDir());
    size_t queued = 0;
    bool appCleared = false;
    Scenario s;
    s.keys("yellow,sleep:300").then([&] { ASSERT_EQ(decoder.runs().size(), 1u); });
    s.keys(openSetup).then([&] {
        vorbisplay* p = window<vorbisplay>();
        appCleared = p->app == nullptr;
        queued = p->playlist.size();
    });
    // The pause gives a restart time to show up before the queue and the number of decoder runs
    // are checked.
    s.keys("exit,sleep:1200").then([&] { EXPECT_EQ(window<vorbisplay>()->playlist.size(), 1u); });
    s.keys("exit");
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(appCleared);
    EXPECT_EQ(queued, 1u);
    EXPECT_EQ(decoder.runs().size(), 1u) << "nothing restarts";
    EXPECT_TRUE(sim::traceEvents("kill").empty()) << "deleted, not killed";
    // Signal 0 only probes for the process. -1 means that it is gone and has been reaped, since a
    // zombie would still be found.
    EXPECT_EQ(::kill(decoder.runs()[0].pid, 0), -1);
}

}  // namespace
