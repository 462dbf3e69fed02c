#include "stdfile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "uniquefd.h"

stdFile stdFile::openForReading(const char* path, bool* regular) {
    if (regular) *regular = false;
    uniqueFd fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return stdFile();
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return stdFile();
    // Reads of a regular file never wait anyway; the flag goes so that the
    // file reads exactly as one fopen opened.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1) return stdFile();
    std::FILE* file = ::fdopen(fd.get(), "r");
    if (!file) return stdFile();
    fd.release();
    if (regular) *regular = S_ISREG(st.st_mode);
    return stdFile(file);
}
