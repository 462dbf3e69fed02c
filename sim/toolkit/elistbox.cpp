#include "elistbox.h"

#include <algorithm>

#include "eskin.h"
#include "toolkit/changecount.h"
#include "toolkit/skin.h"

// ---- eListBoxEntry

eListBoxEntry::eListBoxEntry(eListBoxBase* listbox, const eString& helptext, int selectable)
    : listbox_(listbox),
      helptext_(helptext.empty() ? nullptr : new eString(helptext)),
      selectable_(selectable) {
    if (listbox_) listbox_->append(this, false, false);
}

const eString& eListBoxEntry::getHelpText() const {
    static const eString none;
    return helptext_ ? *helptext_ : none;
}

// clearList() and the list box's destructor take the entries out before they
// delete them, so removeEntry() only finds entries deleted on their own.
eListBoxEntry::~eListBoxEntry() {
    if (listbox_) listbox_->removeEntry(this);
}

const eString& eListBoxEntry::getText() const {
    static const eString none;
    return none;
}

// ---- eListBoxEntryText

eListBoxEntryText::eListBoxEntryText(eListBox<eListBoxEntryText>* lb, const eString& text, void* key,
                                     int align, const eString& helptext)
    : eListBoxEntry(lb, helptext), align_(align), text_(text), key_(key) {}

eListBoxEntryText::~eListBoxEntryText() = default;

int eListBoxEntryText::getEntryHeight() {
    return eSkin::getActive()->queryValue("fontsize", sim::kDefaultFontSize) + 10;
}

// ---- eListBoxBase

eListBoxBase::eListBoxBase(eWidget* parent, const eWidget*, int takefocus, int item_height, const char* deco)
    : eWidget(parent, takefocus), itemHeight_(item_height) {
    setClassName("eListBox");
    setDecoName(deco);
}

eListBoxBase::~eListBoxBase() {
    clearList();
}

void eListBoxBase::beginAtomic() {
    ++atomic_;
}

void eListBoxBase::endAtomic() {
    sim::noteChange();
    if (atomic_ > 0) --atomic_;
}

// The entries are taken out before they are deleted, so a destructor sees an
// empty list. The array keeps its size for the refill that usually follows:
// giving a large one back and taking it again would make the heap grow.
void eListBoxBase::clearList() {
    sim::noteChange();
    std::vector<eListBoxEntry*> old;
    old.swap(entries_);
    current_ = -1;
    for (eListBoxEntry* e : old) delete e;
    old.clear();
    if (entries_.empty()) entries_.swap(old);
}

// The first entry of an empty list becomes the current one, so the cursor
// stands on entry 0 after every refill; later appends leave it where it is.
void eListBoxBase::append(eListBoxEntry* entry, bool /*holdCurrent*/, bool front) {
    sim::noteChange();
    if (front) {
        entries_.insert(entries_.begin(), entry);
        if (current_ >= 0) ++current_;  // stay on the same entry
    } else {
        entries_.push_back(entry);
    }
    if (current_ < 0) current_ = 0;
}

// An entry that clearList() took out already changes nothing: no change is
// noted for it, as a rescan deletes every entry that way.
void eListBoxBase::removeEntry(eListBoxEntry* entry) {
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it == entries_.end()) return;
    sim::noteChange();
    const int index = static_cast<int>(it - entries_.begin());
    entries_.erase(it);
    const int n = getCount();
    if (n == 0)
        current_ = -1;
    else if (index < current_ || current_ >= n)
        --current_;
}

int eListBoxBase::goNext() {
    sim::noteChange();
    const int n = getCount();
    if (n == 0) return current_ = -1;
    current_ = current_ < 0 ? 0 : (current_ + 1) % n;
    return current_;
}

int eListBoxBase::goPrev() {
    sim::noteChange();
    const int n = getCount();
    if (n == 0) return current_ = -1;
    current_ = current_ <= 0 ? n - 1 : current_ - 1;
    return current_;
}

void eListBoxBase::setFlags(int flags) {
    sim::noteChange();
    flags_ = flags;
}

eListBoxEntry* eListBoxBase::getCurrentEntry() const {
    return current_ >= 0 && current_ < getCount() ? entries_[static_cast<size_t>(current_)] : nullptr;
}

// An index outside the list is ignored.
void eListBoxBase::setCurrentIndex(int index) {
    sim::noteChange();
    if (index >= 0 && index < getCount()) current_ = index;
}
