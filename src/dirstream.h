/*
 * Opens a directory on construction and closes it once, in close() or the destructor, whichever
 * comes first; next() and fd() need an open stream.
 */
#pragma once
#include <dirent.h>

// Owns a directory stream.
class dirStream {
public:
    explicit dirStream(const char* path) : dir_(::opendir(path)) {}
    dirStream(const dirStream&) = delete;
    dirStream& operator=(const dirStream&) = delete;
    ~dirStream() { close(); }

    explicit operator bool() const { return dir_ != nullptr; }
    dirent* next() { return ::readdir(dir_); }
    int fd() const { return ::dirfd(dir_); }
    void close() {
        if (dir_) ::closedir(dir_);
        dir_ = nullptr;
    }

private:
    DIR* dir_;
};
