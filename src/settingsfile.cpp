/*
 * Finds the file behind the settings path, names its companions beside it, and reads, rewrites and
 * syncs them. Failures return false with errno set, which the save turns into its message.
 * Restoring builds on the rest: the kept copy is read whole, written over the target and unlinked
 * only after that write is synced.
 */
#include "settingsfile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "uniquefd.h"

namespace settings {

bool writeWhole(int fd, const eString& text) {
    const char* p = text.data();
    size_t left = text.size();
    off_t at = 0;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, left, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A zero return sets no errno, so one is supplied, and the loop cannot spin.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        at += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

eString directoryOf(const eString& file) {
    const size_t slash = file.rfind('/');
    if (slash == eString::npos) return ".";
    return slash == 0 ? eString("/") : file.substr(0, slash);
}

bool followLinks(eString& name) {
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(name.c_str(), target, sizeof target);
        if (n < 0) return errno == EINVAL || errno == ENOENT;  // not a link, or nothing there yet
        // readlink cuts a long target silently, so a full buffer counts as too long.
        if (static_cast<size_t>(n) >= sizeof target) {
            errno = ENAMETOOLONG;
            return false;
        }
        const eString link(target, static_cast<size_t>(n));
        // A relative target counts from the link's own directory: /a/b pointing to c/d becomes
        // /a/c/d.
        name = link[0] == '/' ? link : eString(directoryOf(name) + "/" + link);
    }
    errno = ELOOP;
    return false;
}

eString keptCopyOf(const eString& target) {
    return target + ".kept";
}

eString keptTemporaryOf(const eString& target) {
    return target + ".kept.new";
}

eString temporaryOf(const eString& target) {
    return target + ".new";
}

bool rewriteInPlace(const eString& target, const eString& text) {
    // O_TRUNC is left out so that the old content survives until it is overwritten; O_NONBLOCK
    // keeps a FIFO from stalling the open.
    uniqueFd fd(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // The cut follows the write: 60 bytes over an old 80 leave 20 to drop.
    return writeWhole(fd.get(), text) && ::ftruncate(fd.get(), static_cast<off_t>(text.size())) == 0 &&
           ::fsync(fd.get()) == 0 && fd.close() == 0;
}

bool syncDirectory(const eString& dir) {
    uniqueFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return d && ::fsync(d.get()) == 0;
}

bool readWhole(const eString& path, eString& text) {
    uniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    text.clear();
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buf, static_cast<size_t>(n));
    }
}

bool restoreKeptCopy(const eString& target) {
    const eString kept = keptCopyOf(target);
    eString old;
    // ENOENT means there is nothing to restore, which is success; any other error leaves the copy
    // for a later try.
    if (!readWhole(kept, old)) return errno == ENOENT;
    if (!rewriteInPlace(target, old)) return false;
    // The file holds the old settings whole again, on disk: the copy may go.
    ::unlink(kept.c_str());
    syncDirectory(directoryOf(target));
    return true;
}

}  // namespace settings
