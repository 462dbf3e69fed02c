// The player window's layout in both sizes, and its switch after the settings change.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "playerfixture.h"
#include "playerlayout.h"

using LayoutChoice = testing_support::PlayerTest;

namespace testing_support {
// Short names for the parameters in failure messages.
void PrintTo(const PlayerLayout& layout, std::ostream* os) {
    *os << "mini=" << layout.mini;
}
// GoogleTest finds this overload through the namespace of its argument, so it has to stay in
// testing_support beside FontRow; in the unnamed namespace below it would not be picked up.
void PrintTo(const FontRow& font, std::ostream* os) {
    *os << "fontsize " << font.fontSize;
}
}  // namespace testing_support

namespace {

using testing_support::kFontRows;
using testing_support::PlacedWidget;
using testing_support::PlayerLayout;

// Turns a name from the layout table into the player's widget. The two arrays are matched by
// index, so they must keep the same order and length. An unknown name is recorded as a failure but
// does not stop the test, so the caller has to check for null before using the result.
eWidget* field(vorbisplay& w, const std::string& name) {
    eWidget* const fields[] = {w.bPrev,    w.bPlay,   w.bNext,  w.bPlaylist, w.bSetup, w.lbTitle,
                               w.lbArtist, w.lbAlbum, w.lbRate, w.lbChannel, w.lbTime, w.list};
    const char* const names[] = {"bPrev",    "bPlay",   "bNext",  "bPlaylist", "bSetup", "lbTitle",
                                 "lbArtist", "lbAlbum", "lbRate", "lbChannel", "lbTime", "list"};
    // 12 is the length of both arrays; a widget added to them without raising it would be reported
    // as unknown.
    for (size_t i = 0; i < 12; ++i)
        if (name == names[i]) return fields[i];
    ADD_FAILURE() << "no field " << name;
    return nullptr;
}

// PlayerTest is already a complete fixture, so only the parameter interface is mixed in. A
// parameter is one layout paired with one font row.
class Layout : public testing_support::PlayerTest,
               public ::testing::WithParamInterface<std::tuple<PlayerLayout, testing_support::FontRow>> {};

TEST_P(Layout, WidgetsStandWhereTheTableSays) {
    const PlayerLayout& layout = std::get<0>(GetParam());
    const testing_support::FontRow font = std::get<1>(GetParam());
    // Font size and settings must be in place before the player is made, because the checks look
    // at the window as its constructor left it.
    testing_support::setFontSize(font.fontSize);
    writeSettings(layout.mini, "0", musicDir());
    auto w = makePlayer();

    const eRect client = w->getClientRect();
    EXPECT_EQ((std::vector<int>{client.left(), client.top(), client.width(), client.height()}),
              (std::vector<int>{layout.client.x, layout.client.y, layout.client.w, layout.client.h}));
    EXPECT_EQ(w->getText(), " Tonfara");
    EXPECT_FALSE(w->isVisible()) << "the constructor does not show the window";
    EXPECT_EQ(w->fontsize, font.fontSize);

    for (const PlacedWidget& p : layout.widgets) {
        SCOPED_TRACE(p.name);
        eWidget* const widget = field(*w, p.name);
        ASSERT_NE(widget, nullptr);
        // The list keeps one height for all fonts, while the other widgets are one font row high.
        const int height = std::string(p.name) == "list" ? testing_support::kListHeight : font.rowHeight;
        EXPECT_EQ(widget->getPosition(), ePoint(p.x, p.y));
        EXPECT_EQ(widget->getSize(), eSize(p.w, height));
        EXPECT_EQ(widget->isVisible(), p.shown);
        // Comparing the two truth values also catches a widget that has the focus although the
        // table does not give it.
        EXPECT_EQ(w->getFocus() == widget, p.focus);
        // Labels and the list fail this cast and skip the button checks.
        if (auto* button = dynamic_cast<eButton*>(widget)) {
            EXPECT_EQ(button->getText(), p.text);
            EXPECT_TRUE(button->hasDeco());
            // A null colour in the table means the button must have no shortcut at all; otherwise
            // the shortcut and its pixmap carry the same name.
            EXPECT_EQ(button->hasShortcut(), p.colour != nullptr);
            if (p.colour) {
                EXPECT_EQ(button->getShortcut(), p.colour);
                EXPECT_EQ(button->getShortcutPixmap(), p.colour);
            }
        }
    }
    EXPECT_TRUE(w->list->hasDeco());
    EXPECT_EQ(w->list->getFlags(), 2);
    EXPECT_EQ(w->list->getItemHeight(), eListBoxEntryText::getEntryHeight());
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndFontSizes, Layout,
                         ::testing::Combine(::testing::Values(testing_support::kNormalLayout,
                                                              testing_support::kSmallLayout),
                                            ::testing::ValuesIn(kFontRows)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the rows need different font sizes. A layout whose
                             // mini is "1" with font size 20 would be called SmallFont20.
                             return std::string(std::get<0>(info.param).mini[0] == '1' ? "Small" : "Normal") +
                                    "Font" + std::to_string(std::get<1>(info.param).fontSize);
                         });

// Only the exact value "1" selects the small layout: even "1 " with a trailing blank gives the
// window 580 wide.
TEST_F(LayoutChoice, OtherMiniValuesGiveTheNormalLayout) {
    for (const char* miniValue : {"", "yes", "1 "}) {
        SCOPED_TRACE(miniValue);
        writeSettings(miniValue, "0", musicDir());
        auto w = makePlayer();
        EXPECT_EQ(w->getClientRect().width(), 580);
        EXPECT_TRUE(w->lbTime->isVisible());
        EXPECT_FALSE(w->list->isVisible()) << "the scan shows the list only for mini \"0\"";
    }
}

// Switches one living window from small to normal and back, so whatever a layout hides, the other
// has to show again.
TEST_F(LayoutChoice, SwitchingMiniReappliesTheLayout) {
    writeSettings("1", "0", musicDir());
    auto w = makePlayer();
    ASSERT_EQ(w->getClientRect().width(), 310);

    writeSettings("0", "0", musicDir());
    w->loadconf();
    EXPECT_EQ(w->getClientRect().width(), 580);
    // The casts give the braced list a single element type, which the loop needs because the
    // fields are pointers to different classes.
    for (eWidget* shown : {(eWidget*)w->lbArtist, (eWidget*)w->lbAlbum, (eWidget*)w->lbRate,
                           (eWidget*)w->lbChannel, (eWidget*)w->lbTime, (eWidget*)w->list})
        EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(w->getFocus(), w->list);

    writeSettings("1", "0", musicDir());
    // The normal layout left the focus on the list. Moving it to another widget first makes any
    // focus change by the small layout visible.
    w->setFocus(w->bNext);
    w->loadconf();
    EXPECT_EQ(w->getClientRect().width(), 310);
    EXPECT_FALSE(w->lbArtist->isVisible());
    EXPECT_FALSE(w->list->isVisible());
    EXPECT_EQ(w->getFocus(), w->bNext) << "the small layout leaves the focus alone";
    // The hidden list is still moved to the small layout's place.
    EXPECT_EQ(w->list->getPosition(), ePoint(10, 10));
}

}  // namespace
