// The music directory scan against a bare opendir/readdir/stat loop over the
// same directory, in the same run. Directories of 10,000 and 100,000 files, a
// tenth of them Ogg, are made once under $TMPDIR and kept for later runs.
//
//   bench_listing                      Google Benchmark, both sizes, both loops
//   bench_listing scan|bare N REPS     one loop only, for whole-process timing
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "testing/test_hooks.h"
#include "vorbisplay.h"

namespace {

std::string fixtureDir(int files) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/rodere-bench-" + std::to_string(files);
    const std::string done = dir + "/.complete";
    if (::access(done.c_str(), F_OK) == 0) return dir;
    ::mkdir(dir.c_str(), 0755);
    char name[64];
    for (int i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, i % 10 == 0 ? "/track %06d.ogg" : "/other %06d.txt", i);
        const int fd = ::open((dir + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    ::close(::open(done.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    return dir;
}

// What every scan has to do at the least: read the names and stat each file.
int bareScan(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int found = 0;
    std::string full;
    while (dirent* e = ::readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        full.assign(dir).append("/").append(e->d_name);
        struct stat st;
        if (::stat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && std::strstr(e->d_name, ".ogg")) ++found;
    }
    ::closedir(d);
    return found;
}

struct Player {
    char command[1024] = "/bin/vorbis";
    std::unique_ptr<vorbisplay> window;
    explicit Player(const std::string& dir) {
        ::setenv("QELBAR_ROOT", "/nonexistent-bench-root", 1);
        window = std::make_unique<vorbisplay>(command, eString("0"));
        window->path = dir;
    }
};

void BM_Scan(benchmark::State& state) {
    const std::string dir = fixtureDir(static_cast<int>(state.range(0)));
    Player p(dir);
    for (auto _ : state) {
        p.window->loadliste();
        benchmark::DoNotOptimize(p.window->count);
    }
    state.counters["entries"] = p.window->count;
}

void BM_Bare(benchmark::State& state) {
    const std::string dir = fixtureDir(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(bareScan(dir));
}

BENCHMARK(BM_Bare)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && (!std::strcmp(argv[1], "scan") || !std::strcmp(argv[1], "bare"))) {
        const std::string dir = fixtureDir(std::atoi(argv[2]));
        const int reps = std::atoi(argv[3]);
        if (!std::strcmp(argv[1], "bare")) {
            int n = 0;
            for (int i = 0; i < reps; ++i) n += bareScan(dir);
            return n > 0 ? 0 : 1;
        }
        Player p(dir);
        for (int i = 0; i < reps; ++i) p.window->loadliste();
        return p.window->count > 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
