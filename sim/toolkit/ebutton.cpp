#include "ebutton.h"

// The description label is not used by the stand-in: it draws no such link.
eButton::eButton(eWidget* parent, eLabel*, int takefocus, const char* deco)
    : eLabel(parent, 0, takefocus, deco) {
    setClassName("eButton");
}

eButton::~eButton() = default;

// The handler may destroy the button (and its window): nothing here touches
// the button after the emission.
void eButton::press() {
    selected.emit();
}
