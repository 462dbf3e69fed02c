#pragma once
// The player window: the file list of the music directory, six information
// labels and five buttons, in a normal or a small layout. It owns all player
// state: the settings it read, the play queue, the timer and the process
// container of the track that plays.
#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <list>

#include "host.h"
#include "inputfile.h"
#include "refusedstreams.h"

class vorbisplay : public eWindow {
public:
    eLabel* lbTitle;
    eLabel* lbArtist;
    eLabel* lbAlbum;
    eLabel* lbRate;
    eLabel* lbChannel;
    eLabel* lbTime;
    eButton* bPrev;
    eButton* bPlay;
    eButton* bNext;
    eButton* bPlaylist;
    eButton* bSetup;
    eListBox<eListBoxEntryText>* list;
    eString path;        // music directory
    eString entryPath;   // scratch: the last path playall() queued
    eString mini;        // small-window flag
    eString background;  // background-picture flag as read at start; never changed
    int fontsize;
    int position;   // 1-based place of the list cursor as the player counts it
    int count;      // entries of the list after the last successful scan
    char* command;  // the decoder command; points into plugin_exec's buffer
    OggVorbis_File vf;
    eConsoleAppContainer* app;    // the running track's decoder, or null
    std::list<eString> playlist;  // play queue of full paths, front plays next
    eTimer timer;

    // Builds the whole window, ready to be shown; it does not show it.
    vorbisplay(char* command, eString background);
    ~vorbisplay() override;

    void loadconf();
    void loadliste();
    void play();
    void playnext();
    void playprev();
    void playall();
    void vorbisClosed(int status);
    int eventHandler(const eWidgetEvent& event) override;
    void setupload();

private:
    // loadliste's scan; false when the directory did not open.
    bool scanMusic();
    // Moves the list's cursor onto the entry of `file`, a path the queue took.
    void cursorToQueued(const eString& file);
    // Reads the track's headers and comments from `file` and fills the six
    // labels; reports a file that is not Ogg Vorbis. The file and `vf` are
    // released when it returns.
    void showTrackInfo(inputFile file, const eString& fullPath);
    // Deletes the running track's container, if any, and sets `app` to null.
    void endTrack();
    // Stops the timer that would start the next queued track.
    void cancelNext();

    void layoutButtons(int W, int H);
    void layoutLabels(int W);

    bool nextPending = false;  // `timer` runs to start the next queued track
    refusedStreams refused;    // files the library refused, not handed to it again
};
