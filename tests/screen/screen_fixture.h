#pragma once
// What the screen suites share: a box root with a music folder of short
// tracks and the real decoder, and boxsim runs on it; snapshots read back as
// pixels are screen_png.h's, apart, as a build without cairo runs the
// terminal's suites too.
#include <string>
#include <vector>

#include "boxsimrun.h"
#include "temproot.h"

namespace screen_tests {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// A box root: the real decoder at /bin/vorbis, music/ with the tracks named,
// and the settings file naming music/.
struct BoxRoot {
    testing_support::TempRoot root;
    std::string music;
    BoxRoot(const std::vector<std::string>& tracks, const std::string& mini = "0",
            const std::string& background = "0", double seconds = 1.0);
};

// boxsim headless with `steps`; each "snapshot:NAME" step writes ROOT/NAME.
testing_support::BoxsimResult runSteps(const BoxRoot& box, const std::string& steps,
                                       const std::vector<std::string>& moreOptions = {});

// The screen rectangle of child `index` (in dump order) of window `window`.
Rect childRect(const testing_support::Json& dump, size_t window, size_t index);
// The index of the first child of `cls` (with `text`, unless empty) in `window`.
size_t findChild(const testing_support::Json& dump, size_t window, const std::string& cls,
                 const std::string& text = "");

// True when `pid` is gone (or a zombie) within `seconds`.
bool goneWithin(int pid, double seconds);

}  // namespace screen_tests
