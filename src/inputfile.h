#pragma once
// A file opened for reading that never waits, with its status from the open.
#include <sys/stat.h>

#include "uniquefd.h"

struct inputFile {
    // Opens `path` read-only without waiting: a FIFO opens at once whether or
    // not anything writes to it. The descriptor keeps O_NONBLOCK: reads of a
    // regular file ignore it, and anything else reads without stalling the
    // player. Empty when it does not open.
    static inputFile open(const char* path);

    explicit operator bool() const { return bool(fd); }
    // A regular file (links followed): the only kind the plug-in reads or plays.
    bool regular() const { return fd && S_ISREG(status.st_mode); }

    uniqueFd fd;
    struct stat status = {};  // as the open found it; the reader takes its size from here
};
