/*
 * Constructs a label under its own class name and adds no further behaviour.
 */
#include "estatusbar.h"

eStatusBar::eStatusBar(eWidget* parent, const char* deco) : eLabel(parent, 0, 0, deco) {
    setClassName("eStatusBar");
}

eStatusBar::~eStatusBar() = default;
