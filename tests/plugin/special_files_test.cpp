// Files that are not regular files, where the user or the box puts them: in
// the music directory, at the settings file's place, at the decoder command's
// place. None of them may stall the player, and none is played or read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "oggfixture.h"
#include "playerfixture.h"
#include "posix/uniquefd.h"
#include "scenario.h"
#include "testing/test_hooks.h"
#include "toolkit/registry.h"

namespace {

using testing_support::FakeDecoder;
using testing_support::runLoopFor;
using testing_support::runLoopUntil;

// A UNIX socket file at `path`; false when it could not be made.
bool makeSocket(const std::string& path) {
    const sim::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    if (!fd || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return ::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

class SpecialFiles : public testing_support::PlayerTest {
protected:
    // A special file named like music, made by `kind`, at music/NAME.
    std::string addSpecial(const std::string& kind, const std::string& name) {
        const std::string at = musicDir() + "/" + name;
        if (kind == "fifo") {
            EXPECT_EQ(::mkfifo(at.c_str(), 0644), 0);
        }
        if (kind == "device") {
            EXPECT_EQ(::symlink("/dev/zero", at.c_str()), 0);
        }
        if (kind == "socket") {
            // Socket paths are short: bind in the directory itself.
            char* const previous = ::getcwd(nullptr, 0);
            EXPECT_EQ(::chdir(musicDir().c_str()), 0);
            EXPECT_TRUE(makeSocket(name));
            if (previous && ::chdir(previous) != 0) ADD_FAILURE() << "cannot go back to " << previous;
            std::free(previous);
        }
        if (kind == "directory") root.mkdirs("music/" + name);
        return at;
    }
    FakeDecoder decoder{root};
};

TEST_F(SpecialFiles, PlayTreatsThemAsFilesThatDoNotOpen) {
    decoder.hold(true);
    for (const char* kind : {"fifo", "device", "socket"}) {
        SCOPED_TRACE(kind);
        const std::string special = addSpecial(kind, std::string(kind) + ".ogg");
        writeSettings("0", "0", musicDir());
        auto w = makePlayer();
        ASSERT_EQ(w->list->getCount(), 1) << "listed as the scan lists it";
        const eString title = w->lbTitle->getText();
        testing::internal::CaptureStderr();
        w->play();
        runLoopFor(30);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "not reported as a bad Ogg file";
        EXPECT_EQ(w->app, nullptr);
        EXPECT_EQ(w->lbTitle->getText(), title);
        ::unlink(special.c_str());
    }
    EXPECT_TRUE(sim::traceEvents("spawn").empty());
}

TEST_F(SpecialFiles, PlaylistQueuesOnlyRegularFiles) {
    decoder.hold(true);
    addFile("a.ogg");
    ASSERT_EQ(::symlink("a.ogg", (musicDir() + "/link.ogg").c_str()), 0);
    for (const char* kind : {"fifo", "device", "socket", "directory"})
        addSpecial(kind, std::string(kind) + ".ogg");
    ASSERT_EQ(::symlink("missing", (musicDir() + "/dangling.ogg").c_str()), 0);
    writeSettings("0", "0", musicDir());
    auto w = makePlayer();
    w->playall();
    ASSERT_TRUE(runLoopUntil([&] { return decoder.runs().size() == 1; }));
    std::vector<std::string> queued = decoder.files();
    queued.insert(queued.end(), w->playlist.begin(), w->playlist.end());
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, (std::vector<std::string>{musicDir() + "/a.ogg", musicDir() + "/link.ogg"}));
}

TEST_F(SpecialFiles, FifoAtTheSettingsPlaceReadsAsAnEmptyFile) {
    ASSERT_EQ(::mkfifo(root.settingsFile().c_str(), 0644), 0);
    eString path = "unset", mini = "unset";
    settings::readPathAndMini(path, mini);  // would wait for a writer forever
    EXPECT_EQ(path, "");
    EXPECT_EQ(mini, "");
    EXPECT_EQ(settings::readBackground(), "");
}

TEST_F(SpecialFiles, FifoAtTheDecoderPlaceOpensAtOnceAndCountsAsFound) {
    ::unlink(root.path("/bin/vorbis").c_str());
    ASSERT_EQ(::mkfifo(root.path("/bin/vorbis").c_str(), 0755), 0);
    root.write("/var/qelbar/plugins/vorbis", "#!/bin/sh\n", 0755);
    writeSettings("0", "0", musicDir());
    std::string command;
    testing_support::Scenario s;  // the test open would wait for a writer forever
    s.then([&] {
        for (eWidget* w : sim::topLevelWindows())
            if (auto* p = dynamic_cast<vorbisplay*>(w)) command = p->command;
    });
    s.keys("exit");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(command, root.path("/bin/vorbis")) << "it opens, so it is the decoder, as before";
    EXPECT_TRUE(sim::traceEvents("messagebox").empty());
}

TEST_F(SpecialFiles, NotOggReportGivesTheLibrarysReason) {
    decoder.lifetimeMs(0);
    const std::string bad = addFile("bad.ogg", "this is no Ogg stream at all");
    writeSettings("0", "0", musicDir());
    auto w = makePlayer();
    errno = 0;  // the stale error number the old report printed as "Success"
    testing::internal::CaptureStderr();
    w->play();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "not ogg-file " + bad + ": not a Vorbis stream\n");
    ASSERT_TRUE(runLoopUntil([&] { return decoder.runs().size() == 1; })) << "played all the same";
}

}  // namespace
