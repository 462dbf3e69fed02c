// Steps on standard input forgive a typo; the demo folder that scripts/run
// prepares holds every kind of file it promises, and its first track plays
// to its end with the real decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include "childrun.h"
#include "screen_fixture.h"

namespace screen_tests {
namespace {

TEST(StdinSteps, AnUnknownStepIsReportedAndIgnored) {
    BoxRoot box({"a.ogg"});
    const testing_support::BoxsimResult r =
        testing_support::runBoxsim(box.root, {"--frontend", "headless"}, "bogus\nhelp\ndump\nexit\n");
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("unknown step \"bogus\" ignored"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("snapshot:FILE.png"), std::string::npos) << "help lists the steps";
    ASSERT_EQ(r.dumps.size(), 1u) << r.out;  // the later dump still answered
    EXPECT_NE(r.out.find("\"a.ogg\""), std::string::npos);
}

TEST(StdinSteps, UnknownStepInKeysStaysAnErrorBeforeAnythingRuns) {
    BoxRoot box({"a.ogg"});
    const testing_support::BoxsimResult r = testing_support::runBoxsim(box.root, {"--keys", "dump,bogus"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");  // not even the dump before it
    // The hint is a command that works as it stands: boxsim is seldom on the PATH.
    const std::string hint = " --help lists the steps";
    // It follows the reason on its line, or stands on the next where the two do not fit.
    const size_t end = r.err.find(hint);
    ASSERT_NE(end, std::string::npos) << r.err;
    const size_t afterSemicolon = r.err.rfind("; ", end), onItsLine = r.err.rfind("\n  ", end);
    const size_t begin = onItsLine != std::string::npos ? onItsLine + 3 : afterSemicolon + 2;
    ASSERT_TRUE(afterSemicolon != std::string::npos || onItsLine != std::string::npos) << r.err;
    const std::string command = r.err.substr(begin, end - begin) + " --help";
    const testing_support::RunResult help =
        testing_support::run({"/bin/sh", "-c", command}, box.root.path("/help"), 20);
    EXPECT_EQ(help.exitCode, 0) << command << ": " << help.err;
    EXPECT_NE(help.out.find("snapshot:FILE.png"), std::string::npos) << command;
}

TEST(DemoFolder, HoldsEveryKindAndItsFirstTrackPlaysToTheEnd) {
    testing_support::TempRoot root;
    ASSERT_EQ(::symlink(VORBIS_PATH, root.path("/bin/vorbis").c_str()), 0);
    const std::string music = root.path("/music");
    testing_support::ChildRun make(
        {"/bin/bash", std::string(SOURCE_DIR) + "/scripts/make-demo-music", "--full", BUILD_DIR, music},
        root.path("/make"));
    ASSERT_TRUE(make.waitOrKill(120));
    ASSERT_EQ(make.exitStatus(), 0) << make.err();
    const std::vector<std::string> names = testing_support::listDir(music);
    auto has = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(has("Harbour at Dusk.mvi"));
    EXPECT_TRUE(has("Broken Download.ogg"));     // not Ogg Vorbis
    EXPECT_TRUE(has("field-recording-03.ogg"));  // no comments
    EXPECT_TRUE(has("01 Harbour Lights.ogg"));   // upper-case field names
    root.writeSettings("0", "1", music);

    // The list's first entry, played with green, to its end.
    const testing_support::BoxsimResult r =
        testing_support::runBoxsim(root, {"--keys", "dump,green,wait:exit,exit"});
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    const size_t list = findChild(r.dumps[0], 0, "eListBox");
    const std::string first = r.dumps[0]["windows"][0]["children"][list]["entries"][0].asString();
    const std::vector<testing_support::Json> spawns = r.events("spawn");
    ASSERT_EQ(spawns.size(), 1u) << r.eventNames();
    EXPECT_EQ(spawns[0]["argv"].strings().back(), music + "/" + first);
    const std::vector<testing_support::Json> exits = r.events("exit");
    ASSERT_EQ(exits.size(), 1u) << r.eventNames();
    EXPECT_EQ(exits[0]["status"].asInt(), 0) << r.err;
    EXPECT_EQ(r.events("iframe").size(), 1u) << "the still picture was shown";
}

}  // namespace
}  // namespace screen_tests
