#pragma once
// A file of the music list. The entry keeps the file's full path in its own
// heap block, just behind the object, and hands it out as its key (the path's
// zero-terminated bytes), so the path lives exactly as long as the entry: the
// list box's clearList() and its destruction release both. A large folder
// costs no extra allocation and no string object per file.
#include <cstring>
#include <new>

#include "elistbox.h"

class musicEntry : public eListBoxEntryText {
public:
    // A new entry showing `name`, appended to `lb`.
    static musicEntry* create(eListBox<eListBoxEntryText>* lb, const eString& name, const eString& fullPath) {
        return new (PathBytes{fullPath.size() + 1}) musicEntry(lb, name, fullPath);
    }

    // The full path behind a list entry's key.
    static eString pathOf(const eListBoxEntryText* entry) {
        return eString(static_cast<const char*>(entry->getKey()));
    }

    static void operator delete(void* p) { ::operator delete(p); }

private:
    struct PathBytes {
        size_t count;
    };

    musicEntry(eListBox<eListBoxEntryText>* lb, const eString& name, const eString& fullPath)
        : eListBoxEntryText(lb, name, reinterpret_cast<char*>(this + 1)) {
        std::memcpy(reinterpret_cast<char*>(this + 1), fullPath.c_str(), fullPath.size() + 1);
    }

    static void* operator new(size_t size, PathBytes path) { return ::operator new(size + path.count); }
    static void operator delete(void* p, PathBytes) { ::operator delete(p); }
};
