// The fixture maker: files read back with libvorbisidec have exactly the rate,
// channels, length and comments asked for; bad command lines fail cleanly.
#include <gtest/gtest.h>

#include "childrun.h"
#include "ogg_readback.h"
#include "oggfixture.h"
#include "temproot.h"

using testing_support::OggTrack;

namespace decoder_tests {
namespace {

using testing_support::run;
using testing_support::RunResult;

// One track to make and the length it must have. `expectedTotal` counts samples per channel, so
// the number of channels does not multiply it.
struct FixtureCase {
    const char* name;
    OggTrack want;
    long long expectedTotal;
};

// `samples` of -1 lets `seconds` decide the length: 22050 Hz for 0.5 s gives 11025. Zero is a real
// count and makes a track without sound, so it cannot stand for "not given".
OggTrack want(int rate, int channels, double seconds, long samples, std::vector<std::string> comments = {}) {
    OggTrack s;
    s.rate = rate;
    s.channels = channels;
    s.seconds = seconds;
    s.samples = samples;
    s.comments = std::move(comments);
    return s;
}

TEST(FixtureMaker, FilesReadBackExactly) {
    // With its 12-byte key this is 5012 bytes, which takes more than 19 full Ogg segments of 255
    // bytes.
    const std::string longComment = "DESCRIPTION=" + std::string(5000, 'x');
    // The comment list holds what a tidy-minded writer might drop or change: an empty value, an
    // empty string, entries without a key or an equals sign, a line break, a repeated key and
    // UTF-8 bytes. When editing the \x escapes, mind that a hex digit right after one becomes part
    // of it.
    const FixtureCase cases[] = {
        {"defaults: one second of stereo", OggTrack{}, 44100},
        {"seconds rounded to samples", want(22050, 1, 0.5, -1), 11025},
        {"one sample", want(8000, 1, 0, 1, {"title=Tiny"}), 1},
        {"no samples at all", want(11025, 2, 0, 0), 0},
        {"odd count, six channels", want(48000, 6, 0, 48001), 48001},
        {"samples override seconds", want(44100, 2, 9.0, 12345), 12345},
        {"200 s of mono at 8000 Hz", want(8000, 1, 200, -1), 1600000},
        {"185.5 s at a very low rate", want(1000, 1, 185.5, -1), 185500},
        {"comments kept byte for byte and in order",
         want(44100, 2, 0, 4410,
              {"TITLE=Upper", "title=lower", "ARTIST=Zo\xC3\xAB \xC3\x84rger", "album=", "", "no equals sign",
               "=value without a key", "COMMENT=first line\nsecond line", "title=duplicate kept",
               longComment}),
         4410},
    };
    testing_support::TempRoot root;
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One path serves every case, so each file must fully replace the one before.
        const std::string path = root.path("fixture.ogg");
        ASSERT_TRUE(testing_support::makeOgg(path, c.want));
        const OggContents got = readOgg(path);
        ASSERT_TRUE(got.opened);
        EXPECT_EQ(got.rate, c.want.rate);
        EXPECT_EQ(got.channels, c.want.channels);
        // The total and the count of frames really decoded are compared separately, as a file can
        // state a length it does not hold.
        EXPECT_EQ(got.pcmTotal, c.expectedTotal);
        EXPECT_EQ(got.decodedFrames, c.expectedTotal);
        EXPECT_EQ(got.comments, c.want.comments);
    }
}

// Runs the tool itself to pass --tone and --serial. Neither may change the sample count or add a
// comment of its own.
TEST(FixtureMaker, ToneAndSerialOptionsKeepTheLength) {
    testing_support::TempRoot root;
    const std::string path = root.path("tone.ogg");
    const RunResult r = run({TOOLS_DIR "/make_ogg", path, "--rate", "44100", "--channels", "2", "--samples",
                             "30000", "--tone", "880", "--serial", "77", "--comment", "TITLE=Tone"},
                            root.path("make_ogg"), 20);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const OggContents got = readOgg(path);
    EXPECT_EQ(got.pcmTotal, 30000);
    EXPECT_EQ(got.decodedFrames, 30000);
    EXPECT_EQ(got.comments, std::vector<std::string>{"TITLE=Tone"});
}

TEST(FixtureMaker, BadCommandLinesFailWithAMessageAndNoFile) {
    // OUT marks where the output path goes. Most cases spoil one thing in an otherwise good
    // command line: a required option left out, both lengths given, a value out of range or not a
    // plain number, an option without its value, an unknown option, a second output file. 256
    // channels is one more than Vorbis can store in its single byte.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--rate", "44100", "--channels", "2", "--seconds", "1"},  // no output file
        {"OUT", "--channels", "2", "--seconds", "1"},
        {"OUT", "--rate", "44100", "--seconds", "1"},
        {"OUT", "--rate", "44100", "--channels", "2"},
        {"OUT", "--rate", "44100", "--channels", "2", "--seconds", "1", "--samples", "5"},
        {"OUT", "--rate", "0", "--channels", "2", "--seconds", "1"},
        {"OUT", "--rate", "44k", "--channels", "2", "--seconds", "1"},
        {"OUT", "--rate", "44100", "--channels", "256", "--seconds", "1"},
        {"OUT", "--rate", "44100", "--channels", "2", "--samples", "-1"},
        {"OUT", "--rate", "44100", "--channels", "2", "--seconds", "nan"},
        {"OUT", "--rate", "44100", "--channels", "2", "--seconds", "1", "--comment"},
        {"OUT", "--rate", "44100", "--channels", "2", "--seconds", "1", "--volume", "3"},
        {"OUT", "OTHER", "--rate", "44100", "--channels", "2", "--seconds", "1"},
    };
    testing_support::TempRoot root;
    const std::string out = root.path("out.ogg");
    for (const auto& args : cases) {
        std::vector<std::string> argv = {TOOLS_DIR "/make_ogg"};
        for (const std::string& a : args) argv.push_back(a == "OUT" ? out : a);
        // The trace shows the arguments with OUT unreplaced, which keeps the temporary path out of
        // it.
        std::string line;
        for (const std::string& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const RunResult r = run(argv, root.path("make_ogg"), 20);
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("make_ogg: "), std::string::npos) << r.err;
        // All cases share this path, so a file left behind by one would fail the later ones as
        // well.
        EXPECT_FALSE(testing_support::exists(out));
    }
}

TEST(FixtureMaker, UnwritableOutputFails) {
    testing_support::TempRoot root;
    // The parent folders do not exist, and the tool must report that without making them.
    const std::string path = root.path("no/such/dir/a.ogg");
    const RunResult r =
        run({TOOLS_DIR "/make_ogg", path, "--rate", "8000", "--channels", "1", "--samples", "10"},
            root.path("make_ogg"), 20);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "make_ogg: " + path + ": No such file or directory\n");
    // The helper must pass the same failure on as false, since other tests rely on its result.
    EXPECT_FALSE(testing_support::makeOgg(path, OggTrack{}));
}

}  // namespace
}  // namespace decoder_tests
