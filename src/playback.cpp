// Choosing what to play, the play queue, and starting and ending the decoder.
#include <unistd.h>

#include <cstring>

#include "commandline.h"
#include "inputfile.h"
#include "musicentry.h"
#include "vorbisplay.h"

void vorbisplay::play() {
    // Whatever chose this track, a next track that vorbisClosed scheduled is
    // not wanted any more: it would end this one a moment later.
    cancelNext();

    // The file to play. The path is kept whole however long it is: it is never
    // cut to a shorter name, which could be another file.
    eString file;
    if (!playlist.empty()) {
        file = playlist.front();
        playlist.pop_front();
        cursorToQueued(file);
    } else {
        eListBoxEntryText* current = list->getCurrent();
        if (!current) return;
        file = musicEntry::pathOf(current);
    }

    eString name;
    name.sprintf("%s", file.c_str());
    // Only a regular file is played: reading a FIFO or a device could stall
    // the player, and the decoder could not play it either.
    inputFile track = inputFile::open(name.c_str());
    if (!track.regular()) return;
    showTrackInfo(std::move(track), name);

    endTrack();  // the previous one
    app = new eConsoleAppContainer(cmdline::decoderCommand(command, name));
    app->appClosed.connect(SigC::slot(*this, &vorbisplay::vorbisClosed));
}

void vorbisplay::playnext() {
    playlist.clear();
    if (++position > count) position = 1;
    list->goNext();
    play();
}

void vorbisplay::playprev() {
    playlist.clear();
    if (--position == 0) position = count;
    list->goPrev();
    play();
}

void vorbisplay::playall() {
    position = 1;
    playlist.clear();
    // The queue is what the scan listed, in the list's order, less what cannot
    // be played: a FIFO or device queued would end the chain when its turn came.
    if (scanMusic()) {
        fbClass::getInstance()->lock();
        list->forEachEntry([this](eListBoxEntryText* e) {
            if (!musicEntry::isPlayable(e)) return;
            entryPath.assign(musicEntry::pathBytes(e));
            playlist.push_back(entryPath);
        });
    }
    play();
}

// The queue plays the list's files in the list's order, so the cursor steps on
// to the entry of the file that plays, past the entries the queue left out:
// it names the file that plays however many lie between. `position` keeps the
// count it has while the queue plays straight through: one past the cursor's
// place, wrapped. A path the list no longer holds (a setup dialog rescanned
// another folder meanwhile) steps the cursor once, as the count always did.
void vorbisplay::cursorToQueued(const eString& file) {
    const eListBoxEntryText* current = list->getCurrent();
    int here = -1, there = -1, entries = 0;
    list->forEachEntry([&](eListBoxEntryText* e) {
        if (e == current) here = entries;
        if (there < 0 && std::strcmp(musicEntry::pathBytes(e), file.c_str()) == 0) there = entries;
        ++entries;
    });
    if (here < 0 || there < 0) {
        if (position > 1) list->goNext();
        if (++position > count) position = 1;
        return;
    }
    for (int steps = (there - here + entries) % entries; steps > 0; --steps) list->goNext();
    position = there + 2 > count ? 1 : there + 2;
}

void vorbisplay::vorbisClosed(int) {
    sleep(1);  // the pause between tracks; the event loop stands still meanwhile
    endTrack();
    if (!playlist.empty()) {
        timer.start(1, true);
        nextPending = true;
    }
}

void vorbisplay::cancelNext() {
    timer.stop();
    nextPending = false;
}

// Deleting the container ends a decoder that still runs.
void vorbisplay::endTrack() {
    delete app;
    app = nullptr;
}

int vorbisplay::eventHandler(const eWidgetEvent& event) {
    if (event.type == eWidgetEvent::evtAction && event.action == &i_cursorActions->cancel &&
        (app || nextPending)) {
        // Stops a playing queue also in the pause between two of its tracks.
        playlist.clear();
        cancelNext();
        if (app) app->kill();
        return 1;
    }
    return eWindow::eventHandler(event);
}
