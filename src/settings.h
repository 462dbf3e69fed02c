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

// Replaces the settings file with the three values. Where the directory
// allows it, the old file stays whole until the new one is safely on disk
// (temporary file, sync, rename); a link is written through to its target and
// the file keeps its owner and mode; a directory that takes no temporary file
// gets the file rewritten in place. A value with a line feed, carriage return
// or NUL byte is refused. Returns false when the file was not written, with the
// reason in `why` (the system's error text where there is one).
bool write(const eString& mini, const eString& background, const eString& path, eString* why = nullptr);

}  // namespace settings
