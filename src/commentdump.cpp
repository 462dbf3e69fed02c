#include "commentdump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "boxpaths.h"
#include "unique_fd.h"

namespace commentdump {

eString file() { return boxpaths::resolve(boxpaths::commentDump); }

std::FILE* openForWriting() {
    // O_NONBLOCK: a fifo planted at the name must not stall the player.
    unique_fd fd(::open(file().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
    if (!fd) return nullptr;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid())
        return nullptr;
    // Emptied only now that it is known to be our own file.
    if (::ftruncate(fd.get(), 0) != 0) return nullptr;
    std::FILE* f = ::fdopen(fd.get(), "w");
    if (f) fd.release();
    return f;
}

bool write(char** comments) {
    std::FILE* f = openForWriting();
    if (!f) return false;
    for (char** c = comments; c && *c; ++c) std::fprintf(f, "%s\n", *c);
    std::fclose(f);
    return true;
}

}  // namespace commentdump
