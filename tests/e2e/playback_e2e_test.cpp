// One track played from start to end as a user plays it: boxsim, the real
// shared object and the real stand-in decoder command on an Ogg file made here.
#include <gtest/gtest.h>
#include <unistd.h>

#include "boxsimrun.h"
#include "oggfixture.h"

namespace {

using testing_support::BoxsimResult;
using testing_support::Json;
using testing_support::TempRoot;

std::vector<std::string> labelTexts(const Json& dump) {
    std::vector<std::string> texts;
    for (const Json& child : dump["windows"][0]["children"].items())
        if (child["class"].asString() == "eLabel") texts.push_back(child["text"].asString());
    return texts;
}

TEST(PlaybackThroughBoxsim, TheRealDecoderPlaysOneTrackToItsEnd) {
    TempRoot root;
    ASSERT_EQ(::symlink(VORBIS_PATH, root.path("/bin/vorbis").c_str()), 0);
    const std::string music = root.mkdirs("music");
    // A blank and a quote in the name: it must still reach the decoder as one argument.
    const std::string track = music + "/it's a song.ogg";
    testing_support::OggTrack ogg;
    ogg.rate = 44100;
    ogg.channels = 2;
    ogg.seconds = 1.0;
    ogg.comments = {"title=Night Drive", "ARTIST=The Testers"};
    ASSERT_TRUE(testing_support::makeOgg(track, ogg));
    root.writeSettings("0", "0", music);

    const BoxsimResult r = testing_support::runBoxsim(root, {"--keys", "green,wait:exit,dump,exit"});
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0) << r.err;
    // The track's second, then the player's one-second pause after a track
    // ends: a decoder that ended at once would leave about one second.
    EXPECT_GE(r.seconds, 1.9);

    // The decoder was started once, with the file as one argument, and ended well.
    const std::vector<Json> spawns = r.events("spawn");
    ASSERT_EQ(spawns.size(), 1u) << r.eventNames();
    EXPECT_EQ(spawns[0]["argv"].strings(), (std::vector<std::string>{root.path("/bin/vorbis"), "-j", track}));
    size_t spawnAt = r.trace.size(), exitAt = r.trace.size();
    for (size_t i = 0; i < r.trace.size(); ++i) {
        if (r.trace[i]["ev"].asString() == "spawn" && spawnAt == r.trace.size()) spawnAt = i;
        if (r.trace[i]["ev"].asString() == "exit" && exitAt == r.trace.size()) exitAt = i;
    }
    ASSERT_LT(exitAt, r.trace.size()) << r.eventNames();
    EXPECT_LT(spawnAt, exitAt) << r.eventNames();
    EXPECT_EQ(r.trace[exitAt].text(), R"({"ev":"exit","status":0})") << r.err;

    ASSERT_EQ(r.dumps.size(), 1u) << r.out;
    EXPECT_EQ(labelTexts(r.dumps[0]),
              (std::vector<std::string>{"Title: Night Drive", "Artist: The Testers",
                                        "Album: ", "Samplerate: 44100 Hz", "Channel: 2", "Time:   0:1"}));
}

}  // namespace
