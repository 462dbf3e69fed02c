#pragma once
// Driving the stand-in's event loop from a test.
#include <functional>

namespace testing_support {

// Runs the loop until `done()` or `timeoutMs` has passed; returns done().
bool runLoopUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// Runs the loop for `ms` milliseconds.
void runLoopFor(int ms);

}  // namespace testing_support
