// The scan of the music directory into the file list: the one walk of the
// directory, which the play queue takes its files from as well.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "dirstream.h"
#include "musicentry.h"
#include "namematch.h"
#include "settings.h"
#include "vorbisplay.h"

void vorbisplay::loadliste() {
    scanMusic();
}

bool vorbisplay::scanMusic() {
    dirStream dir(path.c_str());
    if (!dir) {
        list->clearList();
        return false;
    }
    list->hide();
    list->beginAtomic();
    list->clearList();

    const bool pictures = settings::flagOn(background);
    eString full(path);
    full += '/';
    const size_t directoryLength = full.size();
    eString shown;  // the entry copies its text: one buffer for all of them
    while (dirent* entry = dir.next()) {
        const char* name = entry->d_name;
        if (namematch::isDotEntry(name)) continue;

        // Only a name that can be a picture or music needs a look at the file:
        // every other entry is passed over whatever it is.
        const namematch::Kinds kinds = namematch::classify(name);
        const bool picture = pictures && kinds.picture;
        if (!picture && !kinds.music) continue;

        // Following links: a link to a directory is skipped like one. An entry
        // whose status cannot be read (a dangling link) cannot be played either.
        struct stat st;
        if (::fstatat(dir.fd(), name, &st, 0) != 0) continue;
        if ((st.st_mode & S_IFMT) == S_IFDIR) continue;

        // The name's length once, for the path and the shown text alike.
        const size_t nameLength = std::strlen(name);
        full.resize(directoryLength);
        full.append(name, nameLength);
        if (picture) Decoder::displayIFrameFromFile(full.c_str());
        if (kinds.music) musicEntry::create(list, shown.assign(name, nameLength), full, S_ISREG(st.st_mode));
    }
    dir.close();

    if (mini == "0") list->show();
    list->endAtomic();

    position = 1;
    count = 0;
    list->forEachEntry([this](eListBoxEntryText*) { ++count; });
    return true;
}
