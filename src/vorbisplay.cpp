/*
 * Builds the player window, its widgets and their two arrangements. The constructor creates the
 * widgets, has loadconf() read the settings and place everything, then connects the buttons and
 * the timer to the playing methods and fills the list. loadconf() picks the small or the normal
 * size from `mini`, measures the client area that results and passes it to the two layout methods.
 * These dereference the widgets and use `fontsize`, so both must be set before loadconf() runs.
 */
#include "vorbisplay.h"

#include <cstring>

#include "settings.h"

vorbisplay::vorbisplay(char* command_, eString background_)
    // Until a scan succeeds there is nothing to count and no place in the list.
    : eWindow(0), position(0), count(0), command(nullptr), app(nullptr), timer(eApp) {
    std::memset(&vf, 0, sizeof vf);  // cleared until a track's information is read
    fontsize = eSkin::getActive()->queryValue("fontsize", 20);
    // Only the pointer is kept, so the caller's buffer must outlive the window.
    command = command_;
    background = background_;

    bPrev = new eButton(this, nullptr, 1, "eButton");
    bPlay = new eButton(this, nullptr, 1, "eButton");
    bNext = new eButton(this, nullptr, 1, "eButton");
    bPlaylist = new eButton(this, nullptr, 1, "eButton");
    bSetup = new eButton(this, nullptr, 1, "eButton");

    lbTitle = new eLabel(this, 0, 0, "eLabel");
    lbArtist = new eLabel(this, 0, 0, "eLabel");
    lbAlbum = new eLabel(this, 0, 0, "eLabel");
    lbRate = new eLabel(this, 0, 0, "eLabel");
    lbChannel = new eLabel(this, 0, 0, "eLabel");
    lbTime = new eLabel(this, 0, 0, "eLabel");

    list = new eListBox<eListBoxEntryText>(this, nullptr, 1, eListBoxEntryText::getEntryHeight(), "eListBox");
    list->move(ePoint(10, 10));
    list->resize(eSize(260, 300));
    list->loadDeco();
    list->setFlags(eListBoxBase::flagFileList);

    loadconf();

    bPrev->selected.connect(SigC::slot(*this, &vorbisplay::playprev));
    bPlay->selected.connect(SigC::slot(*this, &vorbisplay::play));
    bNext->selected.connect(SigC::slot(*this, &vorbisplay::playnext));
    bPlaylist->selected.connect(SigC::slot(*this, &vorbisplay::playall));
    bSetup->selected.connect(SigC::slot(*this, &vorbisplay::setupload));
    // The timer ends in the same play() as the button, so a queued track starts the way a pressed
    // one does.
    timer.timeout.connect(SigC::slot(*this, &vorbisplay::play));

    loadliste();
    // Comes last, because loadconf() gives the focus to the list in the normal layout.
    setFocus(bPlay);
}

// A decoder command that still runs is left to play its file to the end: the
// container in `app` is neither killed nor deleted here.
vorbisplay::~vorbisplay() {
    // The timeout is connected to play(), which must not run on a window that is being taken down.
    timer.stop();
}

void vorbisplay::loadconf() {
    settings::readPathAndMini(path, mini);

    // The small layout hides these; the title and the five buttons stay in both.
    eWidget* const optional[] = {lbArtist, lbAlbum, lbRate, lbChannel, lbTime, list};
    if (settings::flagOn(mini)) {
        cmove(ePoint(200, 400));
        cresize(eSize(310, 140));
        for (eWidget* w : optional) w->hide();
    } else {
        cmove(ePoint(70, 150));
        cresize(eSize(580, 310));
        for (eWidget* w : optional) w->show();
        setFocus(list);
    }
    setText(" Tonfara");

    // Measured after cresize(), so that W and H belong to the layout just chosen.
    const eRect client = getClientRect();
    const int W = client.right() - client.left();
    const int H = client.bottom() - client.top();
    layoutButtons(W, H);
    layoutLabels(W);
}

// Places the buttons from the right and bottom edges, so one table serves both layouts. With W =
// 560, bPlaylist covers x 260 to 420 and bSetup 430 to 540.
void vorbisplay::layoutButtons(int W, int H) {
    struct Placement {
        eButton* button;
        int x, y, width;
        const char* text;
        const char* colour;  // null: no colour key
    };
    const int h = fontsize + 10;
    const Placement placements[] = {
        {bPrev, W - 300, H - 90, 80, "<<", "red"},
        {bPlay, W - 200, H - 90, 80, ">", "green"},
        {bNext, W - 100, H - 90, 80, ">>", "blue"},
        {bPlaylist, W - 300, H - 50, 160, "Playlist", "yellow"},
        {bSetup, W - 130, H - 50, 110, "Setup", nullptr},
    };
    for (const Placement& p : placements) {
        p.button->move(ePoint(p.x, p.y));
        p.button->resize(eSize(p.width, h));
        p.button->loadDeco();
        if (p.colour) {
            p.button->setShortcut(p.colour);
            p.button->setShortcutPixmap(p.colour);
        }
        p.button->setText(p.text);
    }
}

void vorbisplay::layoutLabels(int W) {
    const int h = fontsize + 10;
    lbTitle->move(ePoint(W - 300, 10));
    lbTitle->resize(eSize(290, h));
    // The rows start at y = 40, 70, 100, 130 and 160, below the title at 10.
    eLabel* const column[] = {lbArtist, lbAlbum, lbRate, lbChannel, lbTime};
    int y = 40;
    for (eLabel* label : column) {
        label->move(ePoint(280, y));
        label->resize(eSize(290, h));
        y += 30;
    }
}
