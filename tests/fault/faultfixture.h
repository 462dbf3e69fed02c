#pragma once
// A box for one fault test: its own root with a music folder of real Ogg
// tracks, the settings pointing at it, fault_decoder as /bin/vorbis, and the
// checks every fault ends with: nothing left running, no zombie, boxsim's
// descriptors as at the start, the settings file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boxsimrun.h"
#include "children.h"
#include "childrun.h"
#include "fakedecoder.h"
#include "oggfixture.h"
#include "temproot.h"

namespace fault {

using testing_support::Boxsim;
using testing_support::BoxsimOptions;
using testing_support::childrenOf;
using testing_support::eventually;
using testing_support::Json;
using testing_support::openDescriptorsButStderrCopies;
using DecoderLog = testing_support::FaultDecoderLog;
using DecoderStart = testing_support::FaultDecoderStart;

// True while `pid` exists and is not a zombie.
inline bool isRunning(pid_t pid) {
    return !testing_support::processEnded(pid);
}

class FaultTest : public ::testing::Test {
protected:
    FaultTest() {
        testing_support::installFaultDecoder(root);
        root.writeSettings("0", "0", music);
        settingsBefore = testing_support::readFile(root.settingsFile());
    }

    // Real tracks of 0.1 s, so that the player's headers step reads them whole.
    void addTracks(const std::vector<std::string>& names) {
        testing_support::OggTrack want;
        want.seconds = 0.1;
        want.comments = {"title=Fault", "artist=Tester"};
        for (const std::string& name : names) ASSERT_TRUE(testing_support::makeOgg(music + "/" + name, want));
    }

    BoxsimOptions withDecoder(const std::string& mode) const {
        BoxsimOptions o;
        o.env = testing_support::faultDecoderEnv(mode, logFile);
        return o;
    }

    DecoderLog decoderLog() const { return testing_support::readFaultDecoderLog(logFile); }

    // The children of a dump's window (the last one by default) of class `cls`.
    static std::vector<Json> children(const Json& dump, const std::string& cls, int window = -1) {
        std::vector<Json> out;
        const Json& windows = dump["windows"];
        if (windows.size() == 0) return out;
        const Json& w = windows[window < 0 ? static_cast<int>(windows.size()) - 1 : window];
        for (const Json& c : w["children"].items())
            if (c["class"].asString() == cls) out.push_back(c);
        return out;
    }

    // The player's first dump, and what boxsim holds then: the baseline.
    void started(Boxsim& box) {
        ASSERT_TRUE(box.started());
        const auto first = box.dump();
        ASSERT_TRUE(first) << box.err();
        ASSERT_GE((*first)["windows"].size(), 1u);
        descriptorsAtStart = openDescriptorsButStderrCopies(box.pid());
    }

    // Nothing plays any more: no child of boxsim (so no zombie either), every
    // process the decoders started is gone, the descriptors are back.
    void expectSettled(Boxsim& box) {
        EXPECT_TRUE(eventually([&] { return childrenOf(box.pid()).empty(); })) << describeChildren(box.pid());
        const DecoderLog log = decoderLog();
        for (const DecoderStart& s : log.starts)
            EXPECT_TRUE(eventually([&] { return !isRunning(s.pid); }))
                << "decoder " << s.pid << " still runs";
        for (pid_t g : log.grandchildren)
            EXPECT_TRUE(eventually([&] { return !isRunning(g); })) << "grandchild " << g << " still runs";
        EXPECT_TRUE(box.dump()) << "the GUI does not answer";
        EXPECT_EQ(openDescriptorsButStderrCopies(box.pid()), descriptorsAtStart);
    }

    // Closes the player (nothing may play) and checks that boxsim ended well
    // and left no process behind.
    void expectClosesCleanly(Boxsim& box) {
        box.sendSteps("exit");
        ASSERT_TRUE(box.waitOrKill()) << "boxsim did not end";
        EXPECT_EQ(box.child().exitStatus(), 0) << "signal " << box.child().termSignal() << "\n" << box.err();
        const DecoderLog log = decoderLog();
        for (const DecoderStart& s : log.starts) EXPECT_TRUE(eventually([&] { return !isRunning(s.pid); }));
        for (pid_t g : log.grandchildren)
            EXPECT_TRUE(eventually([&] { return !isRunning(g); }))
                << "grandchild " << g << " outlived boxsim";
    }

    void expectSettingsKept() const {
        EXPECT_EQ(testing_support::readFile(root.settingsFile()), settingsBefore) << "a setting was lost";
    }

    static std::string describeChildren(pid_t pid) {
        std::string out = "children:";
        for (const testing_support::ChildInfo& c : childrenOf(pid))
            out += " " + std::to_string(c.pid) + "(" + c.command + (c.zombie ? ",Z" : "") + ")";
        return out;
    }

    testing_support::TempRoot root;
    std::string music = root.mkdirs("music");
    std::string logFile = root.path("/decoder.log");
    std::string settingsBefore;
    std::vector<std::string> descriptorsAtStart;
};

}  // namespace fault
