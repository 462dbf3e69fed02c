#include "elabel.h"

eLabel::eLabel(eWidget* parent, int flags, int takefocus, const char* deco)
    : eWidget(parent, takefocus), flags_(flags) {
    // Base constructors run first, so a derived class such as eButton replaces this name with its
    // own.
    setClassName("eLabel");
    setDecoName(deco);
}

eLabel::~eLabel() = default;
