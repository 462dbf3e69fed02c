// The player window's layout in both sizes, and its switch after the settings change.
#include <gtest/gtest.h>

#include "playerfixture.h"

using PlayerTestAlias = testing_support::PlayerTest;

namespace {

struct Box {
    int x, y, w, h;
    bool visible;
};

void expectBox(const eWidget* w, const Box& b, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(w->getPosition(), ePoint(b.x, b.y));
    EXPECT_EQ(w->getSize(), eSize(b.w, b.h));
    EXPECT_EQ(w->isVisible(), b.visible);
}

class Layout : public testing_support::PlayerTest, public ::testing::WithParamInterface<int> {};

TEST_P(Layout, BothLayoutsFollowTheClientSizeAndTheFontHeight) {
    const int fs = GetParam();
    testing_support::setFontSize(fs);
    const int h = fs + 10;
    for (const char* miniValue : {"0", "1"}) {
        SCOPED_TRACE(std::string("mini=") + miniValue);
        const bool small = std::string(miniValue) == "1";
        writeSettings(miniValue, "0", musicDir());
        auto w = makePlayer();

        const eRect client = w->getClientRect();
        EXPECT_EQ(client.left(), small ? 200 : 70);
        EXPECT_EQ(client.top(), small ? 400 : 150);
        EXPECT_EQ(client.width(), small ? 310 : 580);
        EXPECT_EQ(client.height(), small ? 140 : 310);
        EXPECT_EQ(w->getText(), " Tonfara");
        EXPECT_FALSE(w->isVisible()) << "the constructor does not show the window";

        const int W = client.width(), H = client.height();
        expectBox(w->bPrev, {W - 300, H - 90, 80, h, true}, "<<");
        expectBox(w->bPlay, {W - 200, H - 90, 80, h, true}, ">");
        expectBox(w->bNext, {W - 100, H - 90, 80, h, true}, ">>");
        expectBox(w->bPlaylist, {W - 300, H - 50, 160, h, true}, "Playlist");
        expectBox(w->bSetup, {W - 130, H - 50, 110, h, true}, "Setup");
        expectBox(w->lbTitle, {W - 300, 10, 290, h, true}, "title");
        eLabel* const column[] = {w->lbArtist, w->lbAlbum, w->lbRate, w->lbChannel, w->lbTime};
        for (int i = 0; i < 5; ++i) expectBox(column[i], {280, 40 + 30 * i, 290, h, !small}, "info label");
        expectBox(w->list, {10, 10, 260, 300, !small}, "list");

        // Positions do not depend on the font size: check the fixed table at 20.
        if (fs == 20 && !small) {
            EXPECT_EQ(w->bPrev->getPosition(), ePoint(280, 220));
            EXPECT_EQ(w->bSetup->getPosition(), ePoint(450, 260));
        }
        if (fs == 20 && small) {
            EXPECT_EQ(w->bPrev->getPosition(), ePoint(10, 50));
            EXPECT_EQ(w->lbTitle->getPosition(), ePoint(10, 10));
            EXPECT_EQ(w->bSetup->getPosition(), ePoint(180, 90));
        }

        const std::pair<eButton*, const char*> buttons[] = {{w->bPrev, "<<"},
                                                            {w->bPlay, ">"},
                                                            {w->bNext, ">>"},
                                                            {w->bPlaylist, "Playlist"},
                                                            {w->bSetup, "Setup"}};
        const char* const colours[] = {"red", "green", "blue", "yellow", nullptr};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(buttons[i].first->getText(), buttons[i].second);
            EXPECT_TRUE(buttons[i].first->hasDeco());
            EXPECT_EQ(buttons[i].first->hasShortcut(), colours[i] != nullptr);
            if (colours[i]) {
                EXPECT_EQ(buttons[i].first->getShortcut(), colours[i]);
                EXPECT_EQ(buttons[i].first->getShortcutPixmap(), colours[i]);
            }
        }
        EXPECT_TRUE(w->list->hasDeco());
        EXPECT_EQ(w->list->getFlags(), 2);
        EXPECT_EQ(w->list->getItemHeight(), eListBoxEntryText::getEntryHeight());
        EXPECT_EQ(w->fontsize, fs);
        EXPECT_EQ(w->getFocus(), w->bPlay) << "first display has the focus on >";
    }
}

INSTANTIATE_TEST_SUITE_P(FontSizes, Layout, ::testing::Values(20, 34));

TEST_F(PlayerTestAlias, OtherMiniValuesGiveTheNormalLayout) {
    for (const char* miniValue : {"", "yes", "1 "}) {
        SCOPED_TRACE(miniValue);
        writeSettings(miniValue, "0", musicDir());
        auto w = makePlayer();
        EXPECT_EQ(w->getClientRect().width(), 580);
        EXPECT_TRUE(w->lbTime->isVisible());
        EXPECT_FALSE(w->list->isVisible()) << "the scan shows the list only for mini \"0\"";
    }
}

TEST_F(PlayerTestAlias, SwitchingMiniReappliesTheLayout) {
    writeSettings("1", "0", musicDir());
    auto w = makePlayer();
    ASSERT_EQ(w->getClientRect().width(), 310);

    writeSettings("0", "0", musicDir());
    w->loadconf();
    EXPECT_EQ(w->getClientRect().width(), 580);
    for (eWidget* shown : {(eWidget*)w->lbArtist, (eWidget*)w->lbAlbum, (eWidget*)w->lbRate,
                           (eWidget*)w->lbChannel, (eWidget*)w->lbTime, (eWidget*)w->list})
        EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(w->getFocus(), w->list);

    writeSettings("1", "0", musicDir());
    w->setFocus(w->bNext);
    w->loadconf();
    EXPECT_EQ(w->getClientRect().width(), 310);
    EXPECT_FALSE(w->lbArtist->isVisible());
    EXPECT_FALSE(w->list->isVisible());
    EXPECT_EQ(w->getFocus(), w->bNext) << "the small layout leaves the focus alone";
    EXPECT_EQ(w->list->getPosition(), ePoint(10, 10));
}

}  // namespace
