#pragma once
// A fresh box for each test of the player: its own root, the stand-in host
// reset, a music directory, and the player window made as plugin_exec makes it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "fakedecoder.h"
#include "hosttest.h"
#include "loop.h"
#include "musicentry.h"
#include "settings.h"
#include "temproot.h"
#include "vorbisplay.h"

namespace testing_support {

// The player window as a test holds it. The window leaves the container of a
// track still playing when it goes (on the box that decoder outlives the
// plug-in); a test leaves no child behind, so this ends the track first.
struct EndTrackAndDelete {
    void operator()(vorbisplay* w) const {
        delete w->app;
        w->app = nullptr;
        delete w;
    }
};
using Player = std::unique_ptr<vorbisplay, EndTrackAndDelete>;

class PlayerTest : public HostTest {
protected:
    PlayerTest() {
        root.mkdirs("music");
        std::memset(command, 0, sizeof command);
        std::strcpy(command, root.path("/bin/vorbis").c_str());
    }
    std::string musicDir() const { return root.path("music"); }

    void writeSettings(const std::string& mini, const std::string& background, const std::string& path) {
        root.writeSettings(mini, background, path);
    }

    Player makePlayer(const std::string& background = "0") {
        return Player(new vorbisplay(command, background));
    }

    // A file of the music directory (any content), returns its full path.
    std::string addFile(const std::string& name, const std::string& content = "x") {
        return root.write("music/" + name, content);
    }

    TempRoot root;
    char command[1024];
};

}  // namespace testing_support
