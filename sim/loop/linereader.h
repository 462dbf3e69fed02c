#pragma once
// Lines from a descriptor, read from the event loop as they arrive: each line
// is handed on without its '\n' and without a '\r' before it (a terminal or a
// Windows editor may send CRLF). One read per readiness, so a blocking
// descriptor (standard input) never stalls the loop.
// Must be used from the thread that runs the EventLoop.
#include <functional>
#include <string>

#include "loop/fdwatch.h"

namespace sim {

class LineReader {
public:
    using LineCallback = std::function<void(std::string)>;

    // `onLine` gets every line, empty ones included; `onEnd` runs once at end
    // of input (or a read error), after the last unterminated line. Neither
    // may destroy the reader.
    LineReader(EventLoop& loop, LineCallback onLine, std::function<void()> onEnd = {});
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Watches `fd`, which stays the caller's; close it after stop().
    void start(int fd);
    void stop();
    bool isActive() const { return watch_.isActive(); }

    // Reads what `fd` holds now, until it would block: for a non-blocking
    // descriptor only (before stopping, so that nothing written is lost).
    void drain();
    // Hands on the unterminated rest as a line, if there is one.
    void flush();

private:
    // False at end of input, an error or when nothing was there.
    bool readOnce();
    void split();

    FdWatch watch_;
    LineCallback onLine_;
    std::function<void()> onEnd_;
    int fd_ = -1;
    std::string partial_;
};

}  // namespace sim
