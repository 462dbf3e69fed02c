// The entry point: finding the decoder, parking and restoring the live decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include "hosttest.h"
#include "scenario.h"
#include "services/decoderstart.h"
#include "services/trace.h"
#include "temproot.h"
#include "testing/test_hooks.h"
#include "vorbisplay.h"

namespace {

using testing_support::Scenario;
using testing_support::TempRoot;

// Each test lays out files under root, plays key steps through a Scenario, and then compares
// Decoder::parms and the traced events with what the entry point should have done.
class Entry : public testing_support::HostTest {
protected:
    // Picks the player out of the top-level windows by its type; null when none is open, so the
    // tests call it from steps that run while the window is up.
    static vorbisplay* player() {
        for (eWidget* w : sim::topLevelWindows())
            if (auto* p = dynamic_cast<vorbisplay*>(w)) return p;
        return nullptr;
    }
    // The trace writes the numbers in decimal: 0x1FFE for both appears as [8190,8190].
    static std::string setEvent(int vpid, int apid) {
        return "{\"ev\":\"decoder.set\",\"parms\":[" + std::to_string(vpid) + "," + std::to_string(apid) +
               "]}";
    }

    TempRoot root;
};

TEST_F(Entry, PrefersBinVorbisAndFallsBackToThePluginsFolder) {
    struct Case {
        const char* name;
        bool first;  // /bin/vorbis: a file, or a dangling link (exists, cannot be opened)
        bool second;
        const char* expected;
    };
    const Case cases[] = {
        {"both", true, true, "/bin/vorbis"},
        {"only the second", false, true, "/var/qelbar/plugins/vorbis"},
        {"first unreadable", false, true, "/var/qelbar/plugins/vorbis"},
    };
    // The rows share one root, so both decoder places are emptied before each row lays out its
    // own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(root.path("/bin/vorbis").c_str());
        ::unlink(root.path("/var/qelbar/plugins/vorbis").c_str());
        if (c.first) root.write("/bin/vorbis", "#!/bin/sh\n", 0755);
        // Here the name exists but opening it fails. The row keeps first false because a file
        // written there would make symlink fail.
        if (std::string(c.name) == "first unreadable") {
            ASSERT_EQ(::symlink("missing-target", root.path("/bin/vorbis").c_str()), 0);
        }
        if (c.second) root.write("/var/qelbar/plugins/vorbis", "#!/bin/sh\n", 0755);

        std::string command;
        Scenario s;
        // Copied out during the run, as the window no longer exists once run() returns.
        s.then([&] { command = player()->command; }).keys("exit");
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(command, root.path(c.expected));
        EXPECT_TRUE(sim::traceEvents("messagebox").empty());
    }
}

TEST_F(Entry, NoDecoderShowsTheErrorBoxAndTouchesNothing) {
    Scenario s;
    s.keys("dump,ok");
    EXPECT_EQ(s.run(), 0);
    // The whole trace is compared, so a decoder.set event on this path would fail the test too.
    EXPECT_EQ(sim::traceEvents(),
              std::vector<std::string>{"{\"ev\":\"messagebox\",\"text\":\"Command vorbis not "
                                       "found\",\"caption\":\"ERROR\",\"flags\":129}"});
    EXPECT_EQ(Decoder::parms.vpid, sim::kStartDecoderParameters.vpid);
    EXPECT_EQ(Decoder::parms.apid, sim::kStartDecoderParameters.apid);
    ASSERT_EQ(s.dumps.size(), 1u);
    EXPECT_NE(s.dumps[0].find("\"class\":\"eMessageBox\""), std::string::npos);
    EXPECT_EQ(s.dumps[0].find("Tonfara"), std::string::npos) << "no player window on this path";
    EXPECT_TRUE(sim::topLevelWindows().empty());
}

TEST_F(Entry, ARootTooLongForTheCommandBufferCountsAsNoDecoder) {
    // Grows by 101 characters a turn until the full path has at least 1100; short folder names
    // keep each part within the file system's limit on a single name.
    std::string rel;
    while (root.path(rel).size() < 1100) rel += "/" + std::string(100, 'r');
    // The decoder does exist under the long root, so the error box expected below comes from the
    // length and not from a missing file.
    root.write(rel + "/bin/vorbis", "#!/bin/sh\n", 0755);
    ::setenv("QELBAR_ROOT", root.path(rel).c_str(), 1);
    Scenario s;
    s.keys("exit");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(sim::traceEvents("messagebox").size(), 1u);
    EXPECT_TRUE(sim::traceEvents("decoder.set").empty());
}

TEST_F(Entry, BackgroundDecidesWhichStreamsAreParked) {
    root.write("/bin/vorbis", "#!/bin/sh\n", 0755);
    const int v = sim::kStartDecoderParameters.vpid, a = sim::kStartDecoderParameters.apid;
    // Only the exact value "1" parks both streams: a trailing blank, an empty value, another word
    // or no line at all leaves the video running.
    const struct {
        const char* line;  // the settings file's background line, null for none
        bool both;
    } cases[] = {{"background=1", true},   {"background=0", false},   {"background=", false},
                 {"background=1 ", false}, {"background=yes", false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "no background line");
        // The decoder.set events are compared as a whole list below, so none may remain from the
        // row before.
        testing_support::resetHost();
        root.write("/var/qelbar/config/rodere_varoer.conf",
                   std::string("mini=0\n") + (c.line ? c.line : "") + "\npath=" + root.path("music") + "\n");
        int during[2] = {0, 0};
        std::string seenBackground;
        Scenario s;
        // The parameters are back to their old values after run(), so the parked ones must be read
        // while the player is open.
        s.then([&] {
             during[0] = Decoder::parms.vpid;
             during[1] = Decoder::parms.apid;
             seenBackground = player()->background;
         }).keys("exit");
        EXPECT_EQ(s.run(), 0);
        // The audio is parked in each row; the video keeps its starting value unless background is
        // 1.
        EXPECT_EQ(during[0], c.both ? 0x1FFE : v);
        EXPECT_EQ(during[1], 0x1FFE);
        EXPECT_EQ(Decoder::parms.vpid, v);
        EXPECT_EQ(Decoder::parms.apid, a);
        // Exactly two calls, parking and then restoring. Each passes both values, even where the
        // video one does not change.
        EXPECT_EQ(sim::traceEvents("decoder.set"),
                  (std::vector<std::string>{setEvent(c.both ? 0x1FFE : v, 0x1FFE), setEvent(v, a)}));
        EXPECT_TRUE(sim::topLevelWindows().empty()) << "the window is gone when plugin_exec returns";
    }
}

TEST_F(Entry, RestoresTheValuesFromEntryWhateverTheFieldsHoldAtTheEnd) {
    root.write("/bin/vorbis", "#!/bin/sh\n", 0755);
    root.write("/var/qelbar/config/rodere_varoer.conf", "background=1\n");
    Scenario s;
    // Overwrites the parked values while the player is open. Getting the start values back then
    // shows that they come from a copy taken at entry, not from what the fields hold at exit.
    s.then([] {
         Decoder::parms.vpid = 7;
         Decoder::parms.apid = 9;
     }).keys("exit");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(Decoder::parms.vpid, sim::kStartDecoderParameters.vpid);
    EXPECT_EQ(Decoder::parms.apid, sim::kStartDecoderParameters.apid);
}

}  // namespace
