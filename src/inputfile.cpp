/*
 * Opens the file and takes its status from the descriptor, so both describe the same file.
 */
#include "inputfile.h"

#include <fcntl.h>

#include <utility>

inputFile inputFile::open(const char* path) {
    inputFile file;
    uniqueFd fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd || ::fstat(fd.get(), &file.status) != 0) return inputFile();
    file.fd = std::move(fd);
    return file;
}
