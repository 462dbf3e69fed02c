// The host status line: the command that plays, by the name it was started
// with, and its end at once; a missing music folder; its messages: the last
// line written on standard error shows; when capturing ends, only the lines
// it never showed are written on.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "childrun.h"
#include "econsole.h"
#include "einfo.h"
#include "hosttest.h"
#include "loop.h"
#include "loop/eventloop.h"
#include "plugin.h"
#include "posix/pipepair.h"
#include "posix/stderrredirect.h"
#include "posix/uniquefd.h"
#include "screen/drawnfrontend.h"
#include "screen/hoststatus.h"
#include "screen_fixture.h"
#include "script/keyscript.h"
#include "temproot.h"

namespace {

using HostStatusTest = testing_support::HostTest;

std::string readNow(int fd) {
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

TEST_F(HostStatusTest, LeavingWritesOnlyWhatTheStatusLineNeverShowed) {
    sim::PipePair real(O_CLOEXEC | O_NONBLOCK);  // stands for the terminal's standard error
    ASSERT_TRUE(real);
    sim::StderrRedirect toReal(real.writeEnd.get());
    ASSERT_TRUE(toReal);
    {
        sim::HostStatus status;
        ASSERT_TRUE(status.captureStderr(false));
        std::fputs("vorbis: first, overwritten before a redraw\n", stderr);
        std::fputs("vorbis: second, shown\n", stderr);
        std::fflush(stderr);
        ASSERT_TRUE(
            testing_support::runLoopUntil([&] { return status.view().message == "vorbis: second, shown"; }));
        status.markShown(true);
        // Shown in brief only: the path is left to the end.
        std::fputs("vorbis: /gone/a.ogg: brief\n", stderr);
        std::fflush(stderr);
        ASSERT_TRUE(
            testing_support::runLoopUntil([&] { return status.view().message == "brief: a.ogg (vorbis)"; }));
        status.markShown(true);
        std::fputs("vorbis: third, written as boxsim ends", stderr);  // no line end yet
        status.stopCapture();
    }
    toReal.restore();
    EXPECT_EQ(readNow(real.readEnd.get()),
              "vorbis: first, overwritten before a redraw\nvorbis: /gone/a.ogg: brief\n"
              "vorbis: third, written as boxsim ends\n");
}

// A command's complaint about a file shows its reason first and the file by
// its name; where the file's name holds ": " itself, the file that is there
// tells where its path ends.
TEST(BriefMessage, PutsTheReasonFirstAndNamesTheFileByItsName) {
    testing_support::TempRoot root;
    const std::string live = root.write("/music/Live: Side A.ogg", "not Ogg");
    const std::string deep = "/tmp/rodere-abc/checkouts/player/build/root/music/Broken Download.ogg";
    const struct {
        std::string line, brief;
    } cases[] = {
        {"vorbis: " + deep + ": not an Ogg Vorbis stream",
         "not an Ogg Vorbis stream: Broken Download.ogg (vorbis)"},
        {"vorbis: " + live + ": not an Ogg Vorbis stream",
         "not an Ogg Vorbis stream: Live: Side A.ogg (vorbis)"},
        {"vorbis: /gone/a.ogg: No such file or directory", "No such file or directory: a.ogg (vorbis)"},
        // Not about a file: as it is.
        {"vorbis: no sound device opened; playing silently in real time",
         "vorbis: no sound device opened; playing silently in real time"},
        {"vorbis: only one file at a time", "vorbis: only one file at a time"},
        {"ERROR: The settings could not be saved: Permission denied",
         "ERROR: The settings could not be saved: Permission denied"},
        {"a line: with /slashes but: no command", "a line: with /slashes but: no command"},
        {"vorbis: /a/b.ogg: ", "vorbis: /a/b.ogg: "},
    };
    for (const auto& c : cases) EXPECT_EQ(sim::briefMessage(c.line), c.brief) << c.line;
}

// A decoder command that is a script runs as its interpreter, and under
// "env" as the interpreter env started; the status line names the command.
TEST(RunningCommand, IsNamedByTheCommandStartedNotItsInterpreter) {
    for (const char* shebang : {"#!/bin/sh", "#!/usr/bin/env sh", "#!/bin/sh -e"}) {
        testing_support::TempRoot root;
        const std::string command =
            root.write("/bin/vorbis", std::string(shebang) + "\nsleep 10\nexit 0\n", 0755);
        testing_support::ChildRun decoder({command, root.path("/music/Track one.ogg")},
                                          root.path("/decoder"));
        ASSERT_TRUE(decoder.started()) << shebang;
        std::string seen;
        const double deadline = testing_support::monotonicSeconds() + 5;
        while (seen != "vorbis" && testing_support::pauseUntil(deadline))
            for (const sim::RunningCommand& c : sim::runningChildren())
                if (c.file == "Track one.ogg") seen = c.program;
        EXPECT_EQ(seen, "vorbis") << shebang;
    }
}

// What a front end drew: the status line each time it drew the screen.
class RecordingFrontEnd : public sim::DrawnFrontEnd {
public:
    bool start(sim::KeyScript&, std::string*) override { return status_.captureStderr(false); }
    void stop() override { status_.stopCapture(); }
    void redraw() { update(); }
    std::vector<sim::StatusView> drawn;

private:
    bool drawable() const override { return true; }
    void draw() override {
        drawn.push_back(status_.view());
        status_.markShown(true);
    }
};

// A child's end is drawn before its exit handler runs, since the player's
// handler holds the loop still for a second after each track; the line it
// wrote last comes with it.
TEST_F(HostStatusTest, AChildsEndIsDrawnBeforeItsHandlerRuns) {
    const struct {
        const char* name;
        const char* command;
        bool stopped;  // runs until killed
        const char* message;
    } cases[] = {
        {"stopped", "sleep 30", true, ""},
        {"failed", "sh -c 'echo \"vorbis: /gone/a.ogg: not an Ogg Vorbis stream\" >&2; exit 1'", false,
         "not an Ogg Vorbis stream: a.ogg (vorbis)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFrontEnd screen;
        sim::KeyScript script;
        ASSERT_TRUE(screen.start(script, nullptr));
        std::optional<sim::StatusView> atHandler;
        eConsoleAppContainer child{eString(c.command)};
        child.appClosed.connect([&](int) { atHandler = screen.drawn.back(); });
        if (c.stopped) {
            ASSERT_TRUE(testing_support::runLoopUntil([&] {
                screen.redraw();
                return screen.drawn.back().playing.rfind("\u25B6 sleep", 0) == 0;
            }));
            child.kill();
        } else {
            // Ended before the loop runs: its line is still in the pipes then.
            ASSERT_TRUE(screen_tests::goneWithin(child.getPid(), 5));
        }
        ASSERT_TRUE(testing_support::runLoopUntil([&] { return atHandler.has_value(); }));
        EXPECT_EQ(atHandler->playing, "nothing playing");
        EXPECT_EQ(atHandler->message, c.message);
        screen.stop();
    }
}

// The music folder the player reads, from its settings file: named while
// nothing plays where it is not a folder; a lookup elsewhere changes nothing.
TEST_F(HostStatusTest, AMissingMusicFolderIsNamedWhileNothingPlays) {
    testing_support::TempRoot root;
    const std::string music = root.mkdirs("music");
    const std::string file = root.write("/music/a.ogg", "x");
    const std::string dump = root.write("/tmp/.vorbistemp", "path=" + root.path("/elsewhere") + "\n");
    const struct {
        std::string path, playing;
    } cases[] = {
        {music, "nothing playing"},
        {root.path("/gone"), "no music folder (Setup changes it): " + root.path("/gone")},
        {file, "no music folder (Setup changes it): " + file},
        {"", "no music folder is set (Setup sets it)"},
        {music + "/", "nothing playing"},
    };
    sim::HostStatus status;
    EXPECT_EQ(status.view().playing, "nothing playing") << "before the player read its settings";
    for (const auto& c : cases) {
        root.writeSettings("0", "0", c.path);
        EXPECT_EQ(getInfo(root.settingsFile().c_str(), "path"), c.path);
        EXPECT_EQ(getInfo(dump.c_str(), "path"), root.path("/elsewhere"));
        EXPECT_EQ(status.view().playing, c.playing) << c.path;
    }
    // The copy that a cut-short save kept, read where the file cannot be put back.
    const std::string kept =
        root.write("/var/qelbar/config/rodere_varoer.conf.kept", "path=" + root.path("/kept") + "\n");
    EXPECT_EQ(getInfo(kept.c_str(), "path"), root.path("/kept"));
    EXPECT_EQ(status.view().playing, "no music folder (Setup changes it): " + root.path("/kept"));
}

// Opens of files in `dir` since the last call (an inotify watch's events).
class OpenCounter {
public:
    explicit OpenCounter(const std::string& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(::inotify_add_watch(fd_.get(), dir.c_str(), IN_OPEN), 0);
    }
    int opens() {
        int n = 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t got; (got = ::read(fd_.get(), buf, sizeof buf)) > 0;)
            for (ssize_t at = 0; at < got;
                 at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(buf + at)->len)
                ++n;
        return n;
    }

private:
    sim::UniqueFd fd_;
};

// A frame of the status line reads no file of the disk: a music folder or a
// track on a hung mount would freeze the screen. The decoder's files are read
// once, as it starts; the music folder is looked at when the player reads
// its path and when a child starts or ends, not per frame.
TEST_F(HostStatusTest, AFrameTouchesNoDiskOnlyAChildsStartOrEndDoes) {
    testing_support::TempRoot root;
    const std::string music = root.mkdirs("music");
    const std::string decoder = root.write("/bin/vorbis", "#!/bin/sh\nsleep 30\n", 0755);
    const std::string track = root.write("/a.ogg", "not Ogg");
    root.writeSettings("0", "0", music);
    sim::HostStatus status;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            status.poll();
            status.view();
        }
    };
    EXPECT_EQ(getInfo(root.settingsFile().c_str(), "path"), music);
    frames(1);  // the first frame: the status line's start
    ASSERT_EQ(::rmdir(music.c_str()), 0);
    frames(5);
    EXPECT_EQ(status.view().playing, "nothing playing") << "the folder was looked at in a frame";

    OpenCounter opened(root.path("/bin"));
    eConsoleAppContainer child{eString("'" + decoder + "' " + track)};
    // Once the shell runs the script's sleep, it has read the script.
    const std::string shellsChildren =
        "/proc/" + std::to_string(child.getPid()) + "/task/" + std::to_string(child.getPid()) + "/children";
    ASSERT_TRUE(testing_support::runLoopUntil([&] {
        frames(1);
        std::ifstream children(shellsChildren);
        return status.view().playing.rfind("\u25B6 vorbis a.ogg", 0) == 0 && children.peek() != EOF;
    }));
    opened.opens();  // the exec's, the shell's and the start's look
    frames(50);
    EXPECT_EQ(opened.opens(), 0) << "a frame opened the decoder's files";

    // The shell ends, and its sleep with it.
    child.kill();
    const std::string note = "no music folder (Setup changes it): " + music;
    EXPECT_TRUE(testing_support::runLoopUntil([&] {
        frames(1);
        return status.view().playing == note;
    })) << "the child's end did not look at the folder: "
        << status.view().playing;
}

// The player on a folder that is not there: the status line says so until
// Setup names one that is.
TEST_F(HostStatusTest, TheMissingFoldersNoteGoesOnceSetupNamesOne) {
    const screen_tests::BoxRoot box({});
    const testing_support::TempRoot& root = box.root;
    root.writeSettings("0", "0", root.path("/mus"));
    sim::HostStatus status;
    std::vector<std::string> seen;
    sim::KeyScript script;
    const auto look = [&] { script.add([&] { seen.push_back(status.view().playing); }); };
    look();
    // Setup, editing its path field: "ic" makes it the music folder; green saves.
    script.addSteps("right,right,right,ok,ok,text:ic,ok,green");
    look();
    script.addSteps("exit");
    script.finishInput();
    script.install();
    EXPECT_EQ(plugin_exec(nullptr), 0);
    sim::EventLoop::instance().setIdleHandler(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"no music folder (Setup changes it): " + root.path("/mus"),
                                              "nothing playing"}));
}

}  // namespace
