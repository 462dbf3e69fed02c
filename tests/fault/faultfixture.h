#pragma once
// A box for one fault test: its own root with a music folder of real Ogg
// tracks, the settings pointing at it, fault_decoder as /bin/vorbis, and the
// checks every fault ends with: nothing left running, no zombie, boxsim's
// descriptors as at the start, the settings file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boxsim_session.h"
#include "oggfixture.h"
#include "procprobe.h"
#include "temproot.h"

namespace fault {

class FaultTest : public ::testing::Test {
protected:
    FaultTest() {
        installFaultDecoder(root);
        root.writeSettings("0", "0", music);
        settingsBefore = testing_support::readFile(root.settingsFile());
    }

    // Real tracks of 0.1 s, so that the player's headers step reads them whole.
    void addTracks(const std::vector<std::string>& names) {
        testing_support::OggSpec spec;
        spec.seconds = 0.1;
        spec.comments = {"title=Fault", "artist=Tester"};
        for (const std::string& name : names) ASSERT_TRUE(testing_support::makeOgg(music + "/" + name, spec));
    }

    SessionOptions withDecoder(const std::string& mode) const {
        SessionOptions o;
        o.env = {"FAULT_MODE=" + mode, "FAULT_LOG=" + logFile};
        return o;
    }

    DecoderLog decoderLog() const { return readDecoderLog(logFile); }

    // The player's first dump, and what boxsim holds then: the baseline.
    void started(BoxsimSession& box) {
        ASSERT_TRUE(box.started());
        const auto first = box.dump();
        ASSERT_TRUE(first) << box.err();
        ASSERT_GE((*first)["windows"].size(), 1u);
        descriptorsAtStart = openDescriptorsButStderrCopies(box.pid());
    }

    // Nothing plays any more: no child of boxsim (so no zombie either), every
    // process the decoders started is gone, the descriptors are back.
    void expectSettled(BoxsimSession& box) {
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
    void expectClosesCleanly(BoxsimSession& box) {
        box.send("exit");
        ASSERT_TRUE(box.waitEnded()) << "boxsim did not end";
        EXPECT_EQ(box.exitStatus(), 0) << "signal " << box.termSignal() << "\n" << box.err();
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
        for (const ProcessInfo& c : childrenOf(pid))
            out += " " + std::to_string(c.pid) + "(" + c.name + "," + c.state + ")";
        return out;
    }

    testing_support::TempRoot root;
    std::string music = root.mkdirs("music");
    std::string logFile = root.path("/decoder.log");
    std::string settingsBefore;
    std::vector<std::string> descriptorsAtStart;
};

}  // namespace fault
