// A track's information in the labels, the comment dump file and the report
// of a file that is not Ogg Vorbis.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "oggfixture.h"
#include "playerfixture.h"
#include "tracktime.h"

namespace {

using testing_support::OggTrack;

// Runs the player against a fake decoder that records its runs and files. A test writes a stream
// into the music directory, plays it from the list, then reads the labels and the comment dump.
class TrackInfo : public testing_support::PlayerTest {
protected:
    // Plays `file` through the green key's path and waits for the decoder to start.
    void playFile(vorbisplay& w, const std::string& file) {
        while (musicEntry::pathOf(w.list->getCurrent()) != file) w.list->goNext();
        // Counted before play(), so that the run of an earlier track is not taken for this one.
        // The file must already be in the list, which means it was made before makePlayer() or the
        // list was loaded again.
        const size_t before = decoder.runs().size();
        w.play();
        // Leaves only this helper when it fails; the calling test goes on to its own checks.
        ASSERT_TRUE(testing_support::runLoopUntil([&] { return decoder.runs().size() > before; }));
    }
    // Returns a value, so it cannot use a fatal assertion: if the stream could not be made, the
    // failure is recorded and the path is returned all the same.
    std::string ogg(const std::string& name, const OggTrack& want) {
        const std::string path = musicDir() + "/" + name;
        EXPECT_TRUE(testing_support::makeOgg(path, want));
        return path;
    }
    // The order is title, artist, album, rate, channel, time; expected lists must follow it.
    static std::vector<std::string> labels(const vorbisplay& w) {
        return {w.lbTitle->getText(), w.lbArtist->getText(),  w.lbAlbum->getText(),
                w.lbRate->getText(),  w.lbChannel->getText(), w.lbTime->getText()};
    }
    testing_support::FakeDecoder decoder{root};
};

// The first row is 8180550 samples at 44100 Hz, which is 185.5 s and gives 185. The last is
// 4294967301 s long, 5 more than 2^32, and gives 5.
TEST(TrackTime, SecondsTable) {
    const struct {
        ogg_int64_t total;
        long rate;
        int seconds;
    } cases[] = {
        {185 * 44100 + 22050, 44100, 185},  // the fraction is dropped
        {3725LL * 48000, 48000, 3725},
        {0, 44100, 0},
        {-131, 44100, 0},                          // an error total from the library
        {(1LL << 32) * 8000 + 5 * 8000, 8000, 5},  // only the low 32 bits count
    };
    for (const auto& c : cases) EXPECT_EQ(tracktime::lengthSeconds(c.total, c.rate), c.seconds) << c.total;
}

// Keys match in any mix of case, and a missing one leaves its label with the bare prefix. An empty
// "title=" gives way to the filled TITLE, while a filled artist is not replaced by a later ARTIST.
// The value starts after the first "=", so "artist=x=y" shows "x=y". A line feed splits a comment,
// and its second half is read as a comment of its own.
TEST_F(TrackInfo, LabelsFromCommentsRateChannelsAndLength) {
    decoder.lifetimeMs(0);
    const struct {
        const char* name;
        std::vector<std::string> comments;
        const char* title;
        const char* artist;
        const char* album;
    } cases[] = {
        {"none", {}, "", "", ""},
        {"lower",
         {"title=Quiet Hours", "artist=Mira Volk", "album=North"},
         "Quiet Hours",
         "Mira Volk",
         "North"},
        {"upper", {"TITLE=T2", "ARTIST=A2", "ALBUM=B2"}, "T2", "A2", "B2"},
        {"mixed case", {"Title=Mixed", "aRtIsT=Mixed Artist"}, "Mixed", "Mixed Artist", ""},
        {"empty lower beside upper",
         {"title=", "TITLE=Upper Wins", "artist=a", "ARTIST=not this"},
         "Upper Wins",
         "a",
         ""},
        {"line feed in a comment", {"title=first\nALBUM=smuggled", "artist=x=y"}, "first", "x=y", "smuggled"},
    };
    writeSettings("0", "0", musicDir());
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OggTrack want;
        want.rate = 22050;
        want.channels = 1;
        // 44200 samples at 22050 Hz last just over 2 s, shown as "0:2": the seconds are not padded
        // with a zero.
        want.samples = 22050 * 2 + 100;
        want.comments = c.comments;
        // Files of earlier cases stay in the directory, so each case needs its own name and is
        // played by its path.
        const std::string file = ogg("case" + std::to_string(i++) + ".ogg", want);
        // A new player for each case scans the file just written and carries no labels over from
        // the case before.
        auto w = makePlayer();
        playFile(*w, file);
        EXPECT_EQ(labels(*w), (std::vector<std::string>{
                                  std::string("Title: ") + c.title, std::string("Artist: ") + c.artist,
                                  std::string("Album: ") + c.album, "Samplerate: 22050 Hz", "Channel: 1",
                                  "Time:   0:2"}));
        // Lets the player notice the end of the track before it is destroyed at the end of the
        // loop body.
        ASSERT_TRUE(testing_support::runLoopUntil([&] { return w->app == nullptr; }));
    }
}

// Minutes and seconds come from the whole seconds: 3725 is 62 * 60 + 5 and shows as "62:5", and
// 479999 samples at 8000 Hz stay at 59 instead of rounding up to a minute.
TEST_F(TrackInfo, TimeLabelFromRealStreams) {
    decoder.lifetimeMs(0);
    writeSettings("0", "0", musicDir());
    const struct {
        int rate;
        long samples;
        const char* time;
    } cases[] = {
        {1000, 185 * 1000 + 500, "Time:   3:5"},  // the fraction is dropped
        {1000, 3725 * 1000, "Time:   62:5"},      // no hour field
        {8000, 59 * 8000 + 7999, "Time:   0:59"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        OggTrack want;
        want.rate = c.rate;
        want.channels = 1;
        want.samples = c.samples;
        const std::string file = ogg("long" + std::to_string(i++) + ".ogg", want);
        auto w = makePlayer();
        playFile(*w, file);
        EXPECT_EQ(w->lbTime->getText(), c.time);
        EXPECT_EQ(w->lbRate->getText(), "Samplerate: " + std::to_string(c.rate) + " Hz");
        ASSERT_TRUE(testing_support::runLoopUntil([&] { return w->app == nullptr; }));
    }
}

// Each comment is written as it stands, followed by a line feed, so "multi=a\nb" takes two lines
// and the non-ASCII bytes pass unchanged. The empty "title=" after "TITLE=Tide" does not clear the
// title label.
TEST_F(TrackInfo, DumpFileHoldsEveryCommentInOrder) {
    decoder.lifetimeMs(0);
    OggTrack want;
    want.channels = 2;
    want.seconds = 0.5;
    want.comments = {"TITLE=Tide", "title=", "x=1=2", "multi=a\nb", "ÄÖÜ=ünïcödé"};
    const std::string file = ogg("t.ogg", want);
    writeSettings("0", "0", musicDir());
    auto w = makePlayer();
    playFile(*w, file);
    EXPECT_EQ(testing_support::readFile(root.commentDump()),
              "TITLE=Tide\ntitle=\nx=1=2\nmulti=a\nb\nÄÖÜ=ünïcödé\n");
    EXPECT_EQ(w->lbTitle->getText(), "Title: Tide");
    EXPECT_EQ(w->lbChannel->getText(), "Channel: 2");
    EXPECT_EQ(w->lbRate->getText(), "Samplerate: 44100 Hz");

    // A stream without comments leaves an empty file.
    const std::string bare = ogg("u.ogg", OggTrack{});
    // The list was filled before u.ogg existed; without loading it again playFile() would not find
    // the entry.
    w->loadliste();
    playFile(*w, bare);
    // An empty result also shows that the comments of the track before were removed.
    EXPECT_EQ(testing_support::readFile(root.commentDump()), "");
}

// Plays a good stream first so that labels and dump hold known values; the file that is no Ogg
// stream must change neither, yet still reach the decoder.
TEST_F(TrackInfo, NotOggIsReportedAndStillPlayedWithLabelsKept) {
    decoder.lifetimeMs(0);
    OggTrack want;
    want.comments = {"title=Before"};
    const std::string good = ogg("a-good.ogg", want);
    const std::string bad = addFile("b-bad.ogg", "this is no ogg stream");
    writeSettings("0", "0", musicDir());
    auto w = makePlayer();
    playFile(*w, good);
    const auto before = labels(*w);
    const std::string dumpBefore = testing_support::readFile(root.commentDump());
    // The first track has to be over before the next play(), so that the second run starts from an
    // idle player.
    ASSERT_TRUE(testing_support::runLoopUntil([&] { return w->app == nullptr; }));

    testing::internal::CaptureStderr();
    playFile(*w, bad);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("not ogg-file " + bad + ": ", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
    EXPECT_EQ(labels(*w), before);
    EXPECT_EQ(testing_support::readFile(root.commentDump()), dumpBefore);
    EXPECT_EQ(decoder.files().back(), bad);
}

// Puts a symbolic link to another file where the dump belongs. The target must keep its content,
// the link must stay in place, and the track must play all the same.
TEST_F(TrackInfo, LinkPlantedAtTheDumpNameIsNeverFollowed) {
    decoder.lifetimeMs(0);
    const std::string victim = root.write("victim", "precious\n");
    ASSERT_EQ(::symlink(victim.c_str(), root.commentDump().c_str()), 0);
    OggTrack want;
    want.comments = {"title=Overwrite", "artist=Someone"};
    const std::string file = ogg("a.ogg", want);
    writeSettings("0", "0", musicDir());
    auto w = makePlayer();
    playFile(*w, file);
    EXPECT_EQ(testing_support::readFile(victim), "precious\n");
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the target's type.
    ASSERT_EQ(::lstat(root.commentDump().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Nothing this track wrote can be read back: the text labels stay empty,
    // the stream's own values are shown.
    EXPECT_EQ(w->lbTitle->getText(), "Title: ");
    EXPECT_EQ(w->lbArtist->getText(), "Artist: ");
    EXPECT_EQ(w->lbRate->getText(), "Samplerate: 44100 Hz");
    EXPECT_EQ(decoder.files(), std::vector<std::string>{file});
}

}  // namespace
