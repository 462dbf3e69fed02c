#include "echeckbox.h"

#include "toolkit/changecount.h"

eCheckbox::eCheckbox(eWidget* parent, int checked, int takefocus, bool, const char* deco)
    : eButton(parent, nullptr, takefocus, deco), checked_(checked ? 1 : 0) {
    setClassName("eCheckbox");
}

eCheckbox::~eCheckbox() = default;

// Emits `checked` only on a change; the handler may destroy the box.
void eCheckbox::setCheck(int state) {
    sim::noteChange();
    const int now = state ? 1 : 0;
    if (now == checked_) return;
    checked_ = now;
    checked.emit(now);
}
