// Rough hands and long evenings, counted from /proc: a thousand presses of
// ">>", "<<", ">" and stop in random order while tracks play, and a queue of
// fifty tracks played to the end. Neither may leave more than one decoder,
// a zombie, a descriptor, or a growing resident size behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "boxsimrun.h"
#include "children.h"
#include "childrun.h"
#include "fakedecoder.h"
#include "oggfixture.h"
#include "temproot.h"

namespace load {
namespace {

using testing_support::Boxsim;
using testing_support::BoxsimOptions;
using testing_support::childrenOf;
using testing_support::eventually;
using testing_support::openDescriptorsButStderrCopies;
using testing_support::residentKb;
using testing_support::TempRoot;

class Load : public ::testing::Test {
protected:
    Load() {
        testing_support::installFaultDecoder(root);
        root.writeSettings("0", "0", music);
    }

    // `n` copies of one real track of 0.1 s.
    void addTracks(int n) {
        testing_support::OggTrack want;
        want.seconds = 0.1;
        want.comments = {"title=Load"};
        const std::string first = music + "/t00.ogg";
        ASSERT_TRUE(testing_support::makeOgg(first, want));
        const std::string bytes = testing_support::readFile(first);
        for (int i = 1; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/music/t%02d.ogg", i);
            root.write(name, bytes);
        }
    }

    BoxsimOptions withDecoder(const std::string& mode) const {
        BoxsimOptions o;
        o.env = testing_support::faultDecoderEnv(mode, root.path("/decoder.log"));
        return o;
    }

    struct Count {
        int running = 0, zombies = 0;
    };
    static Count children(pid_t pid) {
        Count c;
        for (const testing_support::ChildInfo& p : childrenOf(pid)) (p.zombie ? c.zombies : c.running)++;
        return c;
    }

    TempRoot root;
    std::string music = root.mkdirs("music");
};

TEST_F(Load, AThousandPressesInRandomOrder) {
    addTracks(3);
    Boxsim box(root, withDecoder("hold"));  // every track plays until it is ended
    ASSERT_TRUE(box.started());
    ASSERT_TRUE(box.dump());
    const std::vector<std::string> fdsAtStart = openDescriptorsButStderrCopies(box.pid());

    // Stop is rarer than the others (each costs the player's one-second pause
    // after a track) and never twice in a row: a second stop with nothing
    // playing would close the player.
    std::mt19937 rng(20261222);
    const char* const playKeys[] = {"red", "blue", "green"};
    int plays = 0, stops = 0;
    bool stopped = true;  // nothing plays yet
    for (int press = 1; press <= 1000; ++press) {
        const bool stop = !stopped && std::uniform_int_distribution<int>(0, 24)(rng) == 0;
        if (stop) {
            box.sendSteps("exit");
            ++stops;
        } else {
            box.sendSteps(playKeys[std::uniform_int_distribution<int>(0, 2)(rng)]);
            ++plays;
        }
        stopped = stop;
        if (press % 100 == 0) {
            ASSERT_TRUE(box.dump()) << "no answer after " << press << " presses";
            EXPECT_TRUE(eventually([&] {
                const Count c = children(box.pid());
                return c.running <= 1 && c.zombies == 0;
            })) << "after "
                << press << " presses: " << children(box.pid()).running << " decoders, "
                << children(box.pid()).zombies << " zombies";
        }
    }
    box.sendSteps("exit");  // the last press was a play key: stop it
    ASSERT_TRUE(box.dump());
    EXPECT_TRUE(eventually([&] { return childrenOf(box.pid()).empty(); }));
    EXPECT_EQ(openDescriptorsButStderrCopies(box.pid()), fdsAtStart);
    // Every press was taken: one decoder started for each play key.
    EXPECT_EQ(box.events("spawn").size(), static_cast<std::size_t>(plays));
    std::printf("presses: %d plays, %d stops; descriptors %zu at start, %zu at end\n", plays, stops + 1,
                fdsAtStart.size(), openDescriptorsButStderrCopies(box.pid()).size());
    box.sendSteps("exit");
    ASSERT_TRUE(box.waitOrKill());
    EXPECT_EQ(box.child().exitStatus(), 0) << box.err();
}

TEST_F(Load, AQueueOfFiftyTracksToTheEnd) {
    addTracks(50);
    BoxsimOptions options = withDecoder("sleep:20");
    // Under AddressSanitizer freed memory is held back to catch late uses, which
    // grows the resident size on its own; here it is handed back at once.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                          ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    Boxsim box(root, options);
    ASSERT_TRUE(box.started());
    ASSERT_TRUE(box.dump());
    const std::vector<std::string> fdsAtStart = openDescriptorsButStderrCopies(box.pid());

    box.sendSteps("yellow");
    // The first tracks warm up what is made once (the loader, the allocator's pools).
    const auto exits = [&] { return box.events("exit").size(); };
    ASSERT_TRUE(eventually([&] { return exits() >= 5; }, 30));
    const long rssAfterFive = residentKb(box.pid());
    ASSERT_TRUE(eventually([&] { return exits() >= 50; }, 120)) << exits() << " of 50 tracks played";
    ASSERT_TRUE(box.dump());
    const long rssAtEnd = residentKb(box.pid());
    EXPECT_TRUE(childrenOf(box.pid()).empty());
    EXPECT_EQ(openDescriptorsButStderrCopies(box.pid()), fdsAtStart);
    // A leak of even 20 KB a track would show as 900 KB here.
    EXPECT_LT(rssAtEnd - rssAfterFive, 512)
        << "resident size grew from " << rssAfterFive << " to " << rssAtEnd << " kB over 45 tracks";
    std::printf("queue of 50: resident %ld kB after 5 tracks, %ld kB after 50; descriptors %zu, %zu\n",
                rssAfterFive, rssAtEnd, fdsAtStart.size(), openDescriptorsButStderrCopies(box.pid()).size());
    box.sendSteps("exit");
    ASSERT_TRUE(box.waitOrKill());
    EXPECT_EQ(box.child().exitStatus(), 0) << box.err();
}

// A chained file whose third link is broken (a bit flip with true page
// checksums), of the kind whose opening makes the Vorbis library leak the
// links it had built, about 100 KB an open. Played two hundred times, the
// resident size must stay flat.
TEST_F(Load, ABrokenChainPlayedTwoHundredTimes) {
    const std::string seeds = root.path("/seeds");
    const testing_support::RunResult seeded =
        testing_support::run({"/bin/bash", FUZZ_DIR "/make-seeds", TOOLS_DIR, seeds},
                             root.path("/make-seeds"), testing_support::kBoxsimLimitSeconds * 4);
    ASSERT_EQ(seeded.exitCode, 0) << seeded.err;
    root.write("/music/broken.ogg", testing_support::readFile(seeds + "/chain-link2-flip3"));
    BoxsimOptions options = withDecoder("hold");
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                          ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    // The library's own leak of the first open is left out of a sanitizer's
    // report at the end (found from boxsim's folder); what grows is measured here.
    options.env.push_back("LSAN_OPTIONS=suppressions=fuzz/lsan.supp");
    Boxsim box(root, options);
    ASSERT_TRUE(box.started());
    ASSERT_TRUE(box.dump());
    for (int i = 0; i < 10; ++i) box.sendSteps("green");
    ASSERT_TRUE(box.dump());
    const long rssAfterTen = residentKb(box.pid());
    for (int i = 10; i < 200; ++i) box.sendSteps("green");
    ASSERT_TRUE(box.dump());
    const long rssAtEnd = residentKb(box.pid());
    std::printf("broken chain played 200 times: resident %ld kB after 10, %ld kB after 200\n", rssAfterTen,
                rssAtEnd);
    EXPECT_LT(rssAtEnd - rssAfterTen, 2048)
        << "resident size grew from " << rssAfterTen << " to " << rssAtEnd << " kB over 190 plays";
    box.sendSteps("exit");
    EXPECT_TRUE(eventually([&] { return childrenOf(box.pid()).empty(); }));
    box.sendSteps("exit");
    ASSERT_TRUE(box.waitOrKill());
    EXPECT_EQ(box.child().exitStatus(), 0) << box.err();
}

}  // namespace
}  // namespace load
