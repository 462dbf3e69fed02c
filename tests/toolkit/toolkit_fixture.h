#pragma once
// Shared by the toolkit suites: the host fixture and running a window modally
// on a key script.
#include <gtest/gtest.h>

#include <string>

#include "ewidget.h"
#include "hosttest.h"
#include "script/keyscript.h"

using ToolkitTest = testing_support::HostTest;

// exec()'s result when the steps ran out before the window closed.
constexpr int kStepsRanOut = -1000;

// Shows `window` and runs it modally while `script` (with `keys` added) is fed
// to the loop; a script that runs out closes the window with kStepsRanOut.
inline int execWithKeys(eWidget& window, const std::string& keys, sim::KeyScript& script) {
    script.addSteps(keys);
    script.finishInput();
    script.onExhausted = [&window] { window.close(kStepsRanOut); };
    script.install();
    window.show();
    const int result = window.exec();
    window.hide();
    return result;
}

inline int execWithKeys(eWidget& window, const std::string& keys) {
    sim::KeyScript script;
    return execWithKeys(window, keys, script);
}
