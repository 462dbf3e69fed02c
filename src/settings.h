#pragma once
// The settings file: three "key=value" lines, mini, background and path.
// Values are compared as whole strings; a flag is on only when it is "1".
#include "estring.h"

namespace settings {

eString file();  // the settings file's path under the box root

inline bool flagOn(const eString& value) {
    return value == "1";
}

// The background-picture flag; empty when the file or the key is missing.
eString readBackground();

// The music directory and the small-window flag: "/" and "0" when the file
// cannot be read, otherwise the file's values (empty for a missing key).
void readPathAndMini(eString& path, eString& mini);

// The file's exact bytes for the three values.
eString format(const eString& mini, const eString& background, const eString& path);

// Replaces the settings file with the three values. The old file stays whole
// until the new one is safely on disk: the text goes to a temporary file in the
// same directory, which is synced and renamed over the old one, and the
// directory is synced. Returns false (leaving the old file and no temporary file
// behind) when anything fails, a missing directory included.
bool write(const eString& mini, const eString& background, const eString& path);

}  // namespace settings
