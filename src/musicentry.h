#pragma once
// A file of the music list. The entry keeps the file's full path in its own
// heap block, just behind the object, and hands it out as its key (the path's
// zero-terminated bytes), so the path lives exactly as long as the entry: the
// list box's clearList() and its destruction release both. A large folder
// costs no extra allocation and no string object per file. One byte before
// the path says whether the file can be played (a regular file, links
// followed), which the play queue asks.
#include <cstring>
#include <new>

#include "elistbox.h"

class musicEntry : public eListBoxEntryText {
public:
    // A new entry showing `name`, appended to `lb`.
    static musicEntry* create(eListBox<eListBoxEntryText>* lb, const eString& name, const eString& fullPath,
                              bool playable) {
        return new (PathBytes{fullPath.size() + 2}) musicEntry(lb, name, fullPath, playable);
    }

    // The full path behind a list entry's key, and its bytes.
    static eString pathOf(const eListBoxEntryText* entry) { return eString(pathBytes(entry)); }
    static const char* pathBytes(const eListBoxEntryText* entry) {
        return static_cast<const char*>(entry->getKey());
    }
    // A regular file when the list was made; a FIFO, a socket or a device
    // named like music is listed but not played.
    static bool isPlayable(const eListBoxEntryText* entry) { return pathBytes(entry)[-1] != 0; }

    static void operator delete(void* p) { ::operator delete(p); }

private:
    struct PathBytes {
        size_t count;
    };

    musicEntry(eListBox<eListBoxEntryText>* lb, const eString& name, const eString& fullPath, bool playable)
        : eListBoxEntryText(lb, name, reinterpret_cast<char*>(this + 1) + 1) {
        char* const block = reinterpret_cast<char*>(this + 1);
        block[0] = playable ? 1 : 0;
        std::memcpy(block + 1, fullPath.c_str(), fullPath.size() + 1);
    }

    static void* operator new(size_t size, PathBytes path) { return ::operator new(size + path.count); }
    static void operator delete(void* p, PathBytes) { ::operator delete(p); }
};
