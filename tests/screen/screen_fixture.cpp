/*
 * Prepares a box root on disk, runs boxsim headless over it with a comma-separated step script,
 * and turns what comes back into numbers a test can compare. A test builds a BoxRoot, hands it to
 * runSteps, then looks up a widget in the dump with findChild and childRect. That rectangle is in
 * screen coordinates, so it can be used directly to read pixels from the Png of a snapshot taken
 * in the same state.
 */
#include "screen_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "children.h"
#include "oggfixture.h"

namespace screen_tests {

Png::Png(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Cairo hands back an error surface, not null, when the file is absent or unreadable. It is
    // released here and surface_ stays null, which is what loaded() reports.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        surface_ = s;
    else
        cairo_surface_destroy(s);
}

Png::~Png() {
    if (surface_) cairo_surface_destroy(surface_);
}

int Png::width() const {
    return surface_ ? cairo_image_surface_get_width(surface_) : 0;
}

int Png::height() const {
    return surface_ ? cairo_image_surface_get_height(surface_) : 0;
}

std::uint32_t Png::pixel(int x, int y) const {
    // Outside the picture, or with none loaded, the answer is 0, the same as a black pixel; check
    // loaded() before trusting a 0.
    if (!surface_ || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) +
                               static_cast<long>(y) * cairo_image_surface_get_stride(surface_);
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    // Drops the top byte: 0xFF102030 gives 0x102030.
    return v & 0xFFFFFF;
}

int red(std::uint32_t p) {
    return static_cast<int>(p >> 16 & 0xFF);
}
int green(std::uint32_t p) {
    return static_cast<int>(p >> 8 & 0xFF);
}
int blue(std::uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

BoxRoot::BoxRoot(const std::vector<std::string>& tracks, const std::string& mini,
                 const std::string& background, double seconds) {
    EXPECT_EQ(::symlink(VORBIS_PATH, root.path("/bin/vorbis").c_str()), 0);
    music = root.mkdirs("music");
    testing_support::OggTrack ogg;
    ogg.seconds = seconds;
    for (const std::string& t : tracks) {
        // The title is the name up to its last dot, "a.ogg" giving "a"; a name with no dot is
        // taken whole.
        ogg.comments = {"TITLE=" + t.substr(0, t.rfind('.')), "ARTIST=Screen Tests"};
        EXPECT_TRUE(testing_support::makeOgg(music + "/" + t, ogg)) << t;
    }
    root.writeSettings(mini, background, music);
}

testing_support::BoxsimResult runSteps(const BoxRoot& box, const std::string& steps,
                                       const std::vector<std::string>& moreOptions) {
    // Snapshot names become paths in the root; a comma there would split the step.
    EXPECT_EQ(box.root.dir().find(','), std::string::npos) << "a comma in the temporary directory";
    std::string expanded;
    std::istringstream in(steps);
    std::string step;
    while (std::getline(in, step, ',')) {
        if (!expanded.empty()) expanded += ',';
        // The 9 is the length of "snapshot:", so "snapshot:shot.png" becomes
        // "snapshot:ROOT/shot.png"; other steps pass unchanged.
        if (step.rfind("snapshot:", 0) == 0) step = "snapshot:" + box.root.path("/" + step.substr(9));
        expanded += step;
    }
    std::vector<std::string> options = {"--frontend", "headless", "--keys", expanded};
    options.insert(options.end(), moreOptions.begin(), moreOptions.end());
    return testing_support::runBoxsim(box.root, options);
}

Rect childRect(const testing_support::Json& dump, size_t window, size_t index) {
    const testing_support::Json& w = dump["windows"][window];
    const testing_support::Json& c = w["children"][index];
    Rect r;
    // A child's position is relative to its window: a window at x 100 with a child at x 20 gives
    // 120.
    r.x = static_cast<int>(w["x"].asNumber() + c["x"].asNumber());
    r.y = static_cast<int>(w["y"].asNumber() + c["y"].asNumber());
    r.w = static_cast<int>(c["w"].asNumber());
    r.h = static_cast<int>(c["h"].asNumber());
    return r;
}

size_t findChild(const testing_support::Json& dump, size_t window, const std::string& cls,
                 const std::string& text) {
    const auto& children = dump["windows"][window]["children"].items();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]["class"].asString() == cls &&
            (text.empty() || children[i]["text"].asString() == text))
            return i;
    // The failure is recorded but the test runs on, with child 0 standing in for the one not
    // found.
    ADD_FAILURE() << "no " << cls << " \"" << text << "\" in window " << window;
    return 0;
}

bool goneWithin(int pid, double seconds) {
    const double deadline = testing_support::monotonicSeconds() + seconds;
    // The process is looked at before the first pause, so one already gone counts even with no
    // time left.
    while (!testing_support::processEnded(pid))
        if (!testing_support::pauseUntil(deadline)) return false;
    return true;
}

}  // namespace screen_tests
