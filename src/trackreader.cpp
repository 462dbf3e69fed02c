#include "trackreader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

trackReader::~trackReader() {
    file_.reset();
    ov_clear(&vf_);  // harmless after a failed open; after a good one it closes the file
}

int trackReader::open() {
    struct stat st;
    const bool known = ::fstat(::fileno(file_.get()), &st) == 0;
    if (known) {
        if (const int error = refused_.lookup(st)) return error;
    }
    source_.file = file_.get();
    const ov_callbacks callbacks = {read, seek, close, tell};
    const int result = ov_open_callbacks(&source_, &vf_, nullptr, 0, callbacks);
    if (result >= 0)
        file_.release();
    else if (known)
        refused_.remember(st, result);
    return result;
}

std::size_t trackReader::read(void* into, std::size_t size, std::size_t count, void* from) {
    source& s = *static_cast<source*>(from);
    if (size == 0 || count == 0) return 0;
    const std::size_t allowed = std::min(count, s.left / size);
    if (allowed == 0) {
        errno = EFBIG;  // with errno set the library takes the 0 as a read error, not as the end
        return 0;
    }
    const std::size_t got = std::fread(into, size, allowed, s.file);
    s.left -= got * size;
    return got;
}

int trackReader::seek(void* in, ogg_int64_t offset, int whence) {
    return ::fseeko(static_cast<source*>(in)->file, static_cast<off_t>(offset), whence);
}

int trackReader::close(void* in) {
    return std::fclose(static_cast<source*>(in)->file);
}

long trackReader::tell(void* in) {
    return static_cast<long>(::ftello(static_cast<source*>(in)->file));
}
