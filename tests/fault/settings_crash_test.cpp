// Saves cut short by SIGKILL: boxsim saves the setup dialog over and over,
// the settings file having a second name, and is killed at a random step of
// each save, found by the file events of the config folder. After each kill
// both names hold the old or the new settings whole, or the old ones are
// kept whole beside the file for the next reader; after the next start both
// names hold them whole; a save that ended leaves nothing beside the file.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "faultfixture.h"

namespace fault {
namespace {

using testing_support::readFile;

constexpr int kCycles = 200;
// From the player's first focus (">") to Setup, then OK; the path field has the focus.
constexpr const char* kOpenSetup = "right,right,right,ok";

class SettingsCrash : public FaultTest {
protected:
    SettingsCrash() {
        addTracks({"a.ogg"});
        EXPECT_EQ(::link(file.c_str(), other.c_str()), 0);
        inotify = sim::UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        EXPECT_GE(::inotify_add_watch(inotify.get(), root.path("/var/qelbar/config").c_str(),
                                      IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE),
                  0);
    }

    // The file events that came, counted.
    int readEvents() {
        alignas(inotify_event) char buf[4096];
        int events = 0;
        for (ssize_t n; (n = ::read(inotify.get(), buf, sizeof buf)) > 0;)
            for (ssize_t at = 0; at < n;
                 at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(buf + at)->len)
                ++events;
        return events;
    }

    // Waits for `events` file events of the save, or for the line that says
    // the save is over; true in the second case.
    bool waitForEvents(Boxsim& box, int events) {
        const double deadline = testing_support::monotonicSeconds() + testing_support::kBoxsimLimitSeconds;
        std::string line;
        for (int seen = 0; seen < events;) {
            if (box.readLine(&line, 0)) return true;
            pollfd p{inotify.get(), POLLIN, 0};
            ::poll(&p, 1, 2);
            seen += readEvents();
            if (testing_support::monotonicSeconds() > deadline) {
                ADD_FAILURE() << "the save never came";
                return false;
            }
        }
        return false;
    }

    std::vector<std::string> configEntries() const {
        return testing_support::listDir(root.path("/var/qelbar/config"));
    }

    std::string file = root.settingsFile();
    std::string other = root.mkdirs("backup") + "/settings.conf";
    sim::UniqueFd inotify;
};

unsigned seedOfThisRun() {
    if (const char* given = std::getenv("SETTINGS_CRASH_SEED"))
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

TEST_F(SettingsCrash, EveryNameHoldsTheOldOrTheNewSettingsWhole) {
    const unsigned seed = seedOfThisRun();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (SETTINGS_CRASH_SEED repeats the run)");
    std::mt19937 random(seed);
    const std::string shortText = readFile(file);
    root.writeSettings("0", "0", music + "XY");
    const std::string longText = readFile(file);
    root.writeSettings("0", "0", music);  // through the name, so the link stays
    ASSERT_EQ(readFile(other), shortText);

    int killedMidSave = 0;
    for (int cycle = 0; cycle < kCycles && !HasFailure(); ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        BoxsimOptions options;
        options.trace = false;
        Boxsim box(root, options);
        ASSERT_TRUE(box.dump()) << box.err();
        // The player has read its settings: a save cut short before is put right.
        const std::string before = readFile(file);
        ASSERT_TRUE(before == shortText || before == longText) << before;
        ASSERT_EQ(readFile(other), before);
        const std::string after = before == shortText ? longText : shortText;
        box.sendSteps(std::string(kOpenSetup) +
                      (before == shortText ? ",ok,text:XY,ok" : ",ok,backspace,backspace,ok"));
        ASSERT_TRUE(box.dump());
        readEvents();

        const int events = static_cast<int>(random() % 12);
        const int spinMicroseconds = static_cast<int>(random() % 200);
        box.sendSteps("green,dump");  // the save, then a line once it is over
        const bool saved = waitForEvents(box, events);
        for (const double until = testing_support::monotonicSeconds() + spinMicroseconds / 1e6;
             testing_support::monotonicSeconds() < until;) {
        }
        box.sendSignal(SIGKILL);
        ASSERT_TRUE(box.waitOrKill());
        ASSERT_TRUE(box.child().killedBy(SIGKILL)) << "it ended by itself: " << box.err();
        if (!saved) ++killedMidSave;

        bool ok = false;
        const std::string kept = readFile(file + ".kept", &ok);
        for (const std::string& name : {file, other}) {
            const std::string now = readFile(name);
            EXPECT_TRUE(now == before || now == after || (ok && kept == before))
                << name << " holds neither whole: " << now;
        }
        if (ok) {
            EXPECT_EQ(kept, before) << "the kept copy is not the old settings whole";
        }
        if (saved) {
            EXPECT_EQ(readFile(file), after);
            EXPECT_EQ(configEntries(), std::vector<std::string>{"rodere_varoer.conf"});
        }
    }
    // Some kills must land inside the saves, or the test shows nothing.
    EXPECT_GT(killedMidSave, kCycles / 4);
    std::fprintf(stderr, "seed %u: %d of %d kills inside a save\n", seed, killedMidSave, kCycles);
}

}  // namespace
}  // namespace fault
