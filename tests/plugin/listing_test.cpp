// The scan of the music directory into the list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "musicentry.h"
#include "playerfixture.h"
#include "services/trace.h"
#include "testing/test_hooks.h"

namespace {

using testing_support::PlayerTest;

// Returns the visible texts in list order, unsorted, so callers can compare the order as well.
std::vector<std::string> entryTexts(const vorbisplay& w) {
    std::vector<std::string> texts;
    w.list->forEachEntry([&](eListBoxEntryText* e) { texts.push_back(e->getText()); });
    return texts;
}

// Returns the full path kept with each entry, which is what tells a wrong directory prefix from a
// right one when the visible names agree.
std::vector<std::string> entryKeys(const vorbisplay& w) {
    std::vector<std::string> keys;
    w.list->forEachEntry([&](eListBoxEntryText* e) { keys.push_back(musicEntry::pathOf(e)); });
    return keys;
}

class Listing : public PlayerTest {
protected:
    // Every kind of name the scan must tell apart.
    void makeEdgeCaseDirectory() {
        for (const char* name : {"Upper.OGG", "mixed.OgG", "song.ogg.bak", "clip.ogm.txt", "short.og",
                                 ".hidden.ogg", "pic.mvi", "PIC2.MVI", "both.mvi.ogg", "notes.txt"})
            addFile(name);
        // These names match like the files above, so only the file type can keep them out of the
        // list and the pictures.
        root.mkdirs("music/dir.ogg");
        root.mkdirs("music/dir.mvi");
        // The targets are relative to the music directory. One link leads to a directory, one to a
        // file and one nowhere; only the link to the file belongs in the list.
        ASSERT_EQ(::symlink("dir.ogg", (musicDir() + "/linkdir.ogg").c_str()), 0);
        ASSERT_EQ(::symlink("Upper.OGG", (musicDir() + "/link.ogg").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere.ogg", (musicDir() + "/dangling.ogg").c_str()), 0);
    }
    // Case does not matter and the match need not end the name: song.ogg.bak and clip.ogm.txt are
    // listed, while short.og is one letter too short.
    const std::set<std::string> listed{"Upper.OGG",   "mixed.OgG",    "song.ogg.bak", "clip.ogm.txt",
                                       ".hidden.ogg", "both.mvi.ogg", "link.ogg"};
    // both.mvi.ogg stands in both sets: being shown as a picture does not keep a file out of the
    // list.
    const std::set<std::string> pictures{"pic.mvi", "PIC2.MVI", "both.mvi.ogg"};
};

TEST_F(Listing, EdgeCaseDirectoryAgainstBackgroundAndMini) {
    makeEdgeCaseDirectory();
    std::vector<std::string> expectedNames, expectedPictures;
    // The order of a directory depends on the file system, so the expected lists are built by
    // walking the directory itself instead of being written down in a fixed order.
    for (const std::string& name : testing_support::directoryOrder(musicDir())) {
        if (listed.count(name)) expectedNames.push_back(name);
        if (pictures.count(name))
            expectedPictures.push_back(
                "{\"ev\":\"iframe\",\"file\":" + sim::jsonQuote(musicDir() + "/" + name) + "}");
    }
    std::vector<std::string> expectedKeys;
    for (const std::string& name : expectedNames) expectedKeys.push_back(musicDir() + "/" + name);

    struct Case {
        const char* background;
        const char* mini;
        bool picturesShown;
        bool listVisible;
    };
    // Pictures appear only for background "1" and the list only for mini "0"; an empty value
    // counts as neither. The two settings do not affect each other.
    const Case cases[] = {
        {"1", "0", true, true},  {"1", "1", true, false},  {"1", "", true, false},
        {"0", "0", false, true}, {"0", "1", false, false}, {"", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("background=") + c.background + " mini=" + c.mini);
        writeSettings(c.mini, c.background, musicDir());
        // The trace collects events across players, so without this the pictures of the previous
        // case would be counted again.
        sim::clearTrace();
        auto w = makePlayer(c.background);
        EXPECT_EQ(entryTexts(*w), expectedNames);
        EXPECT_EQ(entryKeys(*w), expectedKeys);
        EXPECT_EQ(sim::traceEvents("iframe"),
                  c.picturesShown ? expectedPictures : std::vector<std::string>{});
        EXPECT_EQ(w->list->isVisible(), c.listVisible);
        EXPECT_FALSE(w->list->inAtomic());
        // position counts from 1 while the list's index counts from 0, so both of these mean the
        // first entry.
        EXPECT_EQ(w->position, 1);
        EXPECT_EQ(w->count, static_cast<int>(expectedNames.size()));
        EXPECT_EQ(w->list->getCurrentIndex(), 0);
    }
}

// A directory that opens but holds no music still sets position to 1, so position alone does not
// prove that there is an entry; count is 0 and the current entry is null.
TEST_F(Listing, EmptyDirectoryCountsZero) {
    addFile("readme.txt");
    writeSettings("0", "0", musicDir());
    auto w = makePlayer();
    EXPECT_EQ(w->list->getCount(), 0);
    EXPECT_EQ(w->position, 1);
    EXPECT_EQ(w->count, 0);
    EXPECT_EQ(w->list->getCurrent(), nullptr);
}

// The configured path and the name are joined with a slash in between, whatever the path ends in.
// The key keeps both slashes.
TEST_F(Listing, TrailingSlashGivesADoubleSlash) {
    addFile("a.ogg");
    writeSettings("0", "0", musicDir() + "/");
    auto w = makePlayer();
    EXPECT_EQ(entryKeys(*w), std::vector<std::string>{musicDir() + "//a.ogg"});
}

TEST_F(Listing, RescanReplacesEveryEntry) {
    addFile("a.ogg");
    addFile("b.ogg");
    writeSettings("0", "0", musicDir());
    auto w = makePlayer();
    ASSERT_EQ(w->count, 2);
    // Cursor and position leave the first entry so that their reset by the scan can be seen.
    w->list->goNext();
    w->position = 2;

    // One file goes and one comes, so count stays 2 and only the texts can show that the old
    // entries were replaced.
    ASSERT_EQ(::unlink((musicDir() + "/a.ogg").c_str()), 0);
    addFile("c.ogg");
    for (int i = 0; i < 3; ++i) w->loadliste();  // repeated scans must not leak either
    std::vector<std::string> texts = entryTexts(*w);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"b.ogg", "c.ogg"}));
    EXPECT_EQ(w->count, 2);
    EXPECT_EQ(w->position, 1);
    EXPECT_EQ(w->list->getCurrentIndex(), 0);
}

TEST_F(Listing, DirectoryThatStopsOpeningEmptiesTheListAndKeepsCount) {
    addFile("a.ogg");
    addFile("b.ogg");
    writeSettings("0", "0", musicDir());
    auto w = makePlayer();
    ASSERT_EQ(w->count, 2);
    // Position and visibility are set to values a successful scan would change: it would give
    // position 1 and, with mini "0", show the list.
    w->position = 2;
    w->list->hide();

    // The path is changed directly, without loadconf(), so the next scan is the only thing that
    // can alter the state checked below.
    w->path = root.path("gone");
    sim::clearTrace();
    w->loadliste();
    EXPECT_EQ(w->list->getCount(), 0);
    EXPECT_EQ(w->count, 2);
    EXPECT_EQ(w->position, 2);
    EXPECT_FALSE(w->list->isVisible()) << "the failure branch neither shows nor hides the list";
    // The failing way out must not leave the list in its atomic state either.
    EXPECT_FALSE(w->list->inAtomic());
}

// Unlike an empty directory, which gives position 1, a directory that never opened leaves position
// at 0.
TEST_F(Listing, NoDirectoryBeforeAnyScanLeavesDefinedCounters) {
    writeSettings("0", "0", root.path("missing"));
    auto w = makePlayer();
    EXPECT_EQ(w->list->getCount(), 0);
    EXPECT_EQ(w->position, 0);
    EXPECT_EQ(w->count, 0);
}

}  // namespace
