#pragma once
#include <dirent.h>

namespace sim {

// Owns a directory stream; closed when destroyed. The plug-in's src/dirstream.h
// has the same members (it links no host code, so the two stay apart).
class DirStream {
public:
    explicit DirStream(const char* path) : dir_(::opendir(path)) {}
    DirStream(DirStream&& other) noexcept : dir_(other.dir_) { other.dir_ = nullptr; }
    DirStream& operator=(DirStream&& other) noexcept {
        if (this != &other) {
            close();
            dir_ = other.dir_;
            other.dir_ = nullptr;
        }
        return *this;
    }
    DirStream(const DirStream&) = delete;
    DirStream& operator=(const DirStream&) = delete;
    ~DirStream() { close(); }

    explicit operator bool() const { return dir_ != nullptr; }
    // The next entry ("." and ".." included), or null at the end.
    dirent* next() { return dir_ ? ::readdir(dir_) : nullptr; }
    int fd() const { return dir_ ? ::dirfd(dir_) : -1; }
    void close() {
        if (dir_) ::closedir(dir_);
        dir_ = nullptr;
    }

private:
    DIR* dir_;
};

}  // namespace sim
