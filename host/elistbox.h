#pragma once
// The list box and its entries. Entries append themselves to their list box and
// are owned by it: clearList() and the list box's destruction delete them.
// Appending is O(1); the cursor stands on the first entry after a refill, and
// goNext()/goPrev() wrap around at the ends.
#include <memory>
#include <vector>

#include "ewidget.h"

class eListBoxBase;

class eListBoxEntry {
public:
    explicit eListBoxEntry(eListBoxBase* listbox, const eString& helptext = eString(), int selectable = 3);
    eListBoxEntry(const eListBoxEntry&) = delete;
    eListBoxEntry& operator=(const eListBoxEntry&) = delete;
    virtual ~eListBoxEntry();

    eListBoxBase* getListBox() const { return listbox_; }
    const eString& getHelpText() const;
    int getSelectable() const { return selectable_; }
    // The text the list shows for the entry.
    virtual const eString& getText() const;

private:
    eListBoxBase* listbox_;
    // Entries almost never carry a help text: a long list keeps none, and no
    // empty string object per entry either.
    std::unique_ptr<eString> helptext_;
    int selectable_;
};

class eListBoxBase : public eWidget {
public:
    eListBoxBase(eWidget* parent, const eWidget* descr = nullptr, int takefocus = 1, int item_height = 0,
                 const char* deco = "eListBox");
    ~eListBoxBase() override;

    // Bracket a batch of changes; the list is redrawn once at the end.
    void beginAtomic();
    void endAtomic();
    bool inAtomic() const { return atomic_ > 0; }

    // Removes and deletes every entry.
    void clearList();
    // Appends at the end (or the front); holdCurrent keeps the cursor where it is.
    void append(eListBoxEntry* entry, bool holdCurrent = false, bool front = false);

    // Move the cursor one entry on or back, wrapping at the ends; return the new index or -1.
    int goNext();
    int goPrev();
    // The flags a list box is given (setFlags). The stand-in keeps them for
    // getFlags and draws every list the same.
    enum { flagFileList = 2 };  // what the player's file list asks for
    void setFlags(int flags);
    int getFlags() const { return flags_; }

    eListBoxEntry* getCurrentEntry() const;
    // Index of the current entry, -1 when there is none.
    int getCurrentIndex() const { return current_; }
    void setCurrentIndex(int index);
    int getCount() const { return static_cast<int>(entries_.size()); }
    const std::vector<eListBoxEntry*>& getEntries() const { return entries_; }
    int getItemHeight() const { return itemHeight_; }

    // Emitted when OK is pressed on an entry.
    sigc::signal<void(eListBoxEntry*)> selected;

private:
    friend class eListBoxEntry;
    // Called by an entry deleted on its own, outside clearList().
    void removeEntry(eListBoxEntry* entry);

    std::vector<eListBoxEntry*> entries_;
    int current_ = -1;
    int atomic_ = 0;
    int flags_ = 0;
    int itemHeight_;
};

template <class T>
class eListBox : public eListBoxBase {
public:
    explicit eListBox(eWidget* parent, const eWidget* descr = nullptr, int takefocus = 1, int item_height = 0,
                      const char* deco = "eListBox")
        : eListBoxBase(parent, descr, takefocus, item_height, deco) {}

    T* getCurrent() const { return static_cast<T*>(getCurrentEntry()); }

    template <class F>
    void forEachEntry(F&& f) const {
        for (eListBoxEntry* e : getEntries()) f(static_cast<T*>(e));
    }
};

class eListBoxEntryText : public eListBoxEntry {
public:
    // Appends itself to `lb`; `key` is handed back unchanged by getKey().
    explicit eListBoxEntryText(eListBox<eListBoxEntryText>* lb, const eString& text = eString(),
                               void* key = nullptr, int align = 0, const eString& helptext = eString());
    ~eListBoxEntryText() override;

    const eString& getText() const override { return text_; }
    void* getKey() const { return key_; }
    int getAlign() const { return align_; }

    // Height of one entry for the skin's font size.
    static int getEntryHeight();

private:
    int align_;  // first: it fits in the base's tail padding
    eString text_;
    void* key_;
};
