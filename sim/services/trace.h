#pragma once
// The record of host-service calls: every call the live decoder, the
// framebuffer, message boxes, timers and child processes see is written here
// in order, one JSON object a line, to the trace file when one is set. It is
// only written: nothing of the host reads it back (tests may keep it in memory,
// testing/test_hooks.h).
#include <string>

namespace sim {

// A JSON string literal for `s`. Valid UTF-8 passes through; control
// characters are escaped; a byte that is not part of valid UTF-8 becomes
// \u00XX (its Latin-1 reading), so the output is always valid JSON.
std::string jsonQuote(const std::string& s);

// Records one event, a complete JSON object such as {"ev":"fb.lock"}.
void traceEvent(const std::string& jsonObject);

// Appends every later event to `path`, one line each ("" stops it).
bool setTraceFile(const std::string& path);

}  // namespace sim
