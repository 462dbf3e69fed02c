// The decoder command with a sound device that does not open: it says so once
// on standard error, in job mode too, and still plays the track in real time.
#include <gtest/gtest.h>

#include "childrun.h"
#include "oggfixture.h"
#include "temproot.h"

namespace {

TEST(NoSoundDevice, DecoderSaysOnceThatItPlaysSilently) {
    testing_support::TempRoot root;
    const std::string track = root.path("/music/one second.ogg");
    root.mkdirs("music");
    testing_support::OggTrack ogg;
    ogg.seconds = 1.0;
    ASSERT_TRUE(testing_support::makeOgg(track, ogg));
    // libao's default driver, pointed at a sound server that is not there.
    root.write("/home/.libao", "default_driver=pulse\n");
    testing_support::ChildOptions options;
    options.env = {"VORBIS_NO_AUDIO=0", "HOME=" + root.path("/home"),
                   "PULSE_SERVER=unix:" + root.path("/no-such-server")};

    for (const bool jobMode : {true, false}) {
        SCOPED_TRACE(jobMode ? "-j" : "without -j");
        std::vector<std::string> argv = {VORBIS_PATH, track};
        if (jobMode) argv.insert(argv.begin() + 1, "-j");
        const testing_support::RunResult r =
            testing_support::run(argv, root.path(jobMode ? "/job" : "/verbose"), 30, options);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_GE(r.seconds, 0.9) << "real time";
        const std::string line = "vorbis: no sound device opened; playing silently in real time\n";
        const size_t at = r.err.find(line);
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << "said more than once: " << r.err;
        if (jobMode) {
            EXPECT_EQ(r.err, line);  // and nothing else
        }
    }
}

}  // namespace
