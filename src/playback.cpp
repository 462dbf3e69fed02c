// Choosing what to play, the play queue, and starting and ending the decoder.
#include <sys/stat.h>
#include <unistd.h>

#include "commandline.h"
#include "dirstream.h"
#include "musicentry.h"
#include "namematch.h"
#include "stdfile.h"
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
        if (position > 1) list->goNext();
        if (++position > count) position = 1;
    } else {
        eListBoxEntryText* current = list->getCurrent();
        if (!current) return;
        file = musicEntry::pathOf(current);
    }

    eString name;
    name.sprintf("%s", file.c_str());
    // Only a regular file is played: reading a FIFO or a device could stall
    // the player, and the decoder could not play it either.
    bool regular = false;
    stdFile track = stdFile::openForReading(name.c_str(), &regular);
    if (!track || !regular) return;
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
    loadliste();

    dirStream dir(path.c_str());
    if (dir) {
        fbClass::getInstance()->lock();
        while (dirent* entry = dir.next()) {
            const char* name = entry->d_name;
            // The caseless test is the upper-cased name's, without a copy of it.
            if (namematch::isDotEntry(name) || !namematch::isMusic(name)) continue;
            // Only regular files (links followed), as play() takes only those:
            // a directory or FIFO queued would end the chain when its turn comes.
            struct stat st;
            if (::fstatat(dir.fd(), name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
            entryPath.assign(path).append("/").append(name);
            playlist.push_back(entryPath);
        }
        dir.close();
    }
    play();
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
