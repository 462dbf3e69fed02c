// However boxsim ends, the process groups of the children it started end
// first; and a child that floods its error output into a standard error that
// is full, or whose reader has gone, neither blocks nor kills boxsim. Counted
// from /proc: nothing of the decoder's group runs once boxsim has been reaped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "oggfixture.h"
#include "process/emulator.h"
#include "process_groups.h"
#include "temproot.h"

extern char** environ;

namespace {

using child_tests::killGroup;
using child_tests::runningMembers;
using testing_support::TempRoot;
using Clock = std::chrono::steady_clock;

// boxsim on the real plug-in, reading steps from a pipe, with CHILD_MODE in its
// environment for the decoder command (tools/child_grandchild at /bin/vorbis).
class Boxsim {
public:
    Boxsim(const TempRoot& root, const std::string& mode, int stderrFd) {
        int in[2], out[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        input_ = in[1];
        output_ = out[0];
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("CHILD_MODE=" + mode);
        env.push_back("CHILD_PIDS_FILE=" + root.path("/tmp/pids"));
        const std::vector<std::string> args =
            sim::withEmulator({BOXSIM_PATH, "--root", root.dir(), PLUGIN_PATH});
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, stderrFd, 2);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
    }
    ~Boxsim() {
        closeInput();
        ::close(output_);
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    void send(const std::string& steps) {
        EXPECT_EQ(::write(input_, steps.data(), steps.size()), (ssize_t)steps.size());
    }
    void closeInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    void signal(int sig) { ::kill(pid_, sig); }

    // Waits (as a guard against a hang, not as a bound) for the next line on standard output.
    bool readLine(std::string& line) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        for (;;) {
            const size_t nl = pending_.find('\n');
            if (nl != std::string::npos) {
                line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return true;
            }
            if (Clock::now() >= deadline) return false;
            pollfd p{output_, POLLIN, 100};
            if (::poll(&p, 1, 100) != 1) continue;
            char buf[4096];
            const ssize_t n = ::read(output_, buf, sizeof buf);
            if (n <= 0) return false;
            pending_.append(buf, static_cast<size_t>(n));
        }
    }

    // Its wait() status once it has ended (-1 when it did not, within the guard).
    int wait() {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        int status = 0;
        while (Clock::now() < deadline) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return status;
            }
            ::usleep(5000);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int input_ = -1, output_ = -1;
    std::string pending_;
};

// A root whose /bin/vorbis is the misbehaving test child, and one track to play.
void prepare(TempRoot& root) {
    ASSERT_EQ(
        ::symlink((std::string(TOOLS_DIR) + "/child_grandchild").c_str(), root.path("/bin/vorbis").c_str()),
        0);
    const std::string music = root.mkdirs("music");
    testing_support::OggSpec ogg;
    ogg.seconds = 0.2;
    ASSERT_TRUE(testing_support::makeOgg(music + "/a.ogg", ogg));
    root.writeSettings("0", "0", music);
}

// The decoder's pid (its group's id) once it has started its grandchild.
pid_t decoderGroup(const TempRoot& root) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        bool ok = false;
        const std::string text = testing_support::readFile(root.path("/tmp/pids"), &ok);
        int pid = 0, grandchild = 0;
        if (ok && std::sscanf(text.c_str(), "pid=%d grandchild=%d", &pid, &grandchild) == 2) return pid;
        ::usleep(10000);
    }
    return -1;
}

// exit stops the track; once boxsim has reaped the decoder, the next exit
// finds nothing playing and closes the player (wait:exit could miss an exit
// handled before the step began).
void stopThenClose(Boxsim& boxsim, pid_t decoder) {
    boxsim.send("exit\n");
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (::kill(decoder, 0) == 0 && Clock::now() < deadline) ::usleep(5000);
    boxsim.send("exit\n");
}

struct EndCase {
    const char* what;
    int signal;      // sent to boxsim, or 0
    bool stopFirst;  // the player is stopped and closed (stopThenClose)
    bool closeInput;
    int exitStatus;  // when it exits rather than dies of `signal`
};

TEST(BoxsimEnd, EveryWayOutEndsTheChildrensGroupsFirst) {
    const EndCase cases[] = {
        {"SIGTERM", SIGTERM, false, false, 0},
        {"SIGINT", SIGINT, false, false, 0},
        {"SIGHUP (the terminal closed)", SIGHUP, false, false, 0},
        {"end of input", 0, false, true, 3},
        {"the plug-in returned", 0, true, false, 0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        prepare(root);
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        Boxsim boxsim(root, "stay", devNull);
        ::close(devNull);
        boxsim.send("green\n");
        const pid_t group = decoderGroup(root);
        ASSERT_GT(group, 0) << "the decoder never started";
        EXPECT_FALSE(runningMembers(group).empty());

        if (c.signal) boxsim.signal(c.signal);
        if (c.stopFirst) stopThenClose(boxsim, group);
        if (c.closeInput) boxsim.closeInput();
        const int status = boxsim.wait();
        // Right after boxsim is gone, not a moment later.
        EXPECT_EQ(runningMembers(group), std::vector<pid_t>{}) << "group " << group << " outlived boxsim";
        if (c.signal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus) << status;
        }
        killGroup(group);
    }
}

TEST(BoxsimEnd, AnUnknownStepOnStandardInputIsReportedAndSkipped) {
    TempRoot root;
    prepare(root);
    int err[2];
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    Boxsim boxsim(root, "stay", err[1]);
    ::close(err[1]);
    boxsim.send("jump\ndump\nexit\n");
    std::string line;
    EXPECT_TRUE(boxsim.readLine(line)) << "boxsim ended at the unknown step";
    const int status = boxsim.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    char buf[512] = {};
    EXPECT_GT(::read(err[0], buf, sizeof buf - 1), 0);
    ::close(err[0]);
    EXPECT_EQ(std::string(buf), "boxsim: unknown step \"jump\" ignored (the step help lists them)\n");
}

TEST(BoxsimEnd, AFloodIntoAFullOrAbandonedStderrNeitherBlocksNorKillsIt) {
    TempRoot root;
    prepare(root);
    int err[2];
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    Boxsim boxsim(root, "flood", err[1]);
    ::close(err[1]);
    boxsim.send("green\nsleep:300\ndump\n");
    std::string line;
    const pid_t decoder = decoderGroup(root);
    ASSERT_GT(decoder, 0) << "the decoder never started";
    ASSERT_TRUE(boxsim.readLine(line)) << "no dump while the decoder floods a full stderr";
    EXPECT_EQ(line.compare(0, 11, "{\"windows\":"), 0) << line;

    ::close(err[0]);  // the reader goes: writes fail with EPIPE from now on
    boxsim.send("sleep:300\ndump\n");
    ASSERT_TRUE(boxsim.readLine(line)) << "boxsim died or hung once its stderr reader went";
    stopThenClose(boxsim, decoder);
    const int status = boxsim.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
