#include "settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "boxpaths.h"
#include "einfo.h"
#include "stdfile.h"
#include "uniquefd.h"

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

namespace {

bool writeAll(int fd, const eString& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool syncDirectory(const eString& dir) {
    uniqueFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return d && ::fsync(d.get()) == 0;
}

}  // namespace

bool write(const eString& mini, const eString& background, const eString& path) {
    const eString target = file();
    const size_t slash = target.rfind('/');
    const eString dir = slash == eString::npos ? eString(".")
                        : slash == 0           ? eString("/")
                                               : target.substr(0, slash);

    eString tmp = target + ".XXXXXX";
    uniqueFd fd(::mkostemp(&tmp[0], O_CLOEXEC));
    if (!fd) return false;  // no directory, no right to write: nothing is written

    // A new file gets the mode the old one had (a plain 0644 when there was none).
    struct stat old;
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;

    const bool ok = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), format(mini, background, path)) &&
                    ::fsync(fd.get()) == 0 && fd.close() == 0 && ::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is only durable once the directory is on disk too.
    return syncDirectory(dir);
}

}  // namespace settings
