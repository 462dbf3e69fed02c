#pragma once
#include <unistd.h>

// Owns a file descriptor; -1 means none.
class uniqueFd {
public:
    explicit uniqueFd(int fd = -1) : fd_(fd) {}
    uniqueFd(const uniqueFd&) = delete;
    uniqueFd& operator=(const uniqueFd&) = delete;
    ~uniqueFd() { close(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports close()'s result (0 when there was nothing to close).
    int close() {
        if (fd_ < 0) return 0;
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};
