#include "ewindow.h"

#include "toolkit/changecount.h"
#include "toolkit/focus.h"

// The stand-in draws no frame around a window: its place and size are those of
// its client area, so cmove/cresize and move/resize agree.
eWindow::eWindow(int takefocus) : eWidget(nullptr, takefocus) {
    setClassName("eWindow");
}

eWindow::~eWindow() = default;

void eWindow::cmove(const ePoint& pos) {
    sim::noteChange();
    move(pos);
}
void eWindow::cresize(const eSize& size) {
    sim::noteChange();
    resize(size);
}

eRect eWindow::getClientRect() const {
    return eRect(getPosition(), getSize());
}

// The window's own handling of action events: cancel (the remote's exit key)
// closes it with -1; the arrows move the focus in creation order. Everything
// else is left unconsumed.
int eWindow::eventHandler(const eWidgetEvent& event) {
    if (event.type != eWidgetEvent::evtAction || !event.action) return 0;
    const eAction* a = event.action;
    if (a == &i_cursorActions->cancel) {
        close(-1);
        return 1;
    }
    if (a == &i_cursorActions->left || a == &i_cursorActions->up) return sim::moveFocus(this, -1) ? 1 : 0;
    if (a == &i_cursorActions->right || a == &i_cursorActions->down) return sim::moveFocus(this, +1) ? 1 : 0;
    return 0;
}
