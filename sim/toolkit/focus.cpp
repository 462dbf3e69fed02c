/*
 * Flattens a window's widget tree into a list and searches it in order, so the initial focus and
 * the arrow steps follow the same sequence. The list is rebuilt on each call, so no pointer
 * outlives a change to the tree. The focus changes only through setFocus, which runs the lostFocus
 * and gotFocus hooks.
 */
#include "toolkit/focus.h"

#include <algorithm>
#include <vector>

#include "ewidget.h"

namespace sim {
namespace {

void collect(eWidget* w, std::vector<eWidget*>& out) {
    for (eWidget* c : w->getChildren()) {
        out.push_back(c);
        collect(c, out);
    }
}

bool canTakeFocus(const eWidget* w, const eWidget* window) {
    return w->takesFocus() && shownWithin(w, window);
}

}  // namespace

bool shownWithin(const eWidget* w, const eWidget* window) {
    for (; w && w != window; w = w->getParent())
        if (!w->isVisible()) return false;
    // False when the parent chain ends without meeting the window; the window's own visible state
    // is not tested.
    return w == window;
}

eWidget* firstFocusable(eWidget* window) {
    std::vector<eWidget*> all;
    collect(window, all);
    for (eWidget* w : all)
        if (canTakeFocus(w, window)) return w;
    return nullptr;
}

bool moveFocus(eWidget* window, int step) {
    std::vector<eWidget*> all;
    collect(window, all);
    const int n = static_cast<int>(all.size());
    if (n == 0) return false;
    const auto found = std::find(all.begin(), all.end(), window->getFocus());
    // Without a current focus, start just outside the ends so that the first
    // step lands on the first (or last) candidate.
    int at = found != all.end() ? static_cast<int>(found - all.begin()) : (step > 0 ? -1 : n);
    const int dir = step > 0 ? 1 : -1;
    // After n steps the search is back at the current widget, so a sole candidate keeps the focus
    // and still yields true.
    for (int tried = 0; tried < n; ++tried) {
        // The added n keeps the index from going negative: with n = 3, stepping back from 0 gives
        // (-1 + 3) % 3 = 2.
        at = ((at + dir) % n + n) % n;
        if (canTakeFocus(all[at], window)) {
            window->setFocus(all[at]);
            return true;
        }
    }
    return false;
}

}  // namespace sim
