// The music directory scan, and the memory its list holds, against the floor
// of the same work in the same run.
//
//   bench_listing time PAIRS          scan rows: 1k, 10k, 100k files, wall and CPU
//   bench_listing memory              list memory per entry at 100k files, and over 10 rescans
//   bench_listing calls ARM N REPS    ARM scan | floor | setup | setup-floor: REPS calls
//                                     of the arm's function (measuredScan, measuredFloor,
//                                     measuredAfterSetup, measuredSetupFloor), for an
//                                     instruction count of just those; prints "calls C",
//                                     C the calls of that function in all
//   bench_listing syscalls N          one marked call of each arm on N files, to be run
//                                     under strace -o FILE (the marks: scan-begin,
//                                     scan-end, floor-begin, ...)
//   bench_listing folder DIR N        makes the folder DIR of N files, as the others do
//   bench_listing clock ARM DIR REPS  ARM scan | setup on the folder DIR, or a piece of setup:
//                                     conf (measuredConf) | clear (measuredClear): one untimed,
//                                     then REPS, each timed by the guest's clock
//                                     (guestclock.h; its instructions in a guest of
//                                     scripts/bench --guest); prints "clock N1 N2 ..."
//
// Directories of N files, a tenth of them Ogg, in a temporary box root that is
// removed at the end. The floor does exactly what the list needs and no more:
// readdir, one caseless pass over each name, fstatat on the candidates only,
// and it keeps each name and full path (a rescan replaces what it kept).
// After the setup dialog the window rereads its settings and rescans; that
// floor reads the settings file once, bare, and scans as above (the window's
// relayout, a few widget moves, is left out of it).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "guestclock.h"
#include "musicentry.h"
#include "paired.h"
#include "posix/dirstream.h"
#include "posix/uniquefd.h"
#include "simreset.h"
#include "temproot.h"
#include "vorbisplay.h"

namespace {

using testing_support::TempRoot;

// N files, every tenth an Ogg file, in the folder `dir`, which is there.
void makeFiles(const std::string& dir, int files) {
    char name[64];
    for (int i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, i % 10 == 0 ? "/track %06d.ogg" : "/other %06d.txt", i);
        if (!sim::UniqueFd(::open((dir + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644))) {
            std::perror(name);
            std::exit(1);
        }
    }
}

// The same in music-N/ under the root.
std::string makeDirectory(const TempRoot& root, int files) {
    const std::string dir = root.mkdirs("music-" + std::to_string(files));
    makeFiles(dir, files);
    return dir;
}

struct Kept {
    std::string name;
    std::string path;
};

bool musicName(const char* name) {
    for (const char* p = std::strchr(name, '.'); p; p = std::strchr(p + 1, '.'))
        if ((p[1] | 0x20) == 'o' && (p[2] | 0x20) == 'g' && ((p[3] | 0x20) == 'g' || (p[3] | 0x20) == 'm'))
            return true;
    return false;
}

__attribute__((noinline)) size_t floorScan(const std::string& dir, std::vector<Kept>& kept) {
    kept.clear();
    sim::DirStream d(dir.c_str());
    if (!d) return 0;
    const int fd = d.fd();
    while (const dirent* e = d.next()) {
        const char* name = e->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..") || !musicName(name)) continue;
        struct stat st;
        if (::fstatat(fd, name, &st, 0) != 0 || S_ISDIR(st.st_mode)) continue;
        Kept k;
        k.name = name;
        k.path.reserve(dir.size() + 1 + std::strlen(name));
        k.path.append(dir).append(1, '/').append(name);
        kept.push_back(std::move(k));
    }
    return kept.size();
}

// The player window as plugin_exec makes it, its settings naming `dir`.
struct Player {
    char command[1024] = {};
    std::unique_ptr<vorbisplay> window;
    Player(const TempRoot& root, const std::string& dir) {
        testing_support::resetHost();
        root.writeSettings("0", "0", dir);
        std::snprintf(command, sizeof command, "%s", root.path("/bin/vorbis").c_str());
        window = std::make_unique<vorbisplay>(command, eString("0"));
    }
};

__attribute__((noinline)) void measuredScan(vorbisplay& w) {
    w.loadliste();
}

__attribute__((noinline)) void measuredFloor(const std::string& dir, std::vector<Kept>& kept) {
    floorScan(dir, kept);
}

// What setupload does once the dialog has closed.
__attribute__((noinline)) void measuredAfterSetup(vorbisplay& w) {
    w.loadconf();
    w.loadliste();
}

// The settings file's music directory, read the bare way; empty when it does not open.
std::string bareSettingsPath(const std::string& file) {
    std::string dir;
    std::FILE* f = std::fopen(file.c_str(), "re");
    if (!f) return dir;
    char line[1024];
    while (std::fgets(line, sizeof line, f))
        if (!std::strncmp(line, "path=", 5)) dir.assign(line + 5, std::strcspn(line + 5, "\n"));
    std::fclose(f);
    return dir;
}

__attribute__((noinline)) void measuredSetupFloor(const std::string& settings, std::vector<Kept>& kept) {
    floorScan(bareSettingsPath(settings), kept);
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_listing: %s\n", what);
    std::exit(1);
}

void timeRows(int pairs) {
    TempRoot root;
    struct Size {
        int files;
        int reps;  // scans per run: about 20 ms a run at least
        const char* label;
    };
    const Size sizes[] = {{1000, 40, "1k"}, {10000, 4, "10k"}, {100000, 1, "100k"}};
    std::vector<double> projectCpu10k, floorCpu10k;
    for (const Size& size : sizes) {
        const std::string dir = makeDirectory(root, size.files);
        Player p(root, dir);
        std::vector<Kept> kept;
        floorScan(dir, kept);
        if (p.window->count != size.files / 10 || kept.size() != static_cast<size_t>(size.files / 10))
            fail("the scans do not find every Ogg file");
        std::vector<bench::Sample> project, base;
        bench::paired(
            pairs, project, base, [&] { return bench::measure([&] { p.window->loadliste(); }, size.reps); },
            [&] { return bench::measure([&] { floorScan(dir, kept); }, size.reps); });
        const std::string name = std::string("scan, ") + size.label + " files";
        bench::row(name + " (wall)", "ms", bench::scaled(bench::wall(project), 1e3),
                   bench::scaled(bench::wall(base), 1e3));
        bench::row(name + " (CPU)", "ms", bench::scaled(bench::cpu(project), 1e3),
                   bench::scaled(bench::cpu(base), 1e3));
        if (size.files == 10000) {
            projectCpu10k = bench::cpu(project);
            floorCpu10k = bench::cpu(base);
        } else if (size.files == 100000) {
            bench::row("scan growth 100k/10k (CPU)", "x", bench::ratios(bench::cpu(project), projectCpu10k),
                       bench::ratios(bench::cpu(base), floorCpu10k));
        }
    }
}

long residentBytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * ::sysconf(_SC_PAGESIZE);
}

void memoryRows() {
    TempRoot root;
    const int files = 100000;
    const std::string dir = makeDirectory(root, files);
    // The window first, on a directory that does not open, so the figure is the list's alone.
    Player p(root, dir + "-missing");
    p.window->path = dir;
    const long before = residentBytes();
    p.window->loadliste();
    const long first = residentBytes();
    const int count = p.window->count;
    if (count != files / 10) fail("the scan does not find every Ogg file");
    double kept = 0;  // the bytes the list must keep: name, full path, the host's entry object
    p.window->list->forEachEntry([&](eListBoxEntryText* e) {
        kept += static_cast<double>(e->getText().size() + musicEntry::pathOf(e).size());
    });
    kept = kept / count + sizeof(eListBoxEntryText);
    const double perEntry = static_cast<double>(first - before) / count;
    bench::row("list memory per entry, 100k entries", "B", {perEntry}, {kept});
    bench::row("  beyond name, path and the host's entry object", "B", {perEntry - kept});

    std::vector<double> growth;
    long second = 0;
    for (int i = 0; i < 10; ++i) {
        p.window->loadliste();
        const long now = residentBytes();
        if (i == 0) second = now;
        growth.push_back(100.0 * static_cast<double>(now - first) / static_cast<double>(first));
    }
    bench::row("resident size over 10 rescans, from the 1st scan", "%", growth);
    bench::row("resident size after the 11th scan, from the 2nd", "%",
               {100.0 * static_cast<double>(residentBytes() - second) / static_cast<double>(second)});
}

int calls(const std::string& arm, int files, int reps) {
    TempRoot root;
    const std::string dir = makeDirectory(root, files);
    const size_t want = static_cast<size_t>(files / 10);
    bool found = false;
    if (arm == "scan" || arm == "setup") {
        Player p(root, dir);  // the first scan, outside the count
        for (int i = 0; i < reps; ++i)
            arm == "scan" ? measuredScan(*p.window) : measuredAfterSetup(*p.window);
        found = p.window->count == static_cast<int>(want);
    } else if (arm == "floor" || arm == "setup-floor") {
        root.writeSettings("0", "0", dir);
        std::vector<Kept> kept;
        floorScan(dir, kept);
        for (int i = 0; i < reps; ++i)
            arm == "floor" ? measuredFloor(dir, kept) : measuredSetupFloor(root.settingsFile(), kept);
        found = kept.size() == want;
    } else {
        return bench::kUsage;
    }
    std::printf("calls %d\n", reps);
    return found ? 0 : 1;
}

int makeFolder(const std::string& dir, int files) {
    if (::mkdir(dir.c_str(), 0755) != 0) fail("cannot make the folder");
    makeFiles(dir, files);
    return 0;
}

// Pieces of the rescan after Setup, for the guest's clock: the settings read
// with the window's relayout, and the emptying of the list that the scan
// begins with.
__attribute__((noinline)) void measuredConf(vorbisplay& w) {
    w.loadconf();
}

__attribute__((noinline)) void measuredClear(vorbisplay& w) {
    w.list->clearList();
}

int clockRuns(const std::string& arm, const std::string& dir, int reps) {
    void (*const run)(vorbisplay&) = arm == "scan"    ? measuredScan
                                     : arm == "setup" ? measuredAfterSetup
                                     : arm == "conf"  ? measuredConf
                                     : arm == "clear" ? measuredClear
                                                      : nullptr;
    if (!run) return bench::kUsage;
    TempRoot root;
    Player p(root, dir);  // the first scan, outside the count
    const int want = p.window->count;
    if (want <= 0) fail("the folder lists no Ogg file");
    std::vector<long long> stretches;
    for (int i = -1; i < reps; ++i) {
        const long long t0 = guest_clock();
        run(*p.window);
        const long long t1 = guest_clock();
        if (run == measuredClear) p.window->loadliste();  // the list again, for the next
        if (p.window->count != want) fail("a rescan lists another count");
        if (i >= 0) stretches.push_back(t1 - t0);
    }
    guest_clock_print(stretches.data(), reps);
    return 0;
}

int syscalls(int files) {
    TempRoot root;
    const std::string dir = makeDirectory(root, files);
    root.writeSettings("0", "0", dir);
    Player p(root, dir);
    std::vector<Kept> kept;
    floorScan(dir, kept);
    bench::mark("scan-begin");
    measuredScan(*p.window);
    bench::mark("scan-end");
    bench::mark("floor-begin");
    measuredFloor(dir, kept);
    bench::mark("floor-end");
    bench::mark("setup-begin");
    measuredAfterSetup(*p.window);
    bench::mark("setup-end");
    bench::mark("setup-floor-begin");
    measuredSetupFloor(root.settingsFile(), kept);
    bench::mark("setup-floor-end");
    return p.window->count == files / 10 && kept.size() == static_cast<size_t>(files / 10) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runMode(
        argc, argv,
        {bench::timeMode(timeRows),
         {"memory", 0,
          [](char**) {
              memoryRows();
              return 0;
          }},
         {"calls", 3, [](char** w) { return calls(w[0], std::atoi(w[1]), std::atoi(w[2])); }},
         {"syscalls", 1, [](char** w) { return syscalls(std::atoi(w[0])); }},
         {"folder", 2, [](char** w) { return makeFolder(w[0], std::atoi(w[1])); }},
         {"clock", 3, [](char** w) { return clockRuns(w[0], w[1], std::atoi(w[2])); }}},
        "usage: bench_listing time PAIRS | memory | calls scan|floor|setup|setup-floor FILES REPS | syscalls "
        "FILES\n"
        "       bench_listing folder DIR FILES | clock scan|setup|conf|clear DIR REPS\n");
}
