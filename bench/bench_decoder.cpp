// The stand-in decoder command's CPU for a whole track, paced as it plays
// without a sound device, against a bare decode of the same file: ov_open and
// ov_read to the end, nothing else. Both run as processes of their own; their
// CPU time (user + system) comes from wait4.
//
//   bench_decoder time PAIRS SECONDS   the rows, over a track of SECONDS seconds
//   bench_decoder bare FILE            the bare decode, as a process
//
// The decoder runs all start together (each spends the track's length mostly
// asleep); the bare decodes run one after another meanwhile.
#include <limits.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "oggfixture.h"
#include "paired.h"
#include "temproot.h"

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_decoder: %s\n", what.c_str());
    std::exit(1);
}

pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        fail("cannot start " + args[0]);
    return pid;
}

// Waits for `pid`; its wall time since `started` and its CPU time.
bench::Sample await(pid_t pid, double started) {
    int status = 0;
    rusage use{};
    while (wait4(pid, &status, 0, &use) < 0)
        if (errno != EINTR) fail("wait4 failed");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("a run did not end well");
    bench::Sample s;
    s.wall = bench::seconds(CLOCK_MONOTONIC) - started;
    s.cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
            static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
    return s;
}

std::string self() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) fail("cannot find this program's own path");
    return std::string(path, static_cast<size_t>(n));
}

void timeRows(int pairs, double seconds) {
    testing_support::TempRoot root;  // sets VORBIS_NO_AUDIO: the decoder paces itself
    const std::string track = root.path("track.ogg");
    testing_support::OggTrack want;
    want.seconds = seconds;
    want.toneHz = 440;
    if (!testing_support::makeOgg(track, want)) fail("cannot make the track");

    std::vector<pid_t> decoders;
    const double started = bench::seconds(CLOCK_MONOTONIC);
    for (int i = 0; i < pairs; ++i) decoders.push_back(spawn({VORBIS_PATH, "-j", track}));
    std::vector<bench::Sample> bare, decoder;
    for (int i = 0; i < pairs; ++i) {
        const double t = bench::seconds(CLOCK_MONOTONIC);
        bare.push_back(await(spawn({self(), "bare", track}), t));
    }
    for (pid_t pid : decoders) decoder.push_back(await(pid, started));

    char name[96];
    std::snprintf(name, sizeof name, "stand-in decoder, CPU for a %g s track", seconds);
    bench::row(name, "s", bench::cpu(decoder), bench::cpu(bare));
    std::snprintf(name, sizeof name, "stand-in decoder, wall for a %g s track", seconds);
    bench::row(name, "s", bench::wall(decoder), std::vector<double>(decoder.size(), seconds));
}

int bareDecode(const char* file) {
    std::FILE* f = std::fopen(file, "re");
    if (!f) return 1;
    OggVorbis_File vf;
    if (ov_open(f, &vf, nullptr, 0) < 0) {
        std::fclose(f);
        return 1;
    }
    char buffer[4096];
    int link = 0;
    long got;
    long long bytes = 0;
    while ((got = ov_read(&vf, buffer, sizeof buffer, &link)) != 0)
        if (got > 0) bytes += got;
    ov_clear(&vf);
    return bytes > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runMode(argc, argv,
                          {{"time", 2,
                            [](char** w) {
                                timeRows(std::atoi(w[0]), std::atof(w[1]));
                                return 0;
                            }},
                           {"bare", 1, [](char** w) { return bareDecode(w[0]); }}},
                          "usage: bench_decoder time PAIRS SECONDS | bare FILE\n");
}
