#pragma once
// For tests only: the stand-in host's resets and counters. Nothing of the
// host's interface, the plug-in or boxsim calls them.
#include <cstddef>
#include <string>
#include <vector>

namespace sim {

// The toolkit back to its start: font size 20, the event loop emptied (as
// resetEventLoop) and the trace cleared and kept in memory from now on. Windows are the test's own: every one
// it made is expected to be destroyed already (topLevelWindows() tells).
void resetToolkit();

// The services back to their start: decoder parameters as at power-on,
// framebuffer unlocked, no music folder read yet, every group of a deleted
// container killed and its child reaped.
void resetServices();

// Drops every timer, watch, posted call and the idle handler; the timer and
// watch objects stay with their owners, idle.
void resetEventLoop();
// Timers scheduled on the loop.
std::size_t pendingTimerCount();

// Keeps every later trace event in memory for traceEvents (off in boxsim).
void recordTraceInMemory(bool on);
// Every trace event recorded in memory since the last clearTrace(), in order.
const std::vector<std::string>& traceEvents();
// The recorded events whose "ev" is `ev`.
std::vector<std::string> traceEvents(const std::string& ev);
void clearTrace();

// Containers that exist (not yet deleted).
std::size_t liveContainerCount();
// Groups of deleted containers that are not yet over (child unreaped, or members left).
std::size_t pendingOrphanCount();

}  // namespace sim
