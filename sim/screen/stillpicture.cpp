/*
 * Loads a whole file into memory, feeds it to libmpeg2 until a picture comes out, and copies that
 * picture into a cairo surface that no longer depends on the decoder. The cached variant keeps the
 * last result in function statics and owns the surface it hands out, while a direct decode gives
 * ownership to the caller. Failures return null, with the reason written only when the caller
 * passed somewhere to put it.
 */
#include "screen/stillpicture.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <mpeg2dec/mpeg2.h>
#include <mpeg2dec/mpeg2convert.h>
}

namespace sim {
namespace {

// More than any still picture needs; a file beyond it is not one.
constexpr long kMaxStillBytes = 8L << 20;

bool readWhole(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error) {
    CPtr<std::FILE, std::fclose> f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::uint8_t buf[64 * 1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
        // Checked after each block, so an endless or huge file is given up at most 64 KiB past the
        // limit.
        if (static_cast<long>(bytes.size()) > kMaxStillBytes) {
            if (error) *error = path + " is too large for a still picture";
            return false;
        }
    }
    return true;
}

// Copies libmpeg2's packed R, G, B rows into a cairo RGB24 surface.
Surface toSurface(const std::uint8_t* rgb, int width, int height) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    // Cairo reports a failed creation through an error surface rather than a null pointer, so the
    // status is checked before its pixels are touched.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<long>(y) * stride);
        const std::uint8_t* in = rgb + static_cast<long>(y) * width * 3;
        // An RGB24 pixel is one native 32-bit word with red above green above blue: the bytes 255,
        // 128, 0 become 0xFF8000.
        for (int x = 0; x < width; ++x, in += 3)
            row[x] = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    }
    // Tells cairo that the pixels were changed without its drawing calls.
    cairo_surface_mark_dirty(s.get());
    return s;
}

}  // namespace

Surface decodeStillPicture(const std::string& path, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!readWhole(path, bytes, error)) return nullptr;
    // A sequence end code after the data makes libmpeg2 hand out the last
    // picture even when the file lacks one.
    const std::uint8_t endCode[] = {0x00, 0x00, 0x01, 0xB7};
    bytes.insert(bytes.end(), endCode, endCode + sizeof endCode);

    CPtr<mpeg2dec_t, mpeg2_close> dec(mpeg2_init());
    if (!dec) {
        if (error) *error = "libmpeg2 did not start";
        return nullptr;
    }
    const mpeg2_info_t* info = mpeg2_info(dec.get());
    mpeg2_buffer(dec.get(), bytes.data(), bytes.data() + bytes.size());
    for (;;) {
        switch (mpeg2_parse(dec.get())) {
            case STATE_SEQUENCE:
                // The conversion must be asked for here, before the sequence's pictures are
                // decoded; otherwise the buffers would hold YUV planes and not the packed RGB that
                // toSurface reads.
                mpeg2_convert(dec.get(), mpeg2convert_rgb24, nullptr);
                break;
            case STATE_SLICE:
            case STATE_END:
            case STATE_INVALID_END:
                // There is no display buffer until a picture is complete, so parsing may go on
                // past several of these states. The buffer belongs to the decoder, and toSurface
                // copies it before dec is closed on return.
                if (info->display_fbuf && info->sequence)
                    return toSurface(info->display_fbuf->buf[0], static_cast<int>(info->sequence->width),
                                     static_cast<int>(info->sequence->height));
                break;
            case STATE_BUFFER:  // all of it was given: no picture came out
                if (error) *error = path + " holds no MPEG picture";
                return nullptr;
            default:
                break;
        }
    }
}

cairo_surface_t* cachedStillPicture(const std::string& path) {
    static std::string cachedPath;
    static Surface cached;
    static bool tried = false;
    // A failed decode is kept as null too, so a bad file is not read again at each drawing. The
    // pointer returned holds until another path is asked for; a file changed under the same path
    // is not read anew.
    if (!tried || path != cachedPath) {
        cachedPath = path;
        cached = decodeStillPicture(path, nullptr);
        tried = true;
    }
    return cached.get();
}

}  // namespace sim
