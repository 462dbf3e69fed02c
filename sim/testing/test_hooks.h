#pragma once
// Puts the toolkit back into its starting state between test cases: font size
// 20, the event loop emptied (timers, watches, posted calls, idle handler) and
// the trace cleared. Windows are the test's own: every one it made is expected
// to be destroyed already (topLevelWindows() tells).
namespace sim {

void resetToolkit();

}  // namespace sim
