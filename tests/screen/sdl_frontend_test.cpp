// The window front end under Xvfb: the window shows the drawn screen, a key
// pressed in it reaches the plug-in, and closing it ends boxsim; so does
// losing the window's X display, in order and with a word.
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "children.h"
#include "childrun.h"
#include "screen/cptr.h"
#include "screen/statusstrip.h"
#include "screen_png.h"
#include "temproot.h"
#include "x_session.h"

namespace screen_tests {
namespace {

constexpr char kTitle[] = "boxsim - the box's screen";
constexpr double kLimit = 20;

// The window once it is shown (0 if it is not within the limit), its size in `width` and `height`.
unsigned long shownWindow(const XSession& xs, int* width, int* height) {
    unsigned long w = 0;
    const double deadline = testing_support::monotonicSeconds() + kLimit;
    while (!((w = xs.findWindow(kTitle)) && xs.windowSize(w, width, height)) &&
           testing_support::pauseUntil(deadline)) {
    }
    return *width > 0 ? w : 0;
}

// boxsim's options for a run in a window on `x`, with `more` after the front end.
testing_support::BoxsimOptions windowRun(const Xvfb& x, const std::vector<std::string>& more = {}) {
    testing_support::BoxsimOptions options;
    options.args = {"--frontend", "sdl"};
    options.args.insert(options.args.end(), more.begin(), more.end());
    options.env = {"DISPLAY=" + x.name()};
    return options;
}

TEST(SdlFrontEnd, WindowShowsTheScreenAndAKeyPlaysATrack) {
    BoxRoot box({"alpha.ogg", "bravo.ogg"}, "0", "0", 5.0);
    Xvfb x(box.root.path("/xvfb"));
    ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
    XSession xs(x.name());
    ASSERT_TRUE(xs.connected());

    const std::string reference = box.root.path("/reference.png");
    testing_support::Boxsim boxsim(box.root, windowRun(x, {"--keys", "snapshot:" + reference}));
    ASSERT_TRUE(boxsim.started());

    int width = 0, height = 0;
    const unsigned long w = shownWindow(xs, &width, &height);
    ASSERT_NE(w, 0u) << "no window shown; " << boxsim.err();
    ASSERT_GE(width, 720);
    ASSERT_GE(height, 576);

    // The window's picture is the drawn screen, at scale 1 in a window of its own size.
    bool same = false;
    int equalSeen = 0;
    for (double until = testing_support::monotonicSeconds() + kLimit;
         !same && testing_support::pauseUntil(until);) {
        const Png png(reference);  // written by the first step, once the window runs
        if (!png.loaded()) continue;
        const std::vector<std::uint32_t> image = xs.grab(w, 720, 576);
        if (image.empty()) continue;
        int equal = 0, total = 0;
        for (int y = 4; y < 576; y += 16)
            for (int x = 4; x < 720; x += 16, ++total)
                equal += image[static_cast<size_t>(y) * 720 + x] == png.pixel(x, y);
        equalSeen = equal * 100 / total;
        same = equal * 100 >= total * 98;
    }
    EXPECT_TRUE(same) << "the window shows " << equalSeen << "% of the snapshot's picture; boxsim "
                      << (boxsim.child().ended() ? "ended" : "runs") << "; its stderr: " << boxsim.err()
                      << "; trace: " << testing_support::readFile(box.root.path("/boxsim-trace.jsonl"));

    // F2 is the green key: the player starts the decoder.
    xs.pressF2(w);
    const std::string trace = box.root.path("/boxsim-trace.jsonl");
    bool spawned = false;
    for (double until = testing_support::monotonicSeconds() + kLimit;
         !spawned && testing_support::pauseUntil(until);)
        spawned = testing_support::readFile(trace).find("\"ev\":\"spawn\"") != std::string::npos;
    EXPECT_TRUE(spawned) << boxsim.err();

    xs.close(w);
    ASSERT_TRUE(boxsim.waitOrKill(kLimit)) << "closing the window ends boxsim";
    EXPECT_EQ(boxsim.child().exitStatus(), 3) << boxsim.err();
}

// The pixels of the window's status line (its rows under the screen) that
// differ from the strip drawn with `message`, while nothing plays.
int strayPixels(const std::vector<std::uint32_t>& window, const std::string& message) {
    sim::CPtr<cairo_surface_t, cairo_surface_destroy> strip(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, sim::kScreenWidth, sim::kStatusHeight));
    {
        sim::CPtr<cairo_t, cairo_destroy> cr(cairo_create(strip.get()));
        cairo_translate(cr.get(), 0, -sim::kScreenHeight);
        sim::StatusView view;
        view.playing = "nothing playing";
        view.message = message;
        sim::drawStatusStrip(cr.get(), view);
    }
    cairo_surface_flush(strip.get());
    const unsigned char* data = cairo_image_surface_get_data(strip.get());
    const int stride = cairo_image_surface_get_stride(strip.get());
    int stray = 0;
    for (int y = 0; y < sim::kStatusHeight; ++y)
        for (int x = 0; x < sim::kScreenWidth; ++x) {
            std::uint32_t want;
            std::memcpy(&want, data + y * stride + 4 * x, 4);
            const size_t at = static_cast<size_t>(sim::kScreenHeight + y) * sim::kScreenWidth + x;
            stray += at >= window.size() || (window[at] & 0xFFFFFF) != (want & 0xFFFFFF);
        }
    return stray;
}

// A key that means nothing in the window (End here) is answered on the status
// line in the terminal's words, read from the window's pixels, and leaves the
// player open.
TEST(SdlFrontEnd, AKeyThatMeansNothingIsAnsweredOnTheStatusLine) {
    BoxRoot box({"alpha.ogg"}, "0", "0", 5.0);
    Xvfb x(box.root.path("/xvfb"));
    ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
    XSession xs(x.name());
    ASSERT_TRUE(xs.connected());
    testing_support::Boxsim boxsim(box.root, windowRun(x));
    ASSERT_TRUE(boxsim.started());
    int width = 0, height = 0;
    const unsigned long w = shownWindow(xs, &width, &height);
    ASSERT_NE(w, 0u) << "no window shown; " << boxsim.err();
    ASSERT_EQ(width, sim::kScreenWidth) << "the window at its own size, the screen at scale 1";
    ASSERT_EQ(height, sim::kScreenHeight + sim::kStatusHeight);

    const std::string answer = "key \"End\" means nothing here (? lists the keys)";
    int stray = -1;
    ASSERT_TRUE(testing_support::eventually([&] {
        return (stray = strayPixels(xs.grab(w, width, height), "")) == 0;
    })) << "the status line before any key: "
        << stray << " pixels differ; " << boxsim.err();
    xs.press(w, XK_End);
    EXPECT_TRUE(testing_support::eventually([&] {
        return (stray = strayPixels(xs.grab(w, width, height), answer)) == 0;
    })) << "the status line after End: "
        << stray << " pixels differ from the answer; " << boxsim.err();
    // The same line with another key's name would not do.
    EXPECT_GT(strayPixels(xs.grab(w, width, height), "key \"Home\" means nothing here (? lists the keys)"),
              20);
    EXPECT_FALSE(boxsim.child().ended()) << boxsim.err();

    xs.close(w);
    ASSERT_TRUE(boxsim.waitOrKill(kLimit));
    EXPECT_EQ(boxsim.child().exitStatus(), 3) << boxsim.err();
}

// The X server gone mid-track, or the window destroyed by another client (as
// xdotool windowclose does): boxsim says so in one line, ends with status 3,
// and nothing of its run (the decoder, the guardian) is left.
TEST(SdlFrontEnd, LosingTheDisplayEndsTheRunInOrder) {
    enum class Loss { ServerDies, WindowDestroyed };
    struct Case {
        const char* name;
        Loss loss;
        std::string line;  // ahead of the display's name, or whole
    } cases[] = {
        {"the X server dies", Loss::ServerDies, "boxsim: the connection to the X display "},
        {"the window destroyed", Loss::WindowDestroyed,
         "boxsim: the window was destroyed by another X client (status 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRoot box({"long.ogg"}, "0", "0", 60.0);
        Xvfb x(box.root.path("/xvfb"));
        ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
        const std::string marker = "BOXSIM_TEST_RUN=" + box.root.dir();
        testing_support::BoxsimOptions options = windowRun(x, {"--keys", "green"});
        options.env.push_back(marker);
        testing_support::Boxsim boxsim(box.root, options);
        ASSERT_TRUE(boxsim.started());
        {
            // Closed before its server goes: Xlib would end this program too.
            XSession xs(x.name());
            ASSERT_TRUE(xs.connected());
            int width = 0, height = 0;
            const unsigned long w = shownWindow(xs, &width, &height);
            ASSERT_NE(w, 0u) << "no window shown; " << boxsim.err();
            ASSERT_TRUE(testing_support::eventually([&] {
                return testing_support::processesMarked(marker).size() >= 3;
            })) << "boxsim, its guardian and the decoder; "
                << boxsim.err();
            if (c.loss == Loss::WindowDestroyed) xs.destroy(w);
        }
        if (c.loss == Loss::ServerDies) x.kill();

        ASSERT_TRUE(boxsim.waitOrKill(kLimit)) << "boxsim runs on without its display";
        EXPECT_EQ(boxsim.child().exitStatus(), 3) << boxsim.err();
        std::vector<std::string> said;
        for (const std::string& line : testing_support::lines(boxsim.err()))
            if (line.rfind("boxsim: ", 0) == 0) said.push_back(line);
        const std::string expected =
            c.loss == Loss::ServerDies ? c.line + x.name() + " was lost (status 3)" : c.line;
        EXPECT_EQ(said, std::vector<std::string>{expected}) << boxsim.err();
        EXPECT_TRUE(testing_support::eventually([&] {
            return testing_support::processesMarked(marker).empty();
        })) << "left running: "
            << testing_support::processesMarked(marker).size();
    }
}

// An X display number no server has: neither its socket nor its lock file is
// there, and no connection to it is taken. Empty if none was found.
std::string unusedXDisplay() {
    for (int n = 5000 + ::getpid() % 1000, tries = 0; tries < 100; ++n, ++tries) {
        const std::string name = ":" + std::to_string(n);
        if (::access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0 ||
            ::access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
            continue;
        if (!XSession(name).connected()) return name;
    }
    return "";
}

// The loopback TCP port of an X display that no server serves. Listening,
// it takes the connection and never answers, as a hung server does; else a
// connection to it is refused, as where the server is gone. The display's
// name, or empty.
class LoopbackXPort {
public:
    explicit LoopbackXPort(bool listening) {
        for (int n = listening ? 700 : 800, end = n + 100; n < end && name_.empty(); ++n) {
            fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(6000 + n));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                (!listening || ::listen(fd_, 4) == 0)) {
                name_ = "127.0.0.1:" + std::to_string(n);
                port_ = std::to_string(6000 + n);
            } else {
                ::close(fd_);
            }
        }
    }
    ~LoopbackXPort() {
        if (!name_.empty()) ::close(fd_);
    }
    const std::string& name() const { return name_; }
    const std::string& port() const { return port_; }

private:
    int fd_ = -1;
    std::string name_, port_;
};

// A display the window cannot be opened on (its X server gone, one that does
// not answer, a Wayland display that is not there) is refused with status 2:
// the first line says what failed on which display, and what to try; what SDL
// and the display libraries said follows, each line marked as theirs. SDL
// alone would fall back to drawing nowhere, and boxsim wait for ever.
TEST(SdlFrontEnd, ADisplayTheWindowCannotOpenOnIsRefused) {
    testing_support::TempRoot root;
    const std::string dead = unusedXDisplay();
    ASSERT_FALSE(dead.empty()) << "no unused X display number";
    const LoopbackXPort silent(true);
    ASSERT_FALSE(silent.name().empty()) << "no free port for a silent X server";
    const std::string runtimeDir = "XDG_RUNTIME_DIR=" + root.mkdirs("/run");
    const LoopbackXPort refusing(false);
    ASSERT_FALSE(refusing.name().empty()) << "no free port for a refused X display";
    // Why, as Xlib does not say: nothing listens there, or a refusal.
    const std::string gone = "boxsim: cannot open the X display " + dead +
                             " (no such socket /tmp/.X11-unix/X" + dead.substr(1) + ")";
    struct Case {
        const char* name;
        std::vector<std::string> env;
        std::string firstLine;
        const char* librariesSaid;  // in a line of the libraries', or null for no such line
    } cases[] = {
        {"a gone X server", {"DISPLAY=" + dead, "XDG_RUNTIME_DIR="}, gone, nullptr},
        {"a gone X server, a runtime folder", {"DISPLAY=" + dead, runtimeDir}, gone, nullptr},
        {"a refused X display",
         {"DISPLAY=" + refusing.name(), runtimeDir},
         "boxsim: cannot open the X display " + refusing.name() + " (refused by 127.0.0.1 port " +
             refusing.port() + ")",
         nullptr},
        {"a silent X server",
         {"DISPLAY=" + silent.name(), runtimeDir},
         "boxsim: the X display " + silent.name() + " did not answer within 5 s",
         nullptr},
        {"a gone X server and no Wayland display",
         {"DISPLAY=" + dead, "WAYLAND_DISPLAY=wayland-none", "XDG_RUNTIME_DIR="},
         "boxsim: cannot open the X display " + dead + ", nor the Wayland display wayland-none",
         "XDG_RUNTIME_DIR"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ChildOptions options;
        options.env = c.env;
        for (const std::string unset : {"WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="})
            if (std::none_of(c.env.begin(), c.env.end(),
                             [&](const std::string& e) { return e.rfind(unset, 0) == 0; }))
                options.env.push_back(unset);
        const testing_support::RunResult r =
            testing_support::run({BOXSIM_PATH, "--root", root.dir(), "--frontend", "sdl", PLUGIN_PATH},
                                 root.path("/boxsim"), 60, options);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        const std::vector<std::string> said = testing_support::lines(r.err);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0], c.firstLine) << r.err;
        EXPECT_LE(said[0].size(), 80u);
        // A library's line never comes alone ("error: XDG_RUNTIME_DIR is
        // invalid ...", as libwayland writes it).
        const std::string marked = "  the window's libraries said: ";
        bool libraryLine = false;
        for (size_t i = 1; i < said.size(); ++i) {
            if (said[i].rfind("error: ", 0) == 0 || said[i].find("XDG_RUNTIME_DIR") != std::string::npos) {
                EXPECT_EQ(said[i].rfind(marked, 0), 0u) << "unmarked: " << said[i];
            }
            libraryLine = libraryLine || (c.librariesSaid && said[i].rfind(marked, 0) == 0 &&
                                          said[i].find(c.librariesSaid) != std::string::npos);
        }
        EXPECT_EQ(libraryLine, c.librariesSaid != nullptr) << r.err;
        EXPECT_NE(r.err.find("try --frontend tty or headless"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace screen_tests
