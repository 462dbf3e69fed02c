#pragma once
// A file of the music list. The entry keeps the file's full path by value and
// hands it out as its key, so the path lives exactly as long as the entry: the
// list box's clearList() and its destruction release both.
#include "elistbox.h"

class musicEntry : public eListBoxEntryText {
public:
    musicEntry(eListBox<eListBoxEntryText>* lb, const char* name, eString fullPath)
        : eListBoxEntryText(lb, name, &fullPath_), fullPath_(std::move(fullPath)) {}

    // The full path behind a list entry's key.
    static const eString& pathOf(const eListBoxEntryText* entry) {
        return *static_cast<const eString*>(entry->getKey());
    }

private:
    eString fullPath_;
};
