#pragma once
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace sim {

// Writes all `size` bytes to `fd`, on after a partial write and after a
// signal. 0 when all went; else the errno that stopped it (EIO for a write
// that took nothing).
inline int writeAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

inline int writeAll(int fd, const std::string& text) {
    return writeAll(fd, text.data(), text.size());
}

}  // namespace sim
