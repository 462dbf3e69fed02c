#include "settings.h"

#include <sys/stat.h>

#include "boxpaths.h"
#include "einfo.h"
#include "inputfile.h"
#include "settingsfile.h"

namespace settings {

namespace {

// The name to read the settings under. A rewrite in place that was cut short
// (settingsfile.h) is put right first; where that cannot be done, the old
// settings are read from the copy kept beside the file.
eString readableFile() {
    const eString name = file();
    eString target = name;
    if (!followLinks(target) || restoreKeptCopy(target)) return name;
    const eString kept = keptCopyOf(target);
    struct stat st;
    return ::lstat(kept.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? kept : name;
}

}  // namespace

eString file() {
    return boxpaths::resolve(boxpaths::settingsFile);
}

eString readBackground() {
    return getInfo(readableFile().c_str(), "background");
}

void readPathAndMini(eString& path, eString& mini) {
    path = "/";
    mini = "0";
    const eString name = readableFile();
    // The open only tells whether the file can be read; the values come through
    // getInfo. Something else than a regular file there (a FIFO, a device)
    // reads as an empty file.
    const inputFile f = inputFile::open(name.c_str());
    if (!f) return;
    path = f.regular() ? getInfo(name.c_str(), "path") : eString();
    mini = f.regular() ? getInfo(name.c_str(), "mini") : eString();
}

eString format(const eString& mini, const eString& background, const eString& path) {
    eString text;
    text.sprintf("mini=%s\nbackground=%s\npath=%s\n", mini.c_str(), background.c_str(), path.c_str());
    return text;
}

}  // namespace settings
