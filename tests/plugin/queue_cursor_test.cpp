// The list's cursor during queue playback, when entries named like music that
// cannot be played (a FIFO, a device) lie among the tracks: at every track it
// stands on the entry whose file plays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "playerfixture.h"
#include "testing/test_hooks.h"

namespace {

using testing_support::FakeDecoder;
using testing_support::runLoopFor;
using testing_support::runLoopUntil;

class QueueCursor : public testing_support::PlayerTest {
protected:
    // A folder `dir` whose entries lie in the order `layout` says: 't' a
    // track, 'f' a link to a FIFO, 'd' a link to a device. The directory's
    // order is its own, so each entry is first made a link to a target not
    // there yet; what each target becomes follows the order the directory then
    // yields. Returns the tracks' full paths in list order.
    std::vector<std::string> makeFolder(const std::string& dir, const std::string& layout) {
        const std::string folder = root.mkdirs(dir), targets = root.mkdirs(dir + "-targets");
        for (size_t i = 0; i < layout.size(); ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(::symlink((targets + "/" + n).c_str(), (folder + "/" + n + ".ogg").c_str()), 0);
        }
        const std::vector<std::string> order = testing_support::directoryOrder(folder);
        EXPECT_EQ(order.size(), layout.size());
        std::vector<std::string> tracks;
        for (size_t i = 0; i < order.size() && i < layout.size(); ++i) {
            const std::string target = targets + "/" + order[i].substr(0, order[i].size() - 4);
            if (layout[i] == 'f') {
                EXPECT_EQ(::mkfifo(target.c_str(), 0644), 0);
            }
            if (layout[i] == 'd') {
                EXPECT_EQ(::symlink("/dev/zero", target.c_str()), 0);
            }
            if (layout[i] == 't') {
                root.write(target.substr(root.dir().size()), "x");
                tracks.push_back(folder + "/" + order[i]);
            }
        }
        writeSettings("0", "0", folder);
        return tracks;
    }
    static std::string cursorPath(const vorbisplay& w) {
        const eListBoxEntryText* e = w.list->getCurrent();
        return e ? musicEntry::pathOf(e).c_str() : "(none)";
    }
    FakeDecoder decoder{root};
};

TEST_F(QueueCursor, StandsOnTheEntryThatPlaysWhateverLiesBetween) {
    decoder.hold(true);
    int folder = 0;
    for (const char* layout : {"ftt", "tft", "ttd", "tfdft", "dftfftd", "tttt"}) {
        SCOPED_TRACE(layout);
        const std::vector<std::string> tracks = makeFolder("music/" + std::to_string(folder++), layout);
        auto w = makePlayer();
        ASSERT_EQ(w->list->getCount(), static_cast<int>(std::strlen(layout))) << "every entry is listed";
        const size_t before = decoder.runs().size();
        w->playall();  // the first track; green takes each next one from the queue
        for (size_t k = 0; k < tracks.size(); ++k) {
            if (k > 0) w->play();
            ASSERT_TRUE(runLoopUntil([&] { return decoder.runs().size() == before + k + 1; }))
                << "track " << k;
            EXPECT_EQ(decoder.files().back(), tracks[k]) << "the tracks play in list order";
            EXPECT_EQ(cursorPath(*w), tracks[k]) << "at track " << k;
        }
        EXPECT_TRUE(w->playlist.empty()) << "only the tracks were queued";
    }
}

TEST_F(QueueCursor, AFolderOfOddEntriesOnlyPlaysNothingAsGreenOnOneDoes) {
    decoder.hold(true);
    makeFolder("music/odd", "fdf");
    auto w = makePlayer();
    const eString title = w->lbTitle->getText();
    w->play();  // green on the first entry, a FIFO
    runLoopFor(30);
    EXPECT_EQ(w->app, nullptr);
    w->playall();
    runLoopFor(30);
    EXPECT_EQ(w->app, nullptr);
    EXPECT_TRUE(w->playlist.empty());
    EXPECT_EQ(w->list->getCurrentIndex(), 0);
    EXPECT_EQ(w->lbTitle->getText(), title);
    EXPECT_TRUE(decoder.runs().empty());
    EXPECT_TRUE(sim::traceEvents("spawn").empty());
}

}  // namespace
