// From the green key to the decoder command's start, against a bare
// posix_spawn of the same argument vector, in the same run; and the
// track-information step against the bare Tremor calls on the same file.
//
//   bench_play                                   Google Benchmark, every arm
//   bench_play green|container|spawn|infospawn REPS   one arm only, for whole-process timing
//
// Arms (wall-clock time; a spawn blocks the caller until the child has exec'd):
//   BM_GreenKey    the green key on the shown player window, until play() has
//                  returned: list cursor, fopen, headers and comments (ov_open,
//                  comment dump written and read back into the labels), ov_clear,
//                  the command line, and the host's container spawning the child.
//   BM_Container   the host's container alone, same command line: pipes, pidfd,
//                  output watches and the spawn itself.
//   BM_BareSpawn   posix_spawn of {command, "-j", file}, nothing else.
//   BM_BareInfo    fopen + ov_open + ov_pcm_total + ov_clear on the same file;
//                  /0 back to back, /1 each after a child has run (as in the
//                  other arms, whose step always follows the last child).
//   BM_BareInfoSpawn  BareInfo's calls then BareSpawn: the green key's work done bare.
// The track-information step is private to the player, so its cost is taken
// as a difference: GreenKey - BareSpawn (everything the player and the host
// add to a bare start), and GreenKey - Container (the player's own part, the
// container's extra set-up left out); each is set against BareInfo/1.
//
// Outside the timed region every arm lets its child (a link to a program that
// exits at once) run to its end and reaps it, so all arms start each
// iteration alike. The player's exit handler pauses a second between tracks:
// its connection is dropped first, so the exit is reported to no one.
//
// The root (mkdtemp, QELBAR_ROOT) holds bin/vorbis, the settings and one small
// Ogg file made by the fixture maker: $RODERE_MAKE_OGG, or else
// <build>/tests/tools/make_ogg found beside this program's bench/ folder. The
// comment dump lives in the root's tmp/, so $TMPDIR's file system shows in the
// figures (a disk's truncate costs far more than a tmpfs one).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <limits.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "loop/eventloop.h"
#include "services/trace.h"
#include "testing/test_hooks.h"
#include "toolkit/keys.h"
#include "vorbisplay.h"

extern char** environ;

namespace {

void removeTree(const std::string& path);

// The root made so far, so that an early end leaves nothing behind.
std::string gRootDir;

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_play: %s\n", message.c_str());
    if (!gRootDir.empty()) removeTree(gRootDir);
    std::exit(1);
}

void removeTree(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                    removeTree(path + "/" + e->d_name);
            ::closedir(d);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

void writeFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "we");
    if (!f) die("cannot write " + path);
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

// Runs argv to its end; its exit status, or -1 when it could not start.
int runToEnd(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fixtureMaker() {
    if (const char* env = std::getenv("RODERE_MAKE_OGG"); env && *env) return env;
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) die("cannot find this program's own path; set RODERE_MAKE_OGG");
    std::string dir(self, static_cast<size_t>(n));
    dir.resize(dir.rfind('/'));
    return dir + "/../tests/tools/make_ogg";
}

// A box root of its own for the whole run, removed at the end.
class BenchRoot {
public:
    BenchRoot() {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/rodere-bench-play-XXXXXX";
        if (!::mkdtemp(&templ[0])) die("mkdtemp failed");
        dir_ = gRootDir = templ;
        for (const char* sub : {"/bin", "/var", "/var/qelbar", "/var/qelbar/config", "/tmp", "/music"})
            ::mkdir((dir_ + sub).c_str(), 0755);
        command_ = dir_ + "/bin/vorbis";
        if (::symlink("/bin/true", command_.c_str()) != 0) die("cannot link " + command_);
        track_ = dir_ + "/music/track.ogg";
        writeFile(dir_ + "/var/qelbar/config/rodere_varoer.conf",
                  "mini=0\nbackground=0\npath=" + dir_ + "/music\n");
        // Comments as most encoders write them; one second of silence.
        const std::string maker = fixtureMaker();
        if (runToEnd({maker, track_, "--rate", "44100", "--channels", "2", "--seconds", "1", "--tone", "0",
                      "--comment", "TITLE=Bench Title", "--comment", "ARTIST=Bench Artist", "--comment",
                      "ALBUM=Bench Album"}) != 0)
            die("cannot make the Ogg file with " + maker + " (build tool_make_ogg, or set RODERE_MAKE_OGG)");
        ::setenv("QELBAR_ROOT", dir_.c_str(), 1);
    }
    BenchRoot(const BenchRoot&) = delete;
    BenchRoot& operator=(const BenchRoot&) = delete;
    ~BenchRoot() {
        ::unsetenv("QELBAR_ROOT");
        removeTree(dir_);
    }

    const std::string& command() const { return command_; }
    const std::string& track() const { return track_; }

private:
    std::string dir_;
    std::string command_;
    std::string track_;
};

BenchRoot* gRoot = nullptr;

// The command line the player hands the host: "<command> -j '<file>'".
std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Lets the container's child run to its end, unheard, then deletes the container.
void finish(eConsoleAppContainer*& app) {
    if (app) {
        app->appClosed.clear();
        sim::EventLoop::instance().runUntil([app] { return !app->running(); });
        delete app;
    }
    app = nullptr;
    sim::clearTrace();  // the trace keeps every spawn record otherwise
}

// The player window as the plug-in shows it, its list on the one track.
struct Player {
    char command[1024] = {};
    std::unique_ptr<vorbisplay> window;

    Player() {
        std::snprintf(command, sizeof command, "%s", gRoot->command().c_str());
        window = std::make_unique<vorbisplay>(command, eString("0"));
        window->show();
        if (window->count != 1) die("the music directory does not list the track");
    }
    ~Player() { stop(); }

    // One green key; false when it started nothing.
    bool green() {
        sim::pressKey("green");
        return window->app != nullptr;
    }
    void stop() { finish(window->app); }
};

// Checks once that the green key did the whole step, so no arm times a
// shortcut: the labels show the track and a child was started.
void checkGreenKey(Player& p) {
    if (!p.green()) die("the green key started no decoder");
    if (p.window->lbRate->getText() != "Samplerate: 44100 Hz" ||
        p.window->lbTitle->getText() != "Title: Bench Title")
        die("the green key did not show the track's information");
    p.stop();
}

eConsoleAppContainer* startContainer() {
    const std::string line = gRoot->command() + " -j " + quoted(gRoot->track());
    return new eConsoleAppContainer(line);
}

// The child's pid, or -1.
pid_t bareSpawn() {
    char* argv[] = {const_cast<char*>(gRoot->command().c_str()), const_cast<char*>("-j"),
                    const_cast<char*>(gRoot->track().c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

void reap(pid_t pid) {
    int status;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// fopen + ov_open + ov_pcm_total + ov_clear; the track's length in samples.
ogg_int64_t bareInfo() {
    std::FILE* f = std::fopen(gRoot->track().c_str(), "re");
    if (!f) return -1;
    OggVorbis_File vf;
    if (ov_open(f, &vf, nullptr, 0) < 0) {
        std::fclose(f);
        return -1;
    }
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    ov_clear(&vf);  // closes f
    return total;
}

void BM_GreenKey(benchmark::State& state) {
    Player p;
    checkGreenKey(p);
    for (auto _ : state) {
        if (!p.green()) {
            state.SkipWithError("the green key started no decoder");
            break;
        }
        state.PauseTiming();
        p.stop();
        state.ResumeTiming();
    }
}

void BM_Container(benchmark::State& state) {
    for (auto _ : state) {
        eConsoleAppContainer* app = startContainer();
        state.PauseTiming();
        const bool started = app->getPid() > 0;
        finish(app);
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError("the container started no child");
            break;
        }
    }
}

// A bare spawn of the decoder's argv, with the bare header read first when
// `withInfo`; the child is reaped outside the timed region.
void bareSpawnArm(benchmark::State& state, bool withInfo) {
    for (auto _ : state) {
        if (withInfo) benchmark::DoNotOptimize(bareInfo());
        const pid_t pid = bareSpawn();
        state.PauseTiming();
        reap(pid);
        state.ResumeTiming();
        if (pid <= 0) {
            state.SkipWithError("posix_spawn failed");
            break;
        }
    }
}

void BM_BareSpawn(benchmark::State& state) {
    bareSpawnArm(state, false);
}

void BM_BareInfo(benchmark::State& state) {
    if (bareInfo() != 44100) {
        state.SkipWithError("the track does not read back as 44100 samples");
        return;
    }
    const bool afterChild = state.range(0) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bareInfo());
        if (afterChild) {
            state.PauseTiming();
            reap(bareSpawn());
            state.ResumeTiming();
        }
    }
}

void BM_BareInfoSpawn(benchmark::State& state) {
    bareSpawnArm(state, true);
}

// The pause/resume pairs cost far less than a spawn, but they are calls of
// their own: the spawn arms all use them alike.
BENCHMARK(BM_GreenKey)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Container)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSpawn)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareInfo)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareInfoSpawn)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One arm REPS times in a process of its own; the exit status says whether
// every repetition did its work.
int runArm(const std::string& arm, int reps) {
    if (arm == "green") {
        Player p;
        checkGreenKey(p);
        for (int i = 0; i < reps; ++i) {
            if (!p.green()) return 1;
            p.stop();
        }
        return 0;
    }
    if (arm == "container") {
        for (int i = 0; i < reps; ++i) {
            eConsoleAppContainer* app = startContainer();
            const bool started = app->getPid() > 0;
            finish(app);
            if (!started) return 1;
        }
        return 0;
    }
    if (arm == "spawn") {
        for (int i = 0; i < reps; ++i) {
            const pid_t pid = bareSpawn();
            if (pid <= 0) return 1;
            reap(pid);
        }
        return 0;
    }
    if (arm == "infospawn") {
        for (int i = 0; i < reps; ++i) {
            if (bareInfo() != 44100) return 1;
            const pid_t pid = bareSpawn();
            if (pid <= 0) return 1;
            reap(pid);
        }
        return 0;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    BenchRoot root;
    gRoot = &root;
    if (argc == 3 && argv[1][0] != '-') {
        const int rc = runArm(argv[1], std::atoi(argv[2]));
        if (rc == 2) std::fprintf(stderr, "usage: bench_play [green|container|spawn|infospawn REPS]\n");
        return rc;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
