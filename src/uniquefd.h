#pragma once
#include <unistd.h>

// Owns a file descriptor; -1 means none. The stand-in's sim/posix/uniquefd.h
// has the same members (the plug-in links no host code, so the two stay apart).
class uniqueFd {
public:
    explicit uniqueFd(int fd = -1) : fd_(fd) {}
    uniqueFd(uniqueFd&& other) noexcept : fd_(other.release()) {}
    uniqueFd& operator=(uniqueFd&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = other.release();
        }
        return *this;
    }
    uniqueFd(const uniqueFd&) = delete;
    uniqueFd& operator=(const uniqueFd&) = delete;
    ~uniqueFd() { close(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports close()'s result (0 when there was nothing to close).
    int close() {
        if (fd_ < 0) return 0;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};
