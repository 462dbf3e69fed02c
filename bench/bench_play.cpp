// Starting a track: the green key until the decoder command has exec'd, the
// track-information step inside it, and the gap between queued tracks; each
// against the bare calls that the user-visible result needs, in the same run.
//
//   bench_play time PAIRS        green key and track step, wall and CPU
//   bench_play syscalls          marked green keys (the second where the old
//                                comment dump is longer) and one marked bare call,
//                                to be run under strace -y -o FILE
//   bench_play parse FILE        the rows of such a trace: bytes read from the
//                                track, system calls split by whom they serve
//   bench_play calls ARM REPS    ARM green | bare-green | step | bare-step, REPS
//                                times, for an instruction count of the arm's
//                                function (measuredGreen, measuredBareGreen,
//                                vorbisplay::showTrackInfo, bareHeaders); prints
//                                "calls C", C the calls of that function in all
//                                (the warm-up's one included)
//   bench_play gap TRACKS        playall over TRACKS queued tracks: the gaps
//   bench_play track OUT         writes the track the others make to OUT
//   bench_play clock ARM TRACK DECODER REPS  ARM green | container with a copy of TRACK
//                                and a link to DECODER as the decoder command: one
//                                untimed, then REPS green keys (measuredGreen) or
//                                containers alone of the same command line
//                                (measuredContainer), each timed by the guest's
//                                clock (guestclock.h); prints "clock N1 N2 ..."
//
// The bare green key: fopen, ov_open, ov_info, ov_comment, ov_pcm_total,
// ov_clear, and posix_spawn of {command, "-j", file}. The track step's time is
// the green key's less the host's container alone (same command line), set
// against the bare header read. The decoder command is a link to a program
// that exits at once; its end is awaited outside the timed region, and the
// player's exit handler is disconnected first (its pause would be timed).
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commandline.h"
#include "fakedecoder.h"
#include "guestclock.h"
#include "loop.h"
#include "loop/eventloop.h"
#include "oggfixture.h"
#include "paired.h"
#include "posix/childgroup.h"
#include "services/trace.h"
#include "simreset.h"
#include "temproot.h"
#include "testing/test_hooks.h"
#include "toolkit/keys.h"
#include "vorbisplay.h"

extern char** environ;

namespace {

using testing_support::TempRoot;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_play: %s\n", what.c_str());
    std::exit(1);
}

void copy(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    if (!(out << in.rdbuf())) fail("cannot copy " + from + " to " + to);
}

// A root with the decoder command, the settings, and one track with the
// comments most encoders write.
struct Box {
    TempRoot root;
    std::string command = root.path("/bin/vorbis");
    std::string track = root.path("music/track.ogg");

    // `from`: a track to copy, in place of the one made here.
    explicit Box(bool linkTrue = true, const std::string& from = "") {
        root.mkdirs("music");
        if (linkTrue && ::symlink("/bin/true", command.c_str()) != 0) fail("cannot link " + command);
        root.writeSettings("0", "0", root.path("music"));
        if (!from.empty()) {
            copy(from, track);
            return;
        }
        testing_support::OggTrack want;
        want.seconds = 30;
        want.toneHz = 440;
        want.comments = {"TITLE=Bench Title", "ARTIST=Bench Artist", "ALBUM=Bench Album", "DATE=2026",
                         "TRACKNUMBER=1"};
        if (!testing_support::makeOgg(track, want)) fail("cannot make " + track);
    }
};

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

struct Player {
    char command[1024] = {};
    std::unique_ptr<vorbisplay> window;

    explicit Player(const Box& box) {
        testing_support::resetHost();
        std::snprintf(command, sizeof command, "%s", box.command.c_str());
        window = std::make_unique<vorbisplay>(command, eString("0"));
        window->show();
        if (window->count != 1) fail("the music directory does not list the track");
    }
    ~Player() { stop(); }
    void stop() { finish(window->app); }
};

__attribute__((noinline)) bool measuredGreen(Player& p) {
    sim::pressKey("green");
    return p.window->app != nullptr;
}

// Checks once that the green key does the whole step, so that no arm times a shortcut.
void checkGreenKey(Player& p) {
    if (!measuredGreen(p)) fail("the green key started no decoder");
    if (p.window->lbRate->getText() != "Samplerate: 44100 Hz" ||
        p.window->lbTitle->getText() != "Title: Bench Title")
        fail("the green key did not show the track's information");
    p.stop();
}

__attribute__((noinline)) ogg_int64_t bareHeaders(std::FILE* f, OggVorbis_File& vf) {
    if (ov_open(f, &vf, nullptr, 0) < 0) {
        std::fclose(f);
        return -1;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    const vorbis_comment* comments = ov_comment(&vf, -1);
    if (!info || !comments) return -1;
    return ov_pcm_total(&vf, -1);
}

// The track's length in samples, or -1.
ogg_int64_t bareInfo(const Box& box) {
    std::FILE* f = std::fopen(box.track.c_str(), "re");
    if (!f) return -1;
    OggVorbis_File vf;
    const ogg_int64_t total = bareHeaders(f, vf);
    ov_clear(&vf);  // closes f; harmless after a failed open
    return total;
}

pid_t bareSpawn(const Box& box) {
    char* argv[] = {const_cast<char*>(box.command.c_str()), const_cast<char*>("-j"),
                    const_cast<char*>(box.track.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

void reap(pid_t pid) {
    sim::ChildGroup(pid).wait();
}

__attribute__((noinline)) pid_t measuredBareGreen(const Box& box) {
    if (bareInfo(box) < 0) return -1;
    return bareSpawn(box);
}

struct Clock {
    double wall = bench::seconds(CLOCK_MONOTONIC);
    double cpu = bench::seconds(CLOCK_PROCESS_CPUTIME_ID);
    void addSince(const Clock& start, bench::Sample& to) const {
        to.wall += wall - start.wall;
        to.cpu += cpu - start.cpu;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bench::Sample perRep(bench::Sample s, int reps) {
    s.wall /= reps;
    s.cpu /= reps;
    return s;
}

void timeRows(int pairs) {
    const int reps = 20;
    Box box;
    Player p(box);
    checkGreenKey(p);
    if (bareInfo(box) <= 0) fail("the bare calls do not read the track");
    const eString line = cmdline::decoderCommand(box.command.c_str(), box.track);  // the plug-in's own

    std::vector<bench::Sample> green, bare, bareInfoOnly;
    std::vector<double> step;  // per pair: the median green key less the median container
    for (int i = 0; i < pairs; ++i) {
        bench::Sample g, b, bi;
        std::vector<double> greenWalls, containerWalls;
        for (int r = 0; r < reps; ++r) {
            Clock t0;
            if (!measuredGreen(p)) fail("the green key started no decoder");
            Clock t1;
            t1.addSince(t0, g);
            greenWalls.push_back(t1.wall - t0.wall);
            p.stop();

            Clock t2;
            eConsoleAppContainer* app = new eConsoleAppContainer(line);
            containerWalls.push_back(Clock().wall - t2.wall);
            finish(app);

            Clock t3;
            if (bareInfo(box) <= 0) fail("the bare calls do not read the track");
            Clock t4;
            const pid_t pid = bareSpawn(box);
            Clock t5;
            t4.addSince(t3, bi);
            t5.addSince(t3, b);
            if (pid <= 0) fail("posix_spawn failed");
            reap(pid);
        }
        green.push_back(perRep(g, reps));
        step.push_back((median(greenWalls) - median(containerWalls)) * 1e6);
        bare.push_back(perRep(b, reps));
        bareInfoOnly.push_back(perRep(bi, reps));
    }
    bench::row("green key to the decoder's exec (wall)", "us", bench::scaled(bench::wall(green), 1e6),
               bench::scaled(bench::wall(bare), 1e6));
    bench::row("green key, CPU of the GUI process", "us", bench::scaled(bench::cpu(green), 1e6),
               bench::scaled(bench::cpu(bare), 1e6));
    bench::row("track information (wall, green key less the container)", "us", step,
               bench::scaled(bench::wall(bareInfoOnly), 1e6));
}

int syscalls() {
    Box box;
    Player p(box);
    checkGreenKey(p);  // warm: the first track allocates what later ones reuse
    bareInfo(box);
    bench::mark("green-begin");
    const bool started = measuredGreen(p);
    bench::mark("green-end");
    p.stop();
    // As after a track with longer comments: the dump must be cut this time.
    std::ofstream(box.root.commentDump()) << std::string(4096, 'x') << '\n';
    bench::mark("shorter-begin");
    const bool restarted = measuredGreen(p);
    bench::mark("shorter-end");
    p.stop();
    bench::mark("bare-begin");
    const ogg_int64_t total = bareInfo(box);
    bench::mark("bare-info");
    const pid_t pid = bareSpawn(box);
    bench::mark("bare-end");
    reap(pid);
    return started && restarted && total > 0 && pid > 0 ? 0 : 1;
}

// What one marked stretch of an strace -y trace did.
struct Calls {
    int track = 0;  // on the track's file
    long trackBytes = 0;
    int dumpWrite = 0;  // on the comment dump, opened for writing
    int lookups = 0;    // on the comment dump, opened for reading
    int other = 0;
};

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

enum class Kind { track, dumpWrite, lookup, other };

Kind kindOfPath(const std::string& path, const std::string& flags) {
    if (endsWith(path, "/music/track.ogg")) return Kind::track;
    if (endsWith(path, "/tmp/.vorbistemp"))
        return flags.find("O_WRONLY") != std::string::npos || flags.find("O_RDWR") != std::string::npos
                   ? Kind::dumpWrite
                   : Kind::lookup;
    return Kind::other;
}

void count(Calls& c, Kind k, long bytes) {
    switch (k) {
        case Kind::track:
            ++c.track;
            c.trackBytes += bytes;
            break;
        case Kind::dumpWrite:
            ++c.dumpWrite;
            break;
        case Kind::lookup:
            ++c.lookups;
            break;
        case Kind::other:
            ++c.other;
            break;
    }
}

int parse(const std::string& file) {
    std::ifstream in(file);
    if (!in) fail("cannot read " + file);
    std::map<std::string, Calls> stretches;  // by the mark that opened them
    std::map<int, Kind> fds;
    int dumpFd = -1;  // calls without a file made while the dump is open for writing are its checks
    std::string current, line;
    while (std::getline(in, line)) {
        const size_t markAt = line.find("\"/bench-mark/");
        if (markAt != std::string::npos) {
            const size_t start = markAt + 13;
            current = line.substr(start, line.find('"', start) - start);
            continue;
        }
        if (current.empty() || endsWith(current, "-end")) continue;
        const size_t open = line.find('(');
        const size_t eq = line.rfind(" = ");
        if (open == std::string::npos || eq == std::string::npos) continue;
        const std::string name = line.substr(0, open);
        const long result = std::strtol(line.c_str() + eq + 3, nullptr, 10);
        Kind kind = Kind::other;
        if (name == "openat" || name == "open") {
            const size_t q1 = line.find('"', open);
            const size_t q2 = line.find('"', q1 + 1);
            kind = kindOfPath(line.substr(q1 + 1, q2 - q1 - 1), line.substr(q2, eq - q2));
            if (result >= 0) fds[static_cast<int>(result)] = kind;
            if (result >= 0 && kind == Kind::dumpWrite) dumpFd = static_cast<int>(result);
        } else if (std::isdigit(static_cast<unsigned char>(line[open + 1]))) {
            const int fd = std::atoi(line.c_str() + open + 1);
            auto it = fds.find(fd);
            if (it != fds.end()) kind = it->second;
            if (name == "close") fds.erase(fd);
            if (name == "close" && fd == dumpFd) dumpFd = -1;
        } else if (dumpFd >= 0) {
            kind = Kind::dumpWrite;
        }
        const bool isRead = name == "read" || name == "pread64";
        count(stretches[current], kind, isRead && kind == Kind::track && result > 0 ? result : 0);
    }
    const Calls g = stretches["green-begin"];
    const Calls b = stretches["bare-begin"];
    const Calls s = stretches["bare-info"];
    bench::row("track information: bytes read from the track", "B", {double(g.trackBytes)},
               {double(b.trackBytes)});
    bench::row("track information: system calls", "", {double(g.track + g.dumpWrite + g.lookups)},
               {double(b.track + b.dumpWrite + b.lookups + b.other)});
    bench::row("  on the track's file", "", {double(g.track)}, {double(b.track)});
    bench::row("  the plug-in's own on the dump file", "", {double(g.dumpWrite)});
    bench::row("    the same after a track with longer comments", "",
               {double(stretches["shorter-begin"].dumpWrite)});
    bench::row("  the host's lookups of the dump file", "", {double(g.lookups)});
    bench::row("green key: system calls in all", "", {double(g.track + g.dumpWrite + g.lookups + g.other)},
               {double(b.track + b.other + s.track + s.other)});
    return 0;
}

int calls(const std::string& arm, int reps) {
    Box box;
    if (arm == "green" || arm == "step") {
        Player p(box);
        checkGreenKey(p);  // one green key, one track step
        for (int i = 0; i < reps; ++i) {
            if (!measuredGreen(p)) return 1;
            p.stop();
        }
        std::printf("calls %d\n", reps + 1);
        return 0;
    }
    if (arm == "bare-green" || arm == "bare-step") {
        bareInfo(box);  // one bare header read
        for (int i = 0; i < reps; ++i) {
            const pid_t pid = measuredBareGreen(box);
            if (pid <= 0) return 1;
            reap(pid);
        }
        std::printf("calls %d\n", arm == "bare-step" ? reps + 1 : reps);
        return 0;
    }
    return bench::kUsage;
}

__attribute__((noinline)) eConsoleAppContainer* measuredContainer(const eString& line) {
    return new eConsoleAppContainer(line);
}

int clockRuns(const std::string& arm, const std::string& track, const char* decoder, int reps) {
    if (arm != "green" && arm != "container") return bench::kUsage;
    Box box(false, track);
    if (::symlink(decoder, box.command.c_str()) != 0) fail("cannot link " + box.command);
    Player p(box);
    checkGreenKey(p);
    const eString line = cmdline::decoderCommand(box.command.c_str(), box.track);  // the plug-in's own
    std::vector<long long> stretches;
    for (int i = -1; i < reps; ++i) {
        const long long t0 = guest_clock();
        eConsoleAppContainer* app = nullptr;
        const bool started = arm == "green" ? measuredGreen(p) : (app = measuredContainer(line)) != nullptr;
        const long long t1 = guest_clock();
        if (!started) fail("no decoder started");
        p.stop();
        finish(app);
        if (i >= 0) stretches.push_back(t1 - t0);
    }
    guest_clock_print(stretches.data(), reps);
    return 0;
}

int gap(int tracks) {
    Box box(false);
    testing_support::FakeDecoder decoder(box.root);
    decoder.lifetimeMs(0);
    ::unlink(box.track.c_str());
    testing_support::OggTrack want;
    want.seconds = 0.1;
    for (int i = 0; i < tracks; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "music/%02d.ogg", i);
        if (!testing_support::makeOgg(box.root.path(name), want)) fail("cannot make a track");
    }
    testing_support::resetHost();
    char command[1024] = {};
    std::snprintf(command, sizeof command, "%s", box.command.c_str());
    auto window = std::make_unique<vorbisplay>(command, eString("0"));
    window->show();
    window->playall();
    const bool done = testing_support::runLoopUntil(
        [&] {
            const auto runs = decoder.runs();
            return static_cast<int>(runs.size()) == tracks && runs.back().endNs >= 0 && !window->app;
        },
        tracks * 3000 + 5000);
    if (!done) fail("the queue did not play to its end");
    const auto runs = decoder.runs();
    std::vector<double> gaps, floor;
    for (size_t i = 1; i < runs.size(); ++i) {
        gaps.push_back(static_cast<double>(runs[i].startNs - runs[i - 1].endNs) * 1e-6);
        floor.push_back(1001.0);
    }
    bench::row("gap between queued tracks (1 s + 1 ms timer)", "ms", gaps, floor);
    testing_support::resetHost();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runMode(
        argc, argv,
        {bench::timeMode(timeRows),
         {"syscalls", 0, [](char**) { return syscalls(); }},
         {"parse", 1, [](char** w) { return parse(w[0]); }},
         {"gap", 1, [](char** w) { return gap(std::atoi(w[0])); }},
         {"calls", 2, [](char** w) { return calls(w[0], std::atoi(w[1])); }},
         {"track", 1,
          [](char** w) {
              copy(Box().track, w[0]);
              return 0;
          }},
         {"clock", 4, [](char** w) { return clockRuns(w[0], w[1], w[2], std::atoi(w[3])); }}},
        "usage: bench_play time PAIRS | syscalls | parse FILE | calls ARM REPS | gap TRACKS\n"
        "       bench_play track OUT | clock green|container TRACK DECODER REPS\n"
        "  ARM: green, bare-green, step, bare-step\n");
}
