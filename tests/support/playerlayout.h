#pragma once
// The player window's two layouts as absolute numbers, worked out by hand from
// the placement rules (client area 580 x 310 or 310 x 140, buttons and title
// placed from its right and bottom edges), shared by the plug-in suite and the
// end-to-end suite. Positions are in the window's client area.
#include <cstddef>

namespace testing_support {

struct PlacedWidget {
    const char* name;    // the vorbisplay field
    const char* cls;     // the dump's class
    const char* text;    // the text loadconf sets ("" for labels and the list)
    int x, y, w;         // the height is the row height, but the list's is 300
    bool shown;          // visible at first display
    const char* colour;  // shortcut and its pixmap; nullptr for none
    bool focus;          // focused at first display
};

struct Area {
    int x, y, w, h;
};

struct PlayerLayout {
    const char* mini;          // the settings value that picks it
    Area client;               // the client area on the screen
    PlacedWidget widgets[12];  // in creation order: five buttons, six labels, the list
};

constexpr int kListHeight = 300;

constexpr PlayerLayout kNormalLayout = {
    "0",
    {70, 150, 580, 310},
    {
        {"bPrev", "eButton", "<<", 280, 220, 80, true, "red", false},
        {"bPlay", "eButton", ">", 380, 220, 80, true, "green", true},
        {"bNext", "eButton", ">>", 480, 220, 80, true, "blue", false},
        {"bPlaylist", "eButton", "Playlist", 280, 260, 160, true, "yellow", false},
        {"bSetup", "eButton", "Setup", 450, 260, 110, true, nullptr, false},
        {"lbTitle", "eLabel", "", 280, 10, 290, true, nullptr, false},
        {"lbArtist", "eLabel", "", 280, 40, 290, true, nullptr, false},
        {"lbAlbum", "eLabel", "", 280, 70, 290, true, nullptr, false},
        {"lbRate", "eLabel", "", 280, 100, 290, true, nullptr, false},
        {"lbChannel", "eLabel", "", 280, 130, 290, true, nullptr, false},
        {"lbTime", "eLabel", "", 280, 160, 290, true, nullptr, false},
        {"list", "eListBox", "", 10, 10, 260, true, nullptr, false},
    },
};

constexpr PlayerLayout kSmallLayout = {
    "1",
    {200, 400, 310, 140},
    {
        {"bPrev", "eButton", "<<", 10, 50, 80, true, "red", false},
        {"bPlay", "eButton", ">", 110, 50, 80, true, "green", true},
        {"bNext", "eButton", ">>", 210, 50, 80, true, "blue", false},
        {"bPlaylist", "eButton", "Playlist", 10, 90, 160, true, "yellow", false},
        {"bSetup", "eButton", "Setup", 180, 90, 110, true, nullptr, false},
        {"lbTitle", "eLabel", "", 10, 10, 290, true, nullptr, false},
        {"lbArtist", "eLabel", "", 280, 40, 290, false, nullptr, false},
        {"lbAlbum", "eLabel", "", 280, 70, 290, false, nullptr, false},
        {"lbRate", "eLabel", "", 280, 100, 290, false, nullptr, false},
        {"lbChannel", "eLabel", "", 280, 130, 290, false, nullptr, false},
        {"lbTime", "eLabel", "", 280, 160, 290, false, nullptr, false},
        {"list", "eListBox", "", 10, 10, 260, false, nullptr, false},
    },
};

// The skin's font size and the height of every button and label it gives.
struct FontRow {
    int fontSize;
    int rowHeight;
};
constexpr FontRow kFontRows[] = {{16, 26}, {20, 30}, {24, 34}};

}  // namespace testing_support
