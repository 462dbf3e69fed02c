#pragma once
// The name tests of the directory scans. A name is music when it holds ".ogg"
// or ".ogm", and a picture when it holds ".mvi", anywhere and in any case of
// its ASCII letters (as an upper-cased copy would match them), so "a.ogg.bak"
// is music and "a.og" is not. One pass over the name's bytes, and no copy:
// most names of a music folder are neither.
#include <cstring>

namespace namematch {

// "." and ".." themselves, compared with their terminating NUL, so names that
// merely begin with a dot are not skipped.
inline bool isDotEntry(const char* name) {
    return std::memcmp(name, ".", 2) == 0 || std::memcmp(name, "..", 3) == 0;
}

struct Kinds {
    bool music = false;
    bool picture = false;
};

// Setting bit 0x20 turns exactly the upper-case ASCII letter into its lower
// case and leaves the lower case alone; no other byte becomes a letter that
// way. A NUL never matches, so nothing past the name's end is read.
inline Kinds classify(const char* name) {
    Kinds k;
    for (const char* p = std::strchr(name, '.'); p; p = std::strchr(p + 1, '.')) {
        const int a = p[1] | 0x20;
        if (a == 'o') {
            const int c = (p[2] | 0x20) == 'g' ? p[3] | 0x20 : 0;
            if (c == 'g' || c == 'm') k.music = true;
        } else if (a == 'm') {
            if ((p[2] | 0x20) == 'v' && (p[3] | 0x20) == 'i') k.picture = true;
        }
        if (k.music && k.picture) break;
    }
    return k;
}

inline bool isMusic(const char* name) {
    return classify(name).music;
}

}  // namespace namematch
