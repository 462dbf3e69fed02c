/*
 * Turns bytes arriving on a descriptor into line callbacks: each readiness runs one read, whose
 * bytes join partial_, and every complete line is cut off and handed on at once. The tail waits
 * for more input; end of input or a read error cancels the watch, hands on that tail and calls
 * onEnd_.
 */
#include "loop/linereader.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace sim {

LineReader::LineReader(EventLoop& loop, LineCallback onLine, std::function<void()> onEnd)
    : watch_(loop, [this](short) { readOnce(); }), onLine_(std::move(onLine)), onEnd_(std::move(onEnd)) {}

void LineReader::start(int fd) {
    fd_ = fd;
    watch_.start(fd, POLLIN);
}

void LineReader::stop() {
    watch_.cancel();
}

void LineReader::drain() {
    while (watch_.isActive() && readOnce()) {
    }
}

bool LineReader::readOnce() {
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
        partial_.append(buf, static_cast<size_t>(n));
        split();
        return true;
    }
    // An interrupted read returns true so that drain() tries again; would-block returns false,
    // which ends drain() with the watch still active.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return errno == EINTR;
    // End of input, or an error, which ends it just the same.
    watch_.cancel();
    flush();
    if (onEnd_) onEnd_();
    return false;
}

void LineReader::split() {
    size_t start = 0;
    for (size_t nl; (nl = partial_.find('\n', start)) != std::string::npos; start = nl + 1) {
        size_t end = nl;
        if (end > start && partial_[end - 1] == '\r') --end;
        onLine_(partial_.substr(start, end - start));
    }
    partial_.erase(0, start);
}

void LineReader::flush() {
    if (partial_.empty()) return;
    std::string rest = std::move(partial_);
    partial_.clear();
    if (rest.back() == '\r') rest.pop_back();
    onLine_(std::move(rest));
}

}  // namespace sim
