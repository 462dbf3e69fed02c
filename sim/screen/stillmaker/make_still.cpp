// make_still: draws the demo's still picture and encodes it as one MPEG-2
// I-frame, the kind of .mvi file the box shows as a background.
//
//   make_still MPEG2ENC OUT.mvi
//
// The picture (a dusk sky over a harbour) is drawn with cairo, turned into one
// YUV4MPEG 4:2:0 frame and piped into the mpeg2enc program given; no shell is
// involved, so any path works.
#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "posix/pipepair.h"

extern char** environ;

namespace {

// toY4m's header repeats these sizes as text, so both change together. Both must be even, as each
// chroma sample covers 2x2 pixels.
constexpr int kW = 720, kH = 576;
constexpr double kPi = 3.14159265358979323846;

void drawPicture(cairo_t* cr) {
    // The gradient ends at the horizon, 0.62 * 576 = 357.12. Below it the last colour goes on,
    // until the sea is painted over it.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kH * 0.62);
    cairo_pattern_add_color_stop_rgb(sky, 0.0, 0.10, 0.12, 0.32);
    cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.62, 0.32, 0.42);
    cairo_pattern_add_color_stop_rgb(sky, 1.0, 0.98, 0.62, 0.30);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    cairo_set_source_rgb(cr, 1.0, 0.82, 0.45);  // the sun, half down
    // With y running downwards, the angles from pi to 2 pi sweep the upper half of the circle, and
    // the fill closes it along the horizon.
    cairo_arc(cr, kW * 0.68, kH * 0.62, 60, kPi, 2 * kPi);
    cairo_fill(cr);

    cairo_pattern_t* sea = cairo_pattern_create_linear(0, kH * 0.62, 0, kH);
    cairo_pattern_add_color_stop_rgb(sea, 0.0, 0.20, 0.22, 0.40);
    cairo_pattern_add_color_stop_rgb(sea, 1.0, 0.04, 0.06, 0.16);
    cairo_set_source(cr, sea);
    cairo_rectangle(cr, 0, kH * 0.62, kW, kH * 0.38);
    cairo_fill(cr);
    cairo_pattern_destroy(sea);

    cairo_set_source_rgba(cr, 1.0, 0.80, 0.50, 0.55);  // the sun's path on the water
    // Fourteen strips, 4 high and 14 apart, narrow from 100 wide to 2 * (50 - 13 * 2.5) = 35. The
    // last starts at 368.64 + 182 = 550.64, still inside the picture. They form one path, filled
    // once after the loop.
    for (int i = 0; i < 14; ++i) {
        const double y = kH * 0.64 + i * 14;
        const double half = 50 - i * 2.5;
        cairo_rectangle(cr, kW * 0.68 - half, y, 2 * half, 4);
    }
    cairo_fill(cr);

    cairo_set_source_rgb(cr, 0.05, 0.05, 0.10);  // quay and cranes
    cairo_rectangle(cr, 0, kH * 0.58, kW * 0.42, kH * 0.05);
    cairo_fill(cr);
    // The masts stand at x = 60, 155 and 250, each 12 higher than the one before. Each has an arm
    // 80 long, with a thin line hanging from it 10 short of its tip.
    for (int c = 0; c < 3; ++c) {
        const double x = 60 + c * 95;
        cairo_set_line_width(cr, 6);
        cairo_move_to(cr, x, kH * 0.58);
        cairo_line_to(cr, x, kH * 0.30 - c * 12);
        cairo_line_to(cr, x + 80, kH * 0.30 - c * 12);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, x + 70, kH * 0.30 - c * 12);
        cairo_line_to(cr, x + 70, kH * 0.42);
        cairo_stroke(cr);
    }
}

// Limits before converting, since a double outside the range of unsigned char has no defined
// conversion: -3 gives 0, 300 gives 255, 127.6 gives 128.
unsigned char clamp(double v) {
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v));
}

// One frame of YUV4MPEG2: BT.601 studio range, chroma averaged over 2x2.
std::string toY4m(cairo_surface_t* s) {
    // Cairo may still hold drawing back; the pixels are complete only after the flush.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    auto rgb = [&](int x, int y, double& r, double& g, double& b) {
        // Rows are stride bytes apart, which cairo chooses and which may be more than 4 * width.
        const unsigned char* p = data + y * stride + 4 * x;  // little-endian B, G, R, X
        b = p[0];
        g = p[1];
        r = p[2];
    };
    std::string out = "YUV4MPEG2 W720 H576 F25:1 Ip A59:54 C420jpeg\nFRAME\n";
    // Evaluated from the left: 720 / 2 * 576 / 2 = 103680, one sample for each 2x2 block (360 *
    // 288).
    std::vector<unsigned char> u(kW / 2 * kH / 2), v(u.size());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            double r, g, b;
            rgb(x, y, r, g, b);
            // Black gives 16, and white 16 + 0.859 * 255, rounded to 235.
            out += static_cast<char>(clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b));
        }
    for (int y = 0; y < kH / 2; ++y)
        for (int x = 0; x < kW / 2; ++x) {
            double cb = 0, cr = 0;
            for (int k = 0; k < 4; ++k) {
                double r, g, b;
                // k from 0 to 3 visits the block's pixels (0,0), (1,0), (0,1) and (1,1).
                rgb(2 * x + k % 2, 2 * y + k / 2, r, g, b);
                cb += 128 - 0.148 * r - 0.291 * g + 0.439 * b;
                cr += 128 + 0.439 * r - 0.368 * g - 0.071 * b;
            }
            // The sums hold four pixels, offset of 128 included, so a quarter is the mean. A grey
            // block comes out as 128 in both planes, as the weights of each add up to zero.
            u[y * kW / 2 + x] = clamp(cb / 4);
            v[y * kW / 2 + x] = clamp(cr / 4);
        }
    // The format wants the planes whole and in this order after the luma: 414720 bytes of Y, then
    // 103680 each of U and V.
    out.append(u.begin(), u.end());
    out.append(v.begin(), v.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_still MPEG2ENC OUT.mvi\n");
        return 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    cairo_t* cr = cairo_create(surface);
    drawPicture(cr);
    cairo_destroy(cr);
    const std::string frame = toY4m(surface);
    cairo_surface_destroy(surface);

    sim::PipePair pipe;
    if (!pipe) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe.readEnd.get(), STDIN_FILENO);
    std::string out = argv[2];
    std::vector<std::string> args = {argv[1], "-v", "0",  "-f",   "3",  "-a", "2",
                                     "-q",    "2",  "-b", "8000", "-o", out};
    std::vector<char*> cargv;
    // The pointers lead into the strings of args, which must stay unchanged until the program has
    // been spawned.
    for (std::string& a : args) cargv.push_back(&a[0]);
    cargv.push_back(nullptr);
    pid_t pid;
    // A name without a slash is looked up in PATH. The result is an error number, not -1 with
    // errno.
    const int rc = posix_spawnp(&pid, argv[1], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed the encoder holds the reading end, so a write cannot wait for ever on
    // a pipe that only this process could read.
    pipe.readEnd.close();
    if (rc != 0) {
        std::fprintf(stderr, "make_still: cannot run %s\n", argv[1]);
        return 1;
    }
    size_t done = 0;
    // The frame is larger than a pipe usually holds, so write may take it in parts while the
    // encoder reads; done counts what has gone.
    while (done < frame.size()) {
        const ssize_t n = ::write(pipe.writeEnd.get(), frame.data() + done, frame.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // This is the encoder's end of input. It must come before waitpid, or each process could wait
    // for the other.
    pipe.writeEnd.close();
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit status has a meaning only after a normal exit, so WIFEXITED is asked first. A frame
    // not wholly written fails the run even when the encoder reports success.
    if (done < frame.size() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "make_still: %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
