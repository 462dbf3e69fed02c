#pragma once
// The name tests of the directory scans. Matching works on an upper-cased
// copy of the name and looks for the extension anywhere in it, so "a.ogg.bak"
// is music and "a.og" is not.
#include <cstring>

#include "estring.h"

namespace namematch {

// "." and ".." themselves, compared with their terminating NUL, so names that
// merely begin with a dot are not skipped.
inline bool isDotEntry(const char* name) {
    return std::memcmp(name, ".", 2) == 0 || std::memcmp(name, "..", 3) == 0;
}

inline bool isMusic(const eString& upperName) {
    return upperName.find(".OGG") != eString::npos || upperName.find(".OGM") != eString::npos;
}

inline bool isPicture(const eString& upperName) {
    return upperName.find(".MVI") != eString::npos;
}

}  // namespace namematch
