// The settings writer. The file is replaced atomically where that can be had:
// the text goes to a temporary file next to the real one, is synced and
// renamed over it. A settings file that is a link is written through the link,
// at its target, so that the link stays; the file keeps its owner and mode.
// When its directory cannot take a temporary file but the file itself is
// writable, the file is rewritten in place instead.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settings.h"
#include "uniquefd.h"

namespace settings {

namespace {

// Records why the save failed: the system's text for `error`.
bool fail(eString* why, int error) {
    if (why) *why = std::strerror(error);
    return false;
}

bool fail(eString* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

eString directoryOf(const eString& file) {
    const size_t slash = file.rfind('/');
    if (slash == eString::npos) return ".";
    return slash == 0 ? eString("/") : file.substr(0, slash);
}

// The file that `name` finally names: symbolic links followed, the last one
// possibly dangling. False, with errno set, on a loop or an unreadable link.
bool followLinks(eString& name) {
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(name.c_str(), target, sizeof target);
        if (n < 0) return errno == EINVAL || errno == ENOENT;  // not a link, or nothing there yet
        if (static_cast<size_t>(n) >= sizeof target) {
            errno = ENAMETOOLONG;
            return false;
        }
        const eString link(target, static_cast<size_t>(n));
        name = link[0] == '/' ? link : eString(directoryOf(name) + "/" + link);
    }
    errno = ELOOP;
    return false;
}

bool writeAllAt(int fd, const eString& text) {
    const char* p = text.data();
    size_t left = text.size();
    off_t at = 0;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, left, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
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

bool syncDirectory(const eString& dir) {
    uniqueFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return d && ::fsync(d.get()) == 0;
}

// The new text goes to a temporary file that takes the old file's place. On
// failure errno tells why, and no temporary file is left. `noTemporary` is set
// when no temporary file with the old file's owner could be made at all.
bool replaceAtomically(const eString& target, const struct stat* old, const eString& text,
                       bool& noTemporary) {
    eString tmp = target + ".XXXXXX";
    uniqueFd fd(::mkostemp(&tmp[0], O_CLOEXEC));
    if (!fd) {
        noTemporary = true;
        return false;
    }
    const auto discard = [&] {
        const int error = errno;
        ::unlink(tmp.c_str());
        errno = error;
        return false;
    };
    if (old) {
        struct stat now;
        if (::fstat(fd.get(), &now) != 0) return discard();
        if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
            ::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
            noTemporary = true;
            return discard();
        }
    }
    const mode_t mode = old ? (old->st_mode & 07777) : 0644;
    if (::fchmod(fd.get(), mode) != 0 || !writeAllAt(fd.get(), text) || ::fsync(fd.get()) != 0 ||
        fd.close() != 0 || ::rename(tmp.c_str(), target.c_str()) != 0)
        return discard();
    // The rename is only durable once the directory is on disk too.
    return syncDirectory(directoryOf(target));
}

// The old file rewritten where it is: the new text over the old, then cut to
// its length, then synced. Owner and mode stay as they are. A crash part-way
// leaves the new lines first, which the readers find before any old one.
bool rewriteInPlace(const eString& target, const eString& text) {
    uniqueFd fd(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    return writeAllAt(fd.get(), text) && ::ftruncate(fd.get(), static_cast<off_t>(text.size())) == 0 &&
           ::fsync(fd.get()) == 0 && fd.close() == 0;
}

}  // namespace

bool write(const eString& mini, const eString& background, const eString& path, eString* why) {
    // Any of these would break the three-line format or not read back as written.
    for (const eString* value : {&mini, &background, &path})
        if (value->find_first_of(eString("\n\r\0", 3)) != eString::npos)
            return fail(why, "the path holds a line break or a NUL byte");

    eString target = file();
    if (!followLinks(target)) return fail(why, errno);
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return fail(why, EISDIR);
    if (exists && !S_ISREG(old.st_mode)) return fail(why, "the settings file is not a regular file");

    const eString text = format(mini, background, path);
    bool noTemporary = false;
    if (replaceAtomically(target, exists ? &old : nullptr, text, noTemporary)) return true;
    const int error = errno;
    // Only a directory that takes no temporary file leads to the in-place
    // rewrite; a failed write or sync says the medium is in trouble, and then
    // the old file is better kept whole.
    if (exists && noTemporary && rewriteInPlace(target, text)) return true;
    return fail(why, error);
}

}  // namespace settings
