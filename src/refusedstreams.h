#pragma once
// The files whose stream the library refused, as they were then.
//
// libvorbisidec leaks the links it has read when opening a chained stream
// fails at a later link (about 100 KB a time for a small file), and nothing
// outside the library can tell such a file beforehand without redoing the
// library's own search through the chain. So a file that failed once is not
// handed to the library again while it stays the same file with the same
// size and times: it fails the same way without the library. This bounds the
// leak to one open per broken file and run of the player.
#include <sys/stat.h>

#include <cstddef>

class refusedStreams {
public:
    // The library's error for the file with status `st`, or 0 when it is not known to fail.
    int lookup(const struct stat& st) const;
    void remember(const struct stat& st, int error);

private:
    struct entry {
        dev_t dev;
        ino_t ino;
        off_t size;
        struct timespec mtime;
        struct timespec ctime;
        int error;
    };
    static bool same(const entry& e, const struct stat& st);

    static constexpr std::size_t capacity = 32;  // the oldest goes first
    entry entries_[capacity] = {};
    std::size_t used_ = 0;
    std::size_t next_ = 0;
};
