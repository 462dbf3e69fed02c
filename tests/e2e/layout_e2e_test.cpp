// The player window as boxsim's dump shows it at first display: both layouts,
// the skin's font size, the children in creation order and the file list.
#include <gtest/gtest.h>

#include <algorithm>

#include "boxsimrun.h"
#include "playerlayout.h"

namespace {

using testing_support::BoxsimResult;
using testing_support::Json;
using testing_support::TempRoot;

using testing_support::PlacedWidget;
using testing_support::PlayerLayout;

// One line per child, so a failing comparison shows every difference at once.
std::string describe(const std::string& cls, const std::string& text, int x, int y, int w, int h,
                     bool visible, const std::string& shortcut, bool focus) {
    return cls + " \"" + text + "\" (" + std::to_string(x) + "," + std::to_string(y) + ") " +
           std::to_string(w) + "x" + std::to_string(h) + (visible ? " shown" : " hidden") +
           " shortcut=" + shortcut + (focus ? " focus" : "");
}

std::string describe(const Json& child) {
    // Names a missing key, since looking one up would just read as null. "help" must be present
    // but is not compared.
    for (const char* key : {"class", "text", "x", "y", "w", "h", "visible", "focus", "shortcut", "help"})
        if (!child.has(key)) ADD_FAILURE() << "child without \"" << key << "\": " << child.text();
    return describe(child["class"].asString(), child["text"].asString(), child["x"].asInt(),
                    child["y"].asInt(), child["w"].asInt(), child["h"].asInt(), child["visible"].asBool(),
                    child["shortcut"].text(), child["focus"].asBool());
}

// Builds the expected line in the same form as the dumped one. The list box has its own height,
// the other widgets the row height of the font. A colour is put in quotes because text() writes a
// JSON string with them; no colour must match a JSON null.
std::string describe(const PlacedWidget& w, int rowHeight) {
    const bool list = std::string(w.cls) == "eListBox";
    return describe(w.cls, w.text, w.x, w.y, w.w, list ? testing_support::kListHeight : rowHeight, w.shown,
                    w.colour ? "\"" + std::string(w.colour) + "\"" : "null", w.focus);
}

// Runs boxsim once per layout and font size, each time in a fresh root, and compares the single
// dump with the layout's table.
TEST(LayoutThroughBoxsim, FirstDisplayInBothLayoutsAndFontSizes) {
    struct Case {
        const PlayerLayout& layout;
        int fontSize;  // 0: boxsim's default skin, whose font size is 20
        int rowHeight;
    };
    std::vector<Case> cases;
    for (const PlayerLayout* layout : {&testing_support::kNormalLayout, &testing_support::kSmallLayout}) {
        cases.push_back({*layout, 0, 30});
        // Size 20 is already covered by the default skin case above, so it is not run twice.
        for (const testing_support::FontRow& f : testing_support::kFontRows)
            if (f.fontSize != 20) cases.push_back({*layout, f.fontSize, f.rowHeight});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mini=") + c.layout.mini + " fontsize " + std::to_string(c.fontSize));
        TempRoot root;
        testing_support::installDummyDecoder(root);
        const std::string music = root.mkdirs("music");
        // The extension must match whatever its case, and notes.txt must stay out of the list. The
        // files can be empty because nothing here plays them.
        for (const char* name : {"a.ogg", "notes.txt", "Beta.OGG"})
            root.write("music/" + std::string(name), "");
        root.mkdirs("music/old.ogg");  // a directory: not listed
        root.writeSettings(c.layout.mini, "0", music);

        std::vector<std::string> options = {"--keys", "dump,exit"};
        // For 0 the option is left out altogether, which is what selects the default skin.
        if (c.fontSize) options.insert(options.end(), {"--fontsize", std::to_string(c.fontSize)});
        const BoxsimResult r = testing_support::runBoxsim(root, options);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 1u) << r.out << r.err;

        const Json& windows = r.dumps[0]["windows"];
        ASSERT_EQ(windows.size(), 1u) << r.out;
        const Json& win = windows[0];
        EXPECT_EQ(win["class"].asString(), "eWindow");
        EXPECT_EQ(win["title"].asString(), " Tonfara");
        EXPECT_EQ(
            (std::vector<int>{win["x"].asInt(), win["y"].asInt(), win["w"].asInt(), win["h"].asInt()}),
            (std::vector<int>{c.layout.client.x, c.layout.client.y, c.layout.client.w, c.layout.client.h}));
        EXPECT_TRUE(win["visible"].asBool());

        const Json& children = win["children"];
        // Stops here on another count, because the loop and children[11] below index twelve
        // entries.
        ASSERT_EQ(children.size(), 12u) << win.text();
        std::vector<std::string> seen, expected;
        for (size_t i = 0; i < 12; ++i) {
            seen.push_back(describe(children[i]));
            expected.push_back(describe(c.layout.widgets[i], c.rowHeight));
        }
        // Comparing whole vectors checks the creation order too.
        EXPECT_EQ(seen, expected);

        const Json& list = children[11];
        // The expected names keep the order the directory gives, which need not be alphabetical;
        // the filter drops notes.txt and the directory old.ogg and leaves the two Ogg files.
        std::vector<std::string> oggs = testing_support::directoryOrder(music);
        oggs.erase(std::remove_if(oggs.begin(), oggs.end(),
                                  [](const std::string& n) { return n != "a.ogg" && n != "Beta.OGG"; }),
                   oggs.end());
        EXPECT_EQ(list["entries"].strings(), oggs);
        // Compared as text, so a null or missing cursor cannot pass for 0.
        EXPECT_EQ(list["cursor"].text(), "0");
    }
}

}  // namespace
