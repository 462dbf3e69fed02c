#pragma once
// The log line the test decoders append when they start: each argument in hex,
// so that blanks, quotes and empty arguments read back exactly ("-" for "").
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "posix/uniquefd.h"

namespace decoder_log {

inline std::string hex(const char* s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (; *s; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

// " <argv[0] in hex> <argv[1] in hex> ..."
inline std::string hexArguments(int argc, char** argv) {
    std::string out;
    for (int i = 0; i < argc; ++i) out += " " + hex(argv[i]);
    return out;
}

// Appends `line` to the file named by $`variable`, if it is set.
inline void append(const char* variable, const std::string& line) {
    const char* log = std::getenv(variable);
    if (!log || !*log) return;
    const sim::UniqueFd fd(::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!fd) return;
    // One write: lines of decoders running at once never interleave. A short
    // one would leave a line the test misreads, so it fails the decoder instead.
    if (::write(fd.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(70);
}

}  // namespace decoder_log
