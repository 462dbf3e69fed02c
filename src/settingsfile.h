#pragma once
// The settings file on disk: where it finally is, the files a save keeps
// beside it, and the writes the writer and the readers share.
//
// A file with more than one name (a hard link) is rewritten in place, so that
// every name sees the new settings. Before that, its old content is saved
// whole beside it as FILE.kept; the in-place write follows, synced; then the
// copy goes. A kept copy found later means a rewrite was cut short: the file
// itself may hold a mix, and the copy holds the old settings whole. The next
// reader or writer puts them back in place first.
#include "estring.h"

namespace settings {

// The file that `name` finally names: symbolic links followed, the last one
// possibly dangling. False, with errno set, on a loop or an unreadable link.
bool followLinks(eString& name);
eString directoryOf(const eString& file);

// Beside the file `target` (links followed): the old content of a rewrite in
// place, the temporary file of that copy and the temporary file of a save by
// rename. Fixed names, so that a save cut short leaves nothing the next one
// does not find.
eString keptCopyOf(const eString& target);
eString keptTemporaryOf(const eString& target);
eString temporaryOf(const eString& target);

// Writes `text` into `fd` from offset 0.
bool writeWhole(int fd, const eString& text);
// Writes `text` over the regular file `target` from its start, cuts it to
// the text's length and syncs it. Owner, mode and every name stay.
bool rewriteInPlace(const eString& target, const eString& text);
bool syncDirectory(const eString& dir);
// The whole content of the regular file `path`.
bool readWhole(const eString& path, eString& text);

// Puts a kept copy's content back in place and removes the copy. True when
// no kept copy is left, false when one is there that could not be put back.
bool restoreKeptCopy(const eString& target);

}  // namespace settings
