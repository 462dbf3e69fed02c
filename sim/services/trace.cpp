/*
 * Records host-service events and builds the JSON strings they contain. traceEvent hands each
 * event to two independent sinks, a vector in memory and an appended file, and each works only
 * while it is switched on. Both sinks live in one TraceState shared by all functions here. Callers
 * pass finished JSON objects, using jsonQuote for text that may hold arbitrary bytes.
 */
#include "services/trace.h"

#include <cstdio>
#include <vector>

#include "testing/test_hooks.h"

namespace sim {
namespace {

struct TraceState {
    // Kept only for the tests that read it back (recordTraceInMemory).
    bool inMemory = false;
    std::vector<std::string> events;
    std::FILE* file = nullptr;
    ~TraceState() {
        if (file) std::fclose(file);
    }
};

TraceState& state() {
    // Built on first use, so tracing also works from another file's static initialiser.
    static TraceState s;
    return s;
}

// Length of the valid UTF-8 sequence starting at s[i], or 0.
size_t utf8Length(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n;
    unsigned min;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        // The smallest code point that needs this length; the check at the end uses it to refuse
        // overlong forms such as C0 80, which decodes to 0.
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        min = 0x10000;
    } else
        return 0;
    if (i + n > s.size()) return 0;
    // The mask keeps the lead byte's payload bits: 0x1F for n = 2, 0x0F for 3, 0x07 for 4. E2 82
    // AC starts as 2 and ends as 0x20AC.
    unsigned cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string jsonQuote(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    char buf[8];
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c == '\r') {
            out += "\\r";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (size_t n = utf8Length(s, i)) {
            out.append(s, i, n);
            i += n;
        } else {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        }
    }
    out += '"';
    return out;
}

void traceEvent(const std::string& jsonObject) {
    TraceState& st = state();
    if (st.inMemory) st.events.push_back(jsonObject);
    if (st.file) {
        std::fputs(jsonObject.c_str(), st.file);
        std::fputc('\n', st.file);
        // Flushed per event, so the lines written so far survive a later crash of the process.
        std::fflush(st.file);
    }
}

const std::vector<std::string>& traceEvents() {
    return state().events;
}

std::vector<std::string> traceEvents(const std::string& ev) {
    // Compares text, not parsed JSON: an event is found only if it begins with {"ev": and the
    // quoted name, without blanks.
    const std::string prefix = "{\"ev\":" + jsonQuote(ev);
    std::vector<std::string> out;
    for (const std::string& e : state().events)
        if (e.compare(0, prefix.size(), prefix) == 0 &&
            (e.size() > prefix.size() && (e[prefix.size()] == ',' || e[prefix.size()] == '}')))
            out.push_back(e);
    return out;
}

void recordTraceInMemory(bool on) {
    state().inMemory = on;
}

void clearTrace() {
    state().events.clear();
}

bool setTraceFile(const std::string& path) {
    TraceState& st = state();
    // The old file is closed first, so if the new path cannot be opened, file tracing ends up off.
    if (st.file) {
        std::fclose(st.file);
        st.file = nullptr;
    }
    if (path.empty()) return true;
    st.file = std::fopen(path.c_str(), "ae");
    return st.file != nullptr;
}

}  // namespace sim
