/*
 * Holds raw, non-owning widget pointers in one process-wide record that decides where keys go. The
 * eWidget constructor and destructor, show() and exec() keep it current. A modal run takes
 * precedence over the order in which windows were shown.
 */
#include "toolkit/registry.h"

#include <algorithm>

#include "ewidget.h"

namespace sim {
namespace {

struct Registry {
    std::vector<eWidget*> windows;    // creation order
    std::vector<eWidget*> shown;      // least recently shown first
    std::vector<eWidget*> execStack;  // innermost run last
};

Registry& registry() {
    // Built on first use, so a window created during static initialisation can already register.
    static Registry r;
    return r;
}

void eraseAll(std::vector<eWidget*>& v, eWidget* w) {
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

}  // namespace

const std::vector<eWidget*>& topLevelWindows() {
    return registry().windows;
}

eWidget* activeWindow() {
    Registry& r = registry();
    if (!r.execStack.empty()) return r.execStack.back();
    // Hiding a window leaves it in this list, so hidden ones are skipped here.
    for (auto it = r.shown.rbegin(); it != r.shown.rend(); ++it)
        if ((*it)->isVisible()) return *it;
    return nullptr;
}

void registerWindow(eWidget* window) {
    registry().windows.push_back(window);
}

void unregisterWindow(eWidget* window) {
    Registry& r = registry();
    eraseAll(r.windows, window);
    eraseAll(r.shown, window);
    eraseAll(r.execStack, window);
}

void noteShown(eWidget* window) {
    Registry& r = registry();
    // Removing it first keeps one entry per window: showing A, B, A leaves B, A.
    eraseAll(r.shown, window);
    r.shown.push_back(window);
}

void pushExec(eWidget* widget) {
    registry().execStack.push_back(widget);
}

void popExec(eWidget* widget) {
    // Runs end innermost first, so the widget is normally the last one.
    std::vector<eWidget*>& s = registry().execStack;
    auto it = std::find(s.rbegin(), s.rend(), widget);
    // base() points one past a reverse iterator's element, hence the next(). A widget already
    // unregistered is not found and nothing is erased.
    if (it != s.rend()) s.erase(std::next(it).base());
}

}  // namespace sim
