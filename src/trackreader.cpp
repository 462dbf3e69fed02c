#include "trackreader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

trackReader::trackReader(OggVorbis_File& vf, inputFile file, refusedStreams& refused)
    : vf_(vf), file_(std::move(file)), refused_(refused) {}

trackReader::~trackReader() {
    file_.fd.close();
    ov_clear(&vf_);  // harmless after a failed open; after a good one it closes the file
}

int trackReader::open() {
    if (const int error = refused_.lookup(file_.status)) return error;
    source_.fd = file_.fd.get();
    source_.size = file_.status.st_size;
    const ov_callbacks callbacks = {read, seek, close, tell};
    const int result = ov_open_callbacks(&source_, &vf_, nullptr, 0, callbacks);
    if (result >= 0)
        file_.fd.release();
    else
        refused_.remember(file_.status, result);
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
    char* out = static_cast<char*>(into);
    std::size_t want = allowed * size, got = 0;
    while (want > 0) {
        block& b = s.position < static_cast<off_t>(blockSize) ? s.first : s.other;
        if (!b.holds(s.position)) {
            if (s.position >= s.size) break;  // the end, as the open found it: no call to learn it
            const off_t start = s.position - s.position % static_cast<off_t>(blockSize);
            ssize_t n;
            while ((n = ::pread(s.fd, b.data, blockSize, start)) < 0 && errno == EINTR) {
            }
            if (n <= 0) break;  // the end, or an error the library sees in errno when nothing came
            b.start = start;
            b.bytes = static_cast<std::size_t>(n);
            if (s.position >= start + n) break;  // the file ends before the position
        }
        const std::size_t at = static_cast<std::size_t>(s.position - b.start);
        const std::size_t n = std::min(want, b.bytes - at);
        std::memcpy(out + got, b.data + at, n);
        got += n;
        want -= n;
        s.position += static_cast<off_t>(n);
    }
    s.left -= got;
    return got / size;
}

int trackReader::seek(void* in, ogg_int64_t offset, int whence) {
    source& s = *static_cast<source*>(in);
    const off_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s.position : s.size;
    if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || from + offset < 0) {
        errno = EINVAL;
        return -1;
    }
    s.position = from + static_cast<off_t>(offset);
    return 0;
}

int trackReader::close(void* in) {
    return ::close(static_cast<source*>(in)->fd);
}

long trackReader::tell(void* in) {
    return static_cast<long>(static_cast<source*>(in)->position);
}
