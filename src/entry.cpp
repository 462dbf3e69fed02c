// The plug-in's entry point: find the decoder, park the live decoder, run the
// player window, restore the live decoder.
#include <cstdio>
#include <cstring>

#include "boxpaths.h"
#include "inputfile.h"
#include "settings.h"
#include "vorbisplay.h"

namespace {

const int parkedStream = 0x1FFE;

// Copies the first decoder command that opens for reading into `buffer`.
// A path that does not fit the buffer counts as missing, like one that does
// not open: it could never be run in full. The test never waits: a FIFO there
// opens at once and counts as found, like any other file that opens.
bool findDecoder(char* buffer, std::size_t size) {
    for (const char* fixed : boxpaths::decoderCommands) {
        const eString candidate = boxpaths::resolve(fixed);
        if (candidate.size() >= size) continue;
        if (!inputFile::open(candidate.c_str())) continue;
        std::memcpy(buffer, candidate.c_str(), candidate.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int plugin_exec(PluginParam*) {
    char command[1024];
    if (!findDecoder(command, sizeof command)) {
        eMessageBox box("Command vorbis not found", "ERROR", eMessageBox::iconError | eMessageBox::btOK,
                        eMessageBox::btOK, 0);
        box.show();
        box.exec();
        box.hide();
        return 0;
    }

    eString background = settings::readBackground();
    const bool parkBoth = settings::flagOn(background);

    const int savedSecond = Decoder::parms.apid;
    Decoder::parms.apid = parkedStream;
    const int savedFirst = Decoder::parms.vpid;
    if (parkBoth) Decoder::parms.vpid = parkedStream;
    Decoder::Set();

    {
        vorbisplay player(command, background);
        player.show();
        player.exec();
        player.hide();

        Decoder::parms.apid = savedSecond;
        if (parkBoth) Decoder::parms.vpid = savedFirst;
        Decoder::Set();
    }  // the window goes only after the live decoder is back
    return 0;
}
