#include "commentdump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "boxpaths.h"
#include "uniquefd.h"

namespace commentdump {

eString file() {
    return boxpaths::resolve(boxpaths::commentDump);
}

std::FILE* openForWriting() {
    // O_NONBLOCK: a fifo planted at the name must not stall the player.
    uniqueFd fd(::open(file().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
    if (!fd) return nullptr;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid())
        return nullptr;
    std::FILE* f = ::fdopen(fd.get(), "w");
    if (f) fd.release();
    return f;
}

bool write(char** comments) {
    std::FILE* f = openForWriting();
    if (!f) return false;
    for (char** c = comments; c && *c; ++c) std::fprintf(f, "%s\n", *c);
    // The old contents are overwritten, then cut to the new length. Emptying
    // the file first would make the file system flush its old blocks, which
    // costs more than the rest of starting a track.
    std::fflush(f);
    const long written = std::ftell(f);
    if (written >= 0 && ::ftruncate(::fileno(f), written) != 0) {
        // Left longer than written: the lookups would see old lines. Nothing to do but say so.
        std::fclose(f);
        return false;
    }
    std::fclose(f);
    return written >= 0;
}

}  // namespace commentdump
