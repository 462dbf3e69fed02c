// The player window as boxsim's dump shows it at first display: both layouts,
// the skin's font size, the children in creation order and the file list.
#include <gtest/gtest.h>

#include <algorithm>

#include "boxsim_run.h"

namespace {

using e2e::BoxsimResult;
using e2e::Json;
using testing_support::TempRoot;

struct Widget {
    const char* cls;
    const char* text;
    int x, y, w;
    bool visible;
    const char* shortcut;  // nullptr: none
    bool focus;
};

// One line per child, so a failing comparison shows every difference at once.
std::string describe(const std::string& cls, const std::string& text, int x, int y, int w, int h,
                     bool visible, const std::string& shortcut, bool focus) {
    return cls + " \"" + text + "\" (" + std::to_string(x) + "," + std::to_string(y) + ") " +
           std::to_string(w) + "x" + std::to_string(h) + (visible ? " shown" : " hidden") +
           " shortcut=" + shortcut + (focus ? " focus" : "");
}

std::string describe(const Json& child) {
    for (const char* key : {"class", "text", "x", "y", "w", "h", "visible", "focus", "shortcut", "help"})
        if (!child.has(key)) ADD_FAILURE() << "child without \"" << key << "\": " << child.text();
    return describe(child["class"].asString(), child["text"].asString(), child["x"].asInt(),
                    child["y"].asInt(), child["w"].asInt(), child["h"].asInt(), child["visible"].asBool(),
                    child["shortcut"].text(), child["focus"].asBool());
}

std::string describe(const Widget& w, int height) {
    return describe(w.cls, w.text, w.x, w.y, w.w, height, w.visible,
                    w.shortcut ? "\"" + std::string(w.shortcut) + "\"" : "null", w.focus);
}

// The five buttons and six labels, in the order the window creates them.
const Widget kNormal[] = {
    {"eButton", "<<", 280, 220, 80, true, "red", false},
    {"eButton", ">", 380, 220, 80, true, "green", true},
    {"eButton", ">>", 480, 220, 80, true, "blue", false},
    {"eButton", "Playlist", 280, 260, 160, true, "yellow", false},
    {"eButton", "Setup", 450, 260, 110, true, nullptr, false},
    {"eLabel", "", 280, 10, 290, true, nullptr, false},
    {"eLabel", "", 280, 40, 290, true, nullptr, false},
    {"eLabel", "", 280, 70, 290, true, nullptr, false},
    {"eLabel", "", 280, 100, 290, true, nullptr, false},
    {"eLabel", "", 280, 130, 290, true, nullptr, false},
    {"eLabel", "", 280, 160, 290, true, nullptr, false},
};
const Widget kMini[] = {
    {"eButton", "<<", 10, 50, 80, true, "red", false},
    {"eButton", ">", 110, 50, 80, true, "green", true},
    {"eButton", ">>", 210, 50, 80, true, "blue", false},
    {"eButton", "Playlist", 10, 90, 160, true, "yellow", false},
    {"eButton", "Setup", 180, 90, 110, true, nullptr, false},
    {"eLabel", "", 10, 10, 290, true, nullptr, false},
    {"eLabel", "", 280, 40, 290, false, nullptr, false},
    {"eLabel", "", 280, 70, 290, false, nullptr, false},
    {"eLabel", "", 280, 100, 290, false, nullptr, false},
    {"eLabel", "", 280, 130, 290, false, nullptr, false},
    {"eLabel", "", 280, 160, 290, false, nullptr, false},
};

TEST(LayoutThroughBoxsim, FirstDisplayInBothLayoutsAndFontSizes) {
    const struct {
        const char* mini;
        int fontSize;  // 0: boxsim's default skin, whose font size is 20
        int x, y, w, h;
        const Widget* widgets;
    } cases[] = {
        {"0", 0, 70, 150, 580, 310, kNormal},
        {"0", 30, 70, 150, 580, 310, kNormal},
        {"1", 0, 200, 400, 310, 140, kMini},
        {"1", 30, 200, 400, 310, 140, kMini},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mini=") + c.mini + " fontsize " + std::to_string(c.fontSize));
        TempRoot root;
        e2e::installDummyDecoder(root);
        const std::string music = root.mkdirs("music");
        for (const char* name : {"a.ogg", "notes.txt", "Beta.OGG"})
            root.write("music/" + std::string(name), "");
        root.mkdirs("music/old.ogg");  // a directory: not listed
        root.writeSettings(c.mini, "0", music);

        std::vector<std::string> options = {"--keys", "dump,exit"};
        if (c.fontSize) options.insert(options.end(), {"--fontsize", std::to_string(c.fontSize)});
        const BoxsimResult r = e2e::runBoxsim(root, options);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 1u) << r.out << r.err;

        const Json& windows = r.dumps[0]["windows"];
        ASSERT_EQ(windows.size(), 1u) << r.out;
        const Json& win = windows[0];
        EXPECT_EQ(win["class"].asString(), "eWindow");
        EXPECT_EQ(win["title"].asString(), " Tonfara");
        EXPECT_EQ((std::vector<int>{win["x"].asInt(), win["y"].asInt(), win["w"].asInt(), win["h"].asInt()}),
                  (std::vector<int>{c.x, c.y, c.w, c.h}));
        EXPECT_TRUE(win["visible"].asBool());

        const Json& children = win["children"];
        ASSERT_EQ(children.size(), 12u) << win.text();
        const int rowHeight = (c.fontSize ? c.fontSize : 20) + 10;
        std::vector<std::string> seen, expected;
        for (size_t i = 0; i < 11; ++i) {
            seen.push_back(describe(children[i]));
            expected.push_back(describe(c.widgets[i], rowHeight));
        }
        EXPECT_EQ(seen, expected);

        const Json& list = children[11];
        const bool listShown = std::string(c.mini) == "0";
        EXPECT_EQ(describe(list), describe("eListBox", "", 10, 10, 260, 300, listShown, "null", false));
        std::vector<std::string> oggs = testing_support::directoryOrder(music);
        oggs.erase(std::remove_if(oggs.begin(), oggs.end(),
                                  [](const std::string& n) { return n != "a.ogg" && n != "Beta.OGG"; }),
                   oggs.end());
        EXPECT_EQ(list["entries"].strings(), oggs);
        EXPECT_EQ(list["cursor"].text(), "0");
    }
}

}  // namespace
