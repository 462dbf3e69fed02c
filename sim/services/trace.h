#pragma once
// The record of host-service calls: every call the live decoder, the
// framebuffer, message boxes, timers and child processes see is kept here in
// order, one JSON object a line, and appended to the trace file when one is set.
#include <string>
#include <vector>

namespace sim {

// A JSON string literal for `s`. Valid UTF-8 passes through; control
// characters are escaped; a byte that is not part of valid UTF-8 becomes
// \u00XX (its Latin-1 reading), so the output is always valid JSON.
std::string jsonQuote(const std::string& s);

// Records one event, a complete JSON object such as {"ev":"fb.lock"}.
void traceEvent(const std::string& jsonObject);

// Every event recorded since the last clearTrace(), in order.
const std::vector<std::string>& traceEvents();
// The recorded events whose "ev" is `ev`.
std::vector<std::string> traceEvents(const std::string& ev);
void clearTrace();

// Appends every later event to `path`, one line each ("" stops it).
bool setTraceFile(const std::string& path);

}  // namespace sim
