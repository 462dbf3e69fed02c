// The window front end: the drawn screen in an SDL2 window, scaled to the
// window with its aspect kept, the host status line under it, the same keys as
// the terminal. Closing the window ends boxsim, and so does losing its X
// display (xwatch.h).
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "loop/fdwatch.h"
#include "loop/timerevent.h"
#include "posix/stderrcapture.h"
#include "screen/drawnfrontend.h"
#include "screen/hoststatus.h"
#include "screen/keylistpanel.h"
#include "screen/keymap.h"
#include "screen/render.h"
#include "screen/sdl/videodrivers.h"
#include "screen/sdl/xwatch.h"
#include "screen/statusstrip.h"
#include "script/keyscript.h"

namespace sim {
namespace {

constexpr auto kTick = std::chrono::milliseconds(30);
constexpr int kCanvasHeight = kScreenHeight + kStatusHeight;

class SdlFrontEnd : public DrawnFrontEnd {
public:
    ~SdlFrontEnd() override { stop(); }
    bool start(KeyScript& script, std::string* error) override;
    void stop() override;

private:
    bool drawable() const override { return window_ != nullptr; }
    void draw() override;
    bool openWindow(std::string* error);
    void tick();
    void handle(const SDL_Event& e);

    KeyScript* script_ = nullptr;
    bool sdlUp_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    TimerEvent timer_{EventLoop::instance(), [this] { tick(); }};
    CPtr<cairo_surface_t, cairo_surface_destroy> canvas_;
};

// A display that does not answer within this keeps boxsim from starting.
constexpr auto kDisplayLimit = std::chrono::seconds(5);

bool SdlFrontEnd::openWindow(std::string* error) {
    const VideoDrivers drivers = chooseVideoDrivers(kDisplayLimit);
    if (drivers.list.empty()) {
        *error = drivers.error;
        return false;
    }
    // Over SDL_VIDEODRIVER too: a driver whose display failed is left out.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.list.c_str(), SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // boxsim's signals stay boxsim's
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Cairo draws the picture; the window needs no GL driver to show it. With
    // one, Mesa's first start after a rebuild could stall the loop for long
    // (its caches are keyed by the program), and remote displays lack it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const std::string also = drivers.passedOver.empty() ? "" : drivers.passedOver + ", nor ";
        *error = "cannot open " + also + windowPlace(drivers.list) + "\nSDL said: " + SDL_GetError();
        return false;
    }
    sdlUp_ = true;
    window_ = SDL_CreateWindow("boxsim - the box's screen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth, kCanvasHeight, SDL_WINDOW_RESIZABLE);
    // The software renderer: the picture is drawn by cairo anyway, and it needs
    // no GL driver (Xvfb, remote displays).
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     kScreenWidth, kCanvasHeight);
    if (!texture_) {
        *error = "cannot open a window on " + windowPlace(drivers.list) + "\nSDL said: " + SDL_GetError();
        return false;
    }
    return true;
}

bool SdlFrontEnd::start(KeyScript& script, std::string* error) {
    // SDL and the display libraries under it say what went wrong in lines of
    // their own ("error: XDG_RUNTIME_DIR is invalid ..."): kept, and shown
    // with the word of where they come from.
    StderrCapture librariesSaid;
    const bool opened = openWindow(error);
    if (!opened) stop();  // SDL's teardown may have a word too
    std::vector<std::string> said;
    std::istringstream lines(librariesSaid.finish());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) said.push_back("the window's libraries said: " + line);
    if (!opened) {
        for (const std::string& line : said) *error += "\n" + line;
        return false;
    }
    for (const std::string& line : said) std::fprintf(stderr, "boxsim: %s\n", line.c_str());
    watchXConnection(window_, [this](const std::string& why) { tellClosed(why); });
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_StartTextInput();
    canvas_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kCanvasHeight));
    script_ = &script;
    status_.captureStderr(true);
    timer_.schedule(kTick);
    update(true);
    return true;
}

void SdlFrontEnd::stop() {
    timer_.cancel();
    status_.stopCapture();
    if (xConnectionLost() || xWindowDestroyed()) {
        // With the connection gone each call would meet it, and Xlib exit. With
        // the window gone SDL would destroy it again, and the error would come
        // back once SDL has given Xlib its exiting handler back. boxsim ends now.
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        sdlUp_ = false;
        return;
    }
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (sdlUp_) SDL_Quit();
    sdlUp_ = false;
    unwatchXConnection();
}

void SdlFrontEnd::tick() {
    timer_.schedule(kTick);
    SDL_Event e;
    while (window_ && SDL_PollEvent(&e)) handle(e);
    if (xWindowDestroyed()) {
        tellClosed("the window was destroyed by another X client");
        return;
    }
    update();
}

// Why the person leaves: the window closed, or Ctrl-C pressed in it; null
// for any other event.
const char* leavingReason(const SDL_Event& e) {
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
        return "the window was closed";
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_c && (e.key.keysym.mod & KMOD_CTRL))
        return "Ctrl-C was pressed";
    return nullptr;
}

// The remote key of a key that is always one (arrows, Enter, Escape, F1..F4, ...).
std::optional<RemoteKey> remoteKeyOfSym(SDL_Keycode k) {
    switch (k) {
        case SDLK_UP:
            return RemoteKey::up;
        case SDLK_DOWN:
            return RemoteKey::down;
        case SDLK_LEFT:
            return RemoteKey::left;
        case SDLK_RIGHT:
            return RemoteKey::right;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return RemoteKey::ok;
        case SDLK_ESCAPE:
            return RemoteKey::exit;
        case SDLK_BACKSPACE:
            return RemoteKey::backspace;
        case SDLK_F1:
            return RemoteKey::red;
        case SDLK_F2:
            return RemoteKey::green;
        case SDLK_F3:
            return RemoteKey::yellow;
        case SDLK_F4:
            return RemoteKey::blue;
        default:
            return std::nullopt;  // printable keys come as text input
    }
}

bool isModifier(SDL_Keycode k) {
    switch (k) {
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
        case SDLK_UNKNOWN:
            return true;
        default:
            return false;
    }
}

// Whether the key comes as text input as well (so that it is answered there):
// a printable key without Ctrl, and the keypad's digits and point with Num
// Lock, its operators always.
bool typesText(const SDL_Keysym& k) {
    if (k.mod & KMOD_CTRL) return false;
    if (k.sym >= SDLK_KP_DIVIDE && k.sym <= SDLK_KP_PLUS) return true;
    if (k.sym >= SDLK_KP_1 && k.sym <= SDLK_KP_PERIOD) return (k.mod & KMOD_NUM) != 0;
    return !(k.sym & SDLK_SCANCODE_MASK) && k.sym >= ' ' && k.sym != SDLK_DELETE;
}

// The name of a key that is no remote key, no modifier and types nothing
// (End, PageUp, F5, Tab, Ctrl-A), as the terminal names such keys; empty for
// any other key.
std::string nameOfKeyThatMeansNothing(const SDL_Keysym& k) {
    if (isModifier(k.sym) || typesText(k)) return "";
    std::string name;
    if (k.mod & KMOD_CTRL) name += "Ctrl-";
    if (k.mod & KMOD_ALT) name += "Alt-";
    if (k.mod & KMOD_SHIFT) name += "Shift-";
    return name + SDL_GetKeyName(k.sym);
}

// The keyboard key an event carries, if any: a remote key, a character typed,
// or a key that means nothing, which is answered as the terminal answers it.
std::optional<KeyboardKey> keyOfEvent(const SDL_Event& e) {
    if (e.type == SDL_TEXTINPUT) return KeyboardKey{std::nullopt, e.text.text};
    if (e.type != SDL_KEYDOWN) return std::nullopt;
    if (const std::optional<RemoteKey> remote = remoteKeyOfSym(e.key.keysym.sym))
        return KeyboardKey{remote, ""};
    std::string unknown = nameOfKeyThatMeansNothing(e.key.keysym);
    if (unknown.empty()) return std::nullopt;
    KeyboardKey key;
    key.unknown = std::move(unknown);
    return key;
}

// Leaving ends boxsim; any other window event redraws; a key closes the key
// list or becomes a step of the script.
void SdlFrontEnd::handle(const SDL_Event& e) {
    if (const char* why = leavingReason(e)) {
        tellClosed(why);
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        update(true);
        return;
    }
    const std::optional<KeyboardKey> key = keyOfEvent(e);
    if (!key || closeKeyList()) return;
    queue(*script_, *key);
}

void SdlFrontEnd::draw() {
    {
        ScreenImage image;
        renderScreen(image);
        CPtr<cairo_t, cairo_destroy> cr(cairo_create(canvas_.get()));
        cairo_set_source_surface(cr.get(), image.surface(), 0, 0);
        cairo_paint(cr.get());
        const StatusView view = status_.view();
        drawStatusStrip(cr.get(), view);
        if (keyList_) {
            drawKeyListPanel(cr.get(), view.wholeMessage);
            status_.markWholeShown();
        } else {
            status_.markShown(true);  // every line goes to standard error as it comes
        }
        cairo_surface_flush(canvas_.get());
    }
    SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(canvas_.get()),
                      cairo_image_surface_get_stride(canvas_.get()));
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ww, &wh);
    const double scale =
        std::min(ww / static_cast<double>(kScreenWidth), wh / static_cast<double>(kCanvasHeight));
    SDL_Rect dst{0, 0, static_cast<int>(kScreenWidth * scale), static_cast<int>(kCanvasHeight * scale)};
    dst.x = (ww - dst.w) / 2;
    dst.y = (wh - dst.h) / 2;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

}  // namespace

}  // namespace sim

// The module's one entry, looked up by sim::makeSdlFrontEnd (sdlloader.cpp).
extern "C" sim::FrontEnd* boxsim_make_sdl_front_end() {
    return new sim::SdlFrontEnd();
}
