#pragma once
// Owns a standard file and closes it when it goes.
#include <cstdio>

class stdFile {
public:
    explicit stdFile(std::FILE* file = nullptr) : file_(file) {}
    stdFile(stdFile&& other) noexcept : file_(other.release()) {}
    stdFile& operator=(stdFile&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    stdFile(const stdFile&) = delete;
    stdFile& operator=(const stdFile&) = delete;
    ~stdFile() { reset(); }

    // Opens `path` for reading like fopen(path, "r"), except that it never
    // waits: a FIFO opens at once whether or not anything writes to it.
    // `regular` tells whether it is a regular file (links followed); only a
    // regular file is read or played by the plug-in. Null when it does not open.
    static stdFile openForReading(const char* path, bool* regular = nullptr);

    std::FILE* get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }
    std::FILE* release() {
        std::FILE* file = file_;
        file_ = nullptr;
        return file;
    }
    void reset(std::FILE* file = nullptr) {
        if (file_) std::fclose(file_);
        file_ = file;
    }

private:
    std::FILE* file_;
};
