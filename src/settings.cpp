#include "settings.h"

#include "boxpaths.h"
#include "einfo.h"
#include "stdfile.h"

namespace settings {

eString file() {
    return boxpaths::resolve(boxpaths::settingsFile);
}

eString readBackground() {
    return getInfo(file().c_str(), "background");
}

void readPathAndMini(eString& path, eString& mini) {
    path = "/";
    mini = "0";
    const eString name = file();
    // The open only tells whether the file can be read; the values come through
    // getInfo. Something else than a regular file there (a FIFO, a device)
    // reads as an empty file.
    bool regular = false;
    const stdFile f = stdFile::openForReading(name.c_str(), &regular);
    if (!f) return;
    path = regular ? getInfo(name.c_str(), "path") : eString();
    mini = regular ? getInfo(name.c_str(), "mini") : eString();
}

eString format(const eString& mini, const eString& background, const eString& path) {
    eString text;
    text.sprintf("mini=%s\nbackground=%s\npath=%s\n", mini.c_str(), background.c_str(), path.c_str());
    return text;
}

}  // namespace settings
