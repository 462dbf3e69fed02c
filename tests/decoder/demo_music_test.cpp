// scripts/make-demo-music fills a folder with playable tracks and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "childrun.h"
#include "ogg_readback.h"
#include "temproot.h"

namespace decoder_tests {
namespace {

using testing_support::run;
using testing_support::RunResult;

// Finds the script from this source file's own path: /src/tests/decoder/demo_music_test.cpp gives
// /src/scripts/make-demo-music. The last match is cut, so a checkout below another tests/decoder
// folder works too.
std::string demoScript() {
    // This file is tests/decoder/demo_music_test.cpp in the source tree.
    const std::string self = __FILE__;
    return self.substr(0, self.rfind("/tests/decoder/")) + "/scripts/make-demo-music";
}

TEST(DemoMusic, FolderHoldsOnlyPlayableTracks) {
    testing_support::TempRoot root;
    const std::string out = root.path("music/demo");  // made by the script
    const RunResult r = run({"/bin/bash", demoScript(), BUILD_DIR, out}, root.path("demo"), 60);
    ASSERT_TRUE(r.ended);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");

    const std::vector<std::string> names = testing_support::listDir(out);
    // Without this an empty folder would pass through the loop unchecked.
    ASSERT_GE(names.size(), 4u);
    // Gathered over all tracks: each property needs just one track that has it.
    bool blankInName = false, withoutComments = false, withTitle = false;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Upper case lets the extension match in any spelling.
        std::string upper = name;
        for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(upper.find(".OGG"), std::string::npos);
        const OggContents track = readOgg(out + "/" + name);
        ASSERT_TRUE(track.opened);
        EXPECT_GT(track.pcmTotal, 0);
        // A track cut short would decode to fewer frames than its total.
        EXPECT_EQ(track.decodedFrames, track.pcmTotal);
        blankInName |= name.find(' ') != std::string::npos;
        withoutComments |= track.comments.empty();
        for (const std::string& c : track.comments)
            withTitle |= c.rfind("TITLE=", 0) == 0 || c.rfind("title=", 0) == 0;
    }
    EXPECT_TRUE(blankInName);
    EXPECT_TRUE(withoutComments);
    EXPECT_TRUE(withTitle);
}

// The output folder is left out, and the script must refuse with status 2.
TEST(DemoMusic, WrongArgumentsAreUsageErrors) {
    testing_support::TempRoot root;
    const RunResult r = run({"/bin/bash", demoScript(), BUILD_DIR}, root.path("demo"), 20);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
}

}  // namespace
}  // namespace decoder_tests
