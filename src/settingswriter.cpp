// The settings writer. The file is replaced atomically where that can be had:
// the text goes to a temporary file next to the real one, is synced and
// renamed over it. A settings file that is a link is written through the link,
// at its target, so that the link stays; the file keeps its owner and mode.
// A file with other names (hard links) is rewritten in place, its old content
// kept beside it until the new one is on disk (settingsfile.h). When its
// directory cannot take a temporary file but the file itself is writable, the
// file is rewritten in place as well.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settings.h"
#include "settingsfile.h"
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

// Unlinks `name`, errno kept.
bool discard(const eString& name) {
    const int error = errno;
    ::unlink(name.c_str());
    errno = error;
    return false;
}

// A new file `name` holding `text`, synced, with the old file's owner and
// mode. On failure errno tells why and the file is gone; `noTemporary` is set
// when no such file could be made at all (a read-only or immutable folder, an
// owner we cannot give it).
bool writeNewFile(const eString& name, const struct stat* old, const eString& text, bool& noTemporary) {
    uniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        noTemporary = true;
        return false;
    }
    if (old) {
        struct stat now;
        if (::fstat(fd.get(), &now) != 0) return discard(name);
        if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
            ::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
            noTemporary = true;
            return discard(name);
        }
    }
    const mode_t mode = old ? (old->st_mode & 07777) : 0644;
    if (::fchmod(fd.get(), mode) != 0 || !writeWhole(fd.get(), text) || ::fsync(fd.get()) != 0 ||
        fd.close() != 0)
        return discard(name);
    return true;
}

// `made` takes the place of `target`, durably.
bool renameDurably(const eString& made, const eString& target) {
    if (::rename(made.c_str(), target.c_str()) != 0) return discard(made);
    return syncDirectory(directoryOf(target));
}

bool replaceAtomically(const eString& target, const struct stat* old, const eString& text,
                       bool& noTemporary) {
    const eString tmp = temporaryOf(target);
    return writeNewFile(tmp, old, text, noTemporary) && renameDurably(tmp, target);
}

// The file keeps every name: its old content saved whole beside it first,
// then the new written in place and synced, then the copy removed. A failed
// in-place write puts the old content back at once.
bool rewriteKeepingLinks(const eString& target, const struct stat& old, const eString& text,
                         bool& noTemporary) {
    eString before;
    if (!readWhole(target, before)) return false;
    const eString kept = keptCopyOf(target), keptTmp = keptTemporaryOf(target);
    if (!writeNewFile(keptTmp, &old, before, noTemporary) || !renameDurably(keptTmp, kept)) return false;
    if (!rewriteInPlace(target, text)) {
        const int error = errno;
        restoreKeptCopy(target);
        errno = error;
        return false;
    }
    ::unlink(kept.c_str());
    syncDirectory(directoryOf(target));
    return true;
}

}  // namespace

bool write(const eString& mini, const eString& background, const eString& path, eString* why) {
    // Any of these would break the three-line format or not read back as written.
    for (const eString* value : {&mini, &background, &path})
        if (value->find_first_of(eString("\n\r\0", 3)) != eString::npos)
            return fail(why, "the path holds a line break or a NUL byte");

    eString target = file();
    if (!followLinks(target)) return fail(why, errno);
    // A save cut short is finished first: its old settings back in place, its
    // temporary files gone, so that this one starts from a whole file.
    restoreKeptCopy(target);
    ::unlink(temporaryOf(target).c_str());
    ::unlink(keptTemporaryOf(target).c_str());

    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return fail(why, EISDIR);
    if (exists && !S_ISREG(old.st_mode)) return fail(why, "the settings file is not a regular file");

    const eString text = format(mini, background, path);
    bool noTemporary = false;
    const bool linked = exists && old.st_nlink > 1;
    if (linked ? rewriteKeepingLinks(target, old, text, noTemporary)
               : replaceAtomically(target, exists ? &old : nullptr, text, noTemporary))
        return true;
    const int error = errno;
    // Only a directory that takes no temporary file leads to the in-place
    // rewrite without a copy; a failed write or sync says the medium is in
    // trouble, and then the old file is better kept whole.
    if (exists && noTemporary && rewriteInPlace(target, text)) return true;
    return fail(why, error);
}

}  // namespace settings
