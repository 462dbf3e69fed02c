#pragma once
// The stand-in's record of top-level windows: which exist (in creation order,
// for the dump), which was shown last and which modal runs are active (for
// the key dispatch). Must be used from the thread that runs the EventLoop.
#include <vector>

class eWidget;

namespace sim {

// Every existing top-level window, oldest first.
const std::vector<eWidget*>& topLevelWindows();

// The window that receives keys: the widget of the innermost running exec();
// with none running, the most recently shown top-level window that is still
// visible; null when there is neither.
eWidget* activeWindow();

// Bookkeeping called by eWidget itself.
void registerWindow(eWidget* window);
void unregisterWindow(eWidget* window);
void noteShown(eWidget* window);
void pushExec(eWidget* widget);
void popExec(eWidget* widget);

}  // namespace sim
