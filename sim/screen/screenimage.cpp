#include "screen/screenimage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix/uniquefd.h"

namespace sim {

namespace {

// cairo's own file writer reports any failure as a write error, whatever the
// cause (a missing folder, a full disk): the PNG goes through a descriptor of
// ours, so that errno says why.
struct PngSink {
    int fd;
    int error = 0;
};

cairo_status_t writeToSink(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<PngSink*>(closure);
    while (length > 0) {
        const ssize_t n = ::write(sink->fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            sink->error = n < 0 ? errno : EIO;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

ScreenImage::ScreenImage()
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight)) {}

const unsigned char* ScreenImage::data() const {
    cairo_surface_flush(surface_.get());
    return cairo_image_surface_get_data(surface_.get());
}

int ScreenImage::stride() const {
    return cairo_image_surface_get_stride(surface_.get());
}

std::uint32_t ScreenImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
    const unsigned char* row = data() + static_cast<long>(y) * stride();
    std::uint32_t value;
    __builtin_memcpy(&value, row + 4 * x, 4);
    return value & 0xFFFFFF;
}

bool ScreenImage::writePng(const std::string& path, std::string* error) const {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    PngSink sink{fd.get()};
    cairo_status_t st = CAIRO_STATUS_WRITE_ERROR;
    if (!fd)
        sink.error = errno;
    else
        st = cairo_surface_write_to_png_stream(surface_.get(), writeToSink, &sink);
    // A file system that writes late (NFS, a quota) says so only at close.
    if (fd && fd.close() != 0 && st == CAIRO_STATUS_SUCCESS) {
        sink.error = errno;
        st = CAIRO_STATUS_WRITE_ERROR;
    }
    if (st == CAIRO_STATUS_SUCCESS) return true;
    if (error) *error = sink.error ? std::strerror(sink.error) : cairo_status_to_string(st);
    return false;
}

}  // namespace sim
