#include "commentdump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "boxpaths.h"
#include "uniquefd.h"

namespace commentdump {
namespace {

// The user this process writes as; asked once, not for every track.
uid_t writer() {
    static const uid_t uid = ::geteuid();
    return uid;
}

bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

eString file() {
    return boxpaths::resolve(boxpaths::commentDump);
}

bool write(char** comments) {
    // The whole file first, so that it goes out in one write.
    eString text;
    for (char** c = comments; c && *c; ++c) text.append(*c).append(1, '\n');

    // O_NONBLOCK: a fifo planted at the name must not stall the player.
    uniqueFd fd(::open(file().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
    if (!fd) return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != writer())
        return false;
    if (!writeAll(fd.get(), text.data(), text.size())) return false;
    // The old contents are overwritten, and cut only when they were longer.
    // Emptying the file first would make the file system flush its old blocks,
    // which costs more than the rest of starting a track. A file left longer
    // than written would show the lookups old lines.
    if (st.st_size > static_cast<off_t>(text.size()) &&
        ::ftruncate(fd.get(), static_cast<off_t>(text.size())) != 0)
        return false;
    return fd.close() == 0;
}

}  // namespace commentdump
