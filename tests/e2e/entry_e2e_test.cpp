// Starting the plug-in through boxsim: the missing decoder's error box, and the
// live decoder parked and restored around the player window.
#include <gtest/gtest.h>

#include "boxsimrun.h"

namespace {

using testing_support::BoxsimResult;
using testing_support::Json;
using testing_support::TempRoot;

// No decoder is installed, so the run stops at the error box; dump records the box while it is
// open, then ok closes it.
TEST(EntryThroughBoxsim, NoDecoderShowsOnlyTheErrorBoxAndReturnsZero) {
    TempRoot root;
    const BoxsimResult r = testing_support::runBoxsim(root, {"--keys", "dump,ok"});
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0) << r.err;

    const std::vector<Json> boxes = r.events("messagebox");
    ASSERT_EQ(boxes.size(), 1u) << r.eventNames();
    // Compares the event's whole JSON text, so key order and extra fields count as well as the
    // values.
    EXPECT_EQ(boxes[0].text(),
              R"({"ev":"messagebox","text":"Command vorbis not found","caption":"ERROR","flags":129})");
    EXPECT_TRUE(r.events("decoder.set").empty()) << r.eventNames();
    EXPECT_TRUE(r.events("spawn").empty()) << r.eventNames();

    // While it waited for ok, the box was the only window.
    ASSERT_EQ(r.dumps.size(), 1u) << r.out;
    const Json& windows = r.dumps[0]["windows"];
    ASSERT_EQ(windows.size(), 1u) << r.out;
    EXPECT_EQ(windows[0]["class"].asString(), "eMessageBox");
    EXPECT_EQ(windows[0]["text"].asString(), "Command vorbis not found");
    EXPECT_EQ(windows[0]["title"].asString(), "ERROR");
}

// Two decoder.set events are expected per case: the first parks, the second restores. With
// background 1 both numbers become 8190; with 0 just the second does and 256 stays. The restoring
// pair is the same in both.
TEST(EntryThroughBoxsim, BackgroundDecidesWhatIsParkedAndBothAreRestored) {
    const struct {
        const char* background;
        const char* expectedSets;  // the parms of every decoder.set, in order
    } cases[] = {
        {"1", "[[8190,8190],[256,257]]"},
        {"0", "[[256,8190],[256,257]]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("background=") + c.background);
        TempRoot root;
        // Without this file the run would end in the error box, as in the test above.
        testing_support::installDummyDecoder(root);
        root.writeSettings("0", c.background, root.mkdirs("music"));

        const BoxsimResult r = testing_support::runBoxsim(root, {"--keys", "exit"});
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.status, 0) << r.err;
        // The text starts as "[" with size 1, so the first parms get no comma and later ones do; a
        // missing, extra or reordered event changes the string.
        std::string sets = "[";
        for (const Json& e : r.events("decoder.set"))
            sets += (sets.size() > 1 ? "," : "") + e["parms"].text();
        EXPECT_EQ(sets + "]", c.expectedSets) << r.eventNames();
        EXPECT_TRUE(r.events("messagebox").empty()) << r.eventNames();
    }
}

}  // namespace
