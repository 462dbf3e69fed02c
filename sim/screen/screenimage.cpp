#include "screen/screenimage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "posix/uniquefd.h"
#include "posix/writeall.h"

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
    sink->error = writeAll(sink->fd, data, length);
    return sink->error ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// The file a path names: a link's target, so that the link stays a link.
std::string finalPath(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;  // a link to nothing yet: written as named
    const std::string out = real;
    std::free(real);
    return out;
}

// A new file in `path`'s folder, named after it, for it to be renamed to.
UniqueFd createBeside(const std::string& path, std::string* name) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name =
            folder + "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part";
        UniqueFd fd(::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd || errno != EEXIST) {
            if (!fd) name->clear();
            return fd;
        }
    }
    name->clear();
    return UniqueFd();
}

}  // namespace

ScreenImage::ScreenImage()
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight)) {}

const unsigned char* ScreenImage::data() const {
    // Completes pending drawing before the memory is read.
    cairo_surface_flush(surface_.get());
    return cairo_image_surface_get_data(surface_.get());
}

int ScreenImage::stride() const {
    return cairo_image_surface_get_stride(surface_.get());
}

// Outside the screen the result is 0, the same as black. The mask drops the top byte, which RGB24
// leaves unused.
std::uint32_t ScreenImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
    const unsigned char* row = data() + static_cast<long>(y) * stride();
    std::uint32_t value;
    __builtin_memcpy(&value, row + 4 * x, 4);
    return value & 0xFFFFFF;
}

// A picture that fails half-way (a full disk) must not destroy the one it
// replaces: a regular file, or one yet to be made, is written beside itself
// and renamed over only once whole. Anything else (a device, a pipe) takes
// the bytes in place, as renaming over it would put a file where it was.
bool ScreenImage::writePng(const std::string& path, std::string* error) const {
    const std::string target = finalPath(path);
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    const bool beside = !exists || S_ISREG(st.st_mode);
    std::string temporary;
    int failed = 0;
    // A file there that we may not write stays refused, as writing it in place would be.
    if (exists && beside && ::access(target.c_str(), W_OK) != 0) failed = errno;
    UniqueFd fd;
    if (!failed)
        fd = beside ? createBeside(target, &temporary)
                    : UniqueFd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (!failed && !fd) failed = errno;
    PngSink sink{fd.get()};
    cairo_status_t written = CAIRO_STATUS_WRITE_ERROR;
    if (!failed) written = cairo_surface_write_to_png_stream(surface_.get(), writeToSink, &sink);
    if (!failed && written != CAIRO_STATUS_SUCCESS) failed = sink.error ? sink.error : -1;
    // A file system that writes late (NFS, a quota) says so only at close.
    if (fd && fd.close() != 0 && !failed) failed = errno;
    if (!failed && beside) {
        if (exists) ::chmod(temporary.c_str(), st.st_mode & 07777);
        if (::rename(temporary.c_str(), target.c_str()) != 0) failed = errno;
    }
    if (failed && !temporary.empty()) ::unlink(temporary.c_str());
    if (!failed) return true;
    if (error) *error = failed > 0 ? std::strerror(failed) : cairo_status_to_string(written);
    return false;
}

}  // namespace sim
