/*
 * Builds a root with generated Ogg tracks and the real decoder, runs boxsim headless on it, and
 * looks things up in the JSON dump of its windows. A BoxRoot comes first, since runSteps uses its
 * root both for the run and for the snapshot paths. findChild gives the index that childRect turns
 * into a screen rectangle.
 */
#include "screen_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>

#include "children.h"
#include "oggfixture.h"

namespace screen_tests {

BoxRoot::BoxRoot(const std::vector<std::string>& tracks, const std::string& mini,
                 const std::string& background, double seconds) {
    EXPECT_EQ(::symlink(VORBIS_PATH, root.path("/bin/vorbis").c_str()), 0);
    music = root.mkdirs("music");
    testing_support::OggTrack ogg;
    ogg.seconds = seconds;
    for (const std::string& t : tracks) {
        // The title is the name up to its last dot: "long.ogg" gets TITLE=long, and a name without
        // a dot is kept whole.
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
        // "snapshot:" is 9 characters, so "snapshot:a.png" becomes that step with a.png under the
        // root; other steps pass unchanged.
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
    // A child's position is relative to its window: a window at 100 with a child at 20 gives 120.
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
    // This records a failure without ending the test, so the caller goes on with index 0, which
    // may be another child or none.
    ADD_FAILURE() << "no " << cls << " \"" << text << "\" in window " << window;
    return 0;
}

bool goneWithin(int pid, double seconds) {
    const double deadline = testing_support::monotonicSeconds() + seconds;
    // The process is checked before each pause, so one already gone gives true even when `seconds`
    // is 0.
    while (!testing_support::processEnded(pid))
        if (!testing_support::pauseUntil(deadline)) return false;
    return true;
}

}  // namespace screen_tests
