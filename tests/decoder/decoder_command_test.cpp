// The stand-in decoder command: it takes a track's length, reports files it
// cannot play, ends at once on SIGTERM and checks its command line. Every run
// uses the paced output (VORBIS_NO_AUDIO=1), so no test touches a sound device.
#include <gtest/gtest.h>

#include <csignal>

#include "childrun.h"
#include "oggfixture.h"
#include "temproot.h"

using testing_support::OggTrack;

namespace decoder_tests {
namespace {

using testing_support::ChildOptions;
using testing_support::ChildRun;
using testing_support::run;
using testing_support::RunResult;

const ChildOptions kNoAudio{{"VORBIS_NO_AUDIO=1"}};

// Gives each test a temporary folder of its own, a way to make a track in it and a way to run the
// decoder on it. The decoder's output files go to the same folder.
class DecoderCommand : public ::testing::Test {
protected:
    std::string fixture(const std::string& name, int rate, int channels, double seconds,
                        std::vector<std::string> comments = {}) {
        OggTrack want;
        want.rate = rate;
        want.channels = channels;
        want.seconds = seconds;
        want.comments = std::move(comments);
        const std::string path = root.path(name);
        // EXPECT, since ASSERT cannot be used in a function that returns a value. The path is
        // returned even after a failure.
        EXPECT_TRUE(testing_support::makeOgg(path, want));
        return path;
    }
    // `args` leaves out the program name, which is put in front here. The limit must exceed the
    // length of the track, because the paced output takes that long.
    RunResult vorbis(const std::vector<std::string>& args, double limitSeconds = 10,
                     const ChildOptions& options = kNoAudio) {
        std::vector<std::string> argv = {VORBIS_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return run(argv, root.path("vorbis"), limitSeconds, options);
    }

    testing_support::TempRoot root;
};

// The blank in the file name checks that the path is taken as one argument. The bound of 0.8 s
// leaves some slack below the track's 1.0 s, yet a decoder that did not pace its output would end
// well before it.
TEST_F(DecoderCommand, PlaysForTheLengthOfTheTrack) {
    const std::string track = fixture("one second.ogg", 44100, 2, 1.0);
    const RunResult r = vorbis({"-j", track});
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GE(r.seconds, 0.8);
    EXPECT_EQ(r.err, "");  // job mode prints nothing
    EXPECT_EQ(r.out, "");
}

TEST_F(DecoderCommand, ChainedStreamsEachTakeTheirOwnLength) {
    // Stereo at 44100 Hz, then mono at 8000 Hz: pacing the second half at the
    // first half's format would end it in a twentieth of its time.
    OggTrack first;
    first.seconds = 0.5;
    const std::string a = root.path("a.ogg"), b = root.path("b.ogg");
    ASSERT_TRUE(testing_support::makeOgg(a, first));
    // The tool is run directly to set the serial number: Ogg wants a different one for each stream
    // of a chain.
    const RunResult second = run({TOOLS_DIR "/make_ogg", b, "--rate", "8000", "--channels", "1", "--seconds",
                                  "0.5", "--tone", "0", "--serial", "2"},
                                 root.path("make_ogg"), 20);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Two complete Ogg streams written one after the other form a chained file, so joining the
    // bytes is enough.
    const std::string chained =
        root.write("chained.ogg", testing_support::readFile(a) + testing_support::readFile(b));

    const RunResult r = vorbis({"-j", chained});
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The second half has 8000 * 0.5 = 4000 samples. Paced as 88200 samples a second (44100 Hz
    // stereo) they would last 0.045 s, and the whole run about 0.55 s, below this bound.
    EXPECT_GE(r.seconds, 0.8);
}

TEST_F(DecoderCommand, WithoutJobModeDescribesTheTrack) {
    const std::string track = fixture("short.ogg", 8000, 1, 0.2, {"TITLE=Short One", "ARTIST=Nobody"});
    const RunResult r = vorbis({track});
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole text is compared, so the order of the comments counts too. 0.2 s at 8000 Hz gives
    // 1600 samples, and the time shows whole seconds, hence 0:00.
    EXPECT_EQ(r.err, "Playing: " + track +
                         "\n"
                         "  1 channel(s), 8000 Hz, 0:00 (1600 samples per channel)\n"
                         "  TITLE=Short One\n"
                         "  ARTIST=Nobody\n"
                         "  output: none, paced in real time\n");
}

TEST_F(DecoderCommand, FilesThatDoNotPlayFailWithAMessage) {
    const std::string good = fixture("good.ogg", 8000, 1, 0.1);
    std::string damaged = testing_support::readFile(good);
    // An Ogg page header of 27 bytes and one segment length put the first packet at offset 28. The
    // 16 zeros cover its type byte, the 6 letters "vorbis", the version (4 bytes), the channel
    // count (1) and the rate (4).
    damaged.replace(28, 16, std::string(16, '\0'));  // inside the first page's identification header
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing", root.path("missing.ogg"), "No such file or directory"},
        {"text", root.write("text.ogg", "this is not music\n"), "not an Ogg Vorbis stream"},
        {"empty", root.write("empty.ogg", ""), "not an Ogg Vorbis stream"},
        {"damaged header", root.write("damaged.ogg", damaged), "not an Ogg Vorbis stream"},
        {"directory", root.mkdirs("folder.ogg"), "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = vorbis({"-j", c.path});
        ASSERT_TRUE(r.ended);
        // A file that does not play gives 1; a wrong command line gives 2, as the usage test below
        // expects.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "vorbis: " + c.path + ": " + c.reason + "\n");
    }
}

TEST_F(DecoderCommand, EndsAtOnceOnSigterm) {
    // A minute of sound cannot end by itself within the waits below, and the low rate keeps the
    // file cheap to make.
    const std::string track = fixture("long.ogg", 1000, 1, 60.0);
    const struct {
        const char* name;
        ChildOptions options;
    } cases[] = {
        {"default disposition", kNoAudio},
        {"SIGTERM blocked by the parent", {{"VORBIS_NO_AUDIO=1"}, true, false}},
        {"SIGTERM ignored by the parent", {{"VORBIS_NO_AUDIO=1"}, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildRun child({VORBIS_PATH, "-j", track}, root.path("vorbis"), c.options);
        // Gives the decoder time to start, so that the signal meets it while it plays.
        ASSERT_FALSE(child.waitFor(0.3)) << "ended before it was told to";
        child.sendSignal(SIGTERM);
        ASSERT_TRUE(child.waitFor(3.0));
        // Either way of ending counts: death by the signal, or an exit with the shell's code for
        // it, 128 + 15 = 143.
        EXPECT_TRUE(child.killedBy(SIGTERM) || child.exitStatus() == 143);
    }
}

TEST_F(DecoderCommand, BadCommandLinesAreUsageErrors) {
    const std::string track = fixture("t.ogg", 8000, 1, 0.05);
    // In order: nothing at all, no file after the option, an unknown option, two files, and the
    // option behind the file.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"-j"}, {"-x", track}, {"-j", track, track}, {track, "-j"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult r = vorbis(args);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage: vorbis [-j] FILE"), std::string::npos) << r.err;
    }
    // Help that was asked for is no error: status 0, and the text goes to standard output instead
    // of standard error.
    const RunResult help = vorbis({"-h"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: vorbis [-j] FILE"), std::string::npos);
    EXPECT_NE(help.out.find("-j"), std::string::npos);
}

}  // namespace
}  // namespace decoder_tests
