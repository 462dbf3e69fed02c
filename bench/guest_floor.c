/* The floors of scripts/bench --guest, and the check of its clock: bare C
 * doing only what each GUI-thread row's visible result needs, against the
 * same folder, settings file, track and decoder program as the row, timed by
 * the guest's clock (guestclock.h). No C++ runtime, no stand-in host.
 *
 *   guest_floor scan DIR REPS             readdir, one caseless pass over each
 *                                         name, fstatat on the candidates, each
 *                                         name and full path kept
 *   guest_floor setup SETTINGS REPS       the settings file's path= read once, then
 *                                         the scan's floor on it
 *   guest_floor step TRACK REPS           fopen, ov_open, ov_info, ov_comment,
 *                                         ov_pcm_total, ov_clear
 *   guest_floor green PROGRAM TRACK REPS  the same, then vfork and exec of
 *                                         {PROGRAM, "-j", TRACK}, until the exec
 *   guest_floor loop N REPS               the check: 2 N instructions, all in user space
 *   guest_floor syscall N REPS            the check: N getppid calls, 4 N user
 *                                         instructions and the kernel's work
 *
 * Each prints "clock" and the REPS stretches (one untimed call first warms
 * the caches and faults the pages in). */
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include "guestclock.h"

struct kept {
    char* name;
    char* path;
};

static struct kept* kept;
static size_t keptCount, keptRoom;

static int musicName(const char* name) {
    for (const char* p = strchr(name, '.'); p; p = strchr(p + 1, '.'))
        if ((p[1] | 0x20) == 'o' && (p[2] | 0x20) == 'g' && ((p[3] | 0x20) == 'g' || (p[3] | 0x20) == 'm'))
            return 1;
    return 0;
}

static void keep(const char* dir, size_t dirLength, const char* name) {
    if (keptCount == keptRoom) {
        keptRoom = keptRoom ? 2 * keptRoom : 256;
        kept = realloc(kept, keptRoom * sizeof *kept);
        if (!kept) abort();
    }
    const size_t nameLength = strlen(name);
    struct kept* k = &kept[keptCount++];
    k->name = malloc(nameLength + 1);
    k->path = malloc(dirLength + 1 + nameLength + 1);
    if (!k->name || !k->path) abort();
    memcpy(k->name, name, nameLength + 1);
    memcpy(k->path, dir, dirLength);
    k->path[dirLength] = '/';
    memcpy(k->path + dirLength + 1, name, nameLength + 1);
}

__attribute__((noinline)) size_t floorScan(const char* dir) {
    for (size_t i = 0; i < keptCount; ++i) {
        free(kept[i].name);
        free(kept[i].path);
    }
    keptCount = 0;
    DIR* d = opendir(dir);
    if (!d) return 0;
    const int fd = dirfd(d);
    const size_t dirLength = strlen(dir);
    const struct dirent* e;
    while ((e = readdir(d))) {
        const char* name = e->d_name;
        if (!strcmp(name, ".") || !strcmp(name, "..") || !musicName(name)) continue;
        struct stat st;
        if (fstatat(fd, name, &st, 0) != 0 || S_ISDIR(st.st_mode)) continue;
        keep(dir, dirLength, name);
    }
    closedir(d);
    return keptCount;
}

__attribute__((noinline)) size_t floorSetup(const char* settings) {
    char dir[1024] = "", line[1024];
    FILE* f = fopen(settings, "re");
    if (!f) return 0;
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, "path=", 5)) {
            const size_t n = strcspn(line + 5, "\n");
            memcpy(dir, line + 5, n);
            dir[n] = 0;
        }
    fclose(f);
    return floorScan(dir);
}

__attribute__((noinline)) ogg_int64_t floorStep(const char* track) {
    FILE* f = fopen(track, "re");
    if (!f) return -1;
    OggVorbis_File vf;
    ogg_int64_t total = -1;
    if (ov_open(f, &vf, NULL, 0) < 0) {
        fclose(f);
        return -1;
    }
    if (ov_info(&vf, -1) && ov_comment(&vf, -1)) total = ov_pcm_total(&vf, -1);
    ov_clear(&vf); /* closes f */
    return total;
}

static const char* program;
static const char* track;

__attribute__((noinline)) pid_t floorGreen(void) {
    if (floorStep(track) < 0) return -1;
    char* argv[] = {(char*)program, (char*)"-j", (char*)track, NULL};
    extern char** environ;
    const pid_t pid = vfork();
    if (pid == 0) {
        execve(program, argv, environ);
        _exit(127);
    }
    return pid;
}

/* The check's known work: a count of iterations in a register the kernel
 * keeps (r14), two instructions a turn; with a system call, four. */
__attribute__((noinline)) void knownLoop(unsigned long n) {
    register unsigned long c __asm__("r14") = n;
    __asm__ volatile("1: addic. %0,%0,-1\n\tbne 1b" : "+r"(c) : : "cr0");
}

__attribute__((noinline)) void knownSyscalls(unsigned long n) {
    register unsigned long c __asm__("r14") = n;
    __asm__ volatile("1: li 0,%1\n\tsc\n\taddic. %0,%0,-1\n\tbne 1b"
                     : "+r"(c)
                     : "i"(SYS_getppid)
                     : "r0", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "ctr", "xer",
                       "cr0", "memory");
}

static int fail(const char* what) {
    fprintf(stderr, "guest_floor: %s\n", what);
    return 1;
}

/* The modes' arguments, and what each timed call returns: above 0 when it did its work. */
static const char* arg;
static unsigned long n;

static long long runScan(void) {
    return (long long)floorScan(arg);
}
static long long runSetup(void) {
    return (long long)floorSetup(arg);
}
static long long runStep(void) {
    return floorStep(arg);
}
static long long runGreen(void) {
    return floorGreen();
}
static long long runLoop(void) {
    knownLoop(n);
    return 1;
}
static long long runSyscalls(void) {
    knownSyscalls(n);
    return 1;
}

static const struct {
    const char* name;
    int words;
    long long (*run)(void);
} modes[] = {{"scan", 2, runScan},   {"setup", 2, runSetup}, {"step", 2, runStep},
             {"green", 3, runGreen}, {"loop", 2, runLoop},   {"syscall", 2, runSyscalls}};

int main(int argc, char** argv) {
    long long (*run)(void) = NULL;
    for (size_t i = 0; i < sizeof modes / sizeof *modes; ++i)
        if (argc > 1 && !strcmp(argv[1], modes[i].name) && argc == modes[i].words + 2) run = modes[i].run;
    if (!run) {
        fputs(
            "usage: guest_floor scan DIR REPS | setup SETTINGS REPS | step TRACK REPS |\n"
            "       green PROGRAM TRACK REPS | loop N REPS | syscall N REPS\n",
            stderr);
        return 2;
    }
    arg = program = argv[2];
    track = argv[3];
    n = strtoul(arg, NULL, 10);
    const int reps = atoi(argv[argc - 1]);
    if (reps < 1 || reps > 1000) return fail("REPS must be 1 to 1000");
    long long* stretches = calloc((size_t)reps, sizeof *stretches);
    if (!stretches) return fail("out of memory");
    for (int i = -1; i < reps; ++i) {
        const long long t0 = guest_clock();
        const long long done = run();
        const long long t1 = guest_clock();
        if (done <= 0) return fail("the call did not do its work (no Ogg file, no headers, no program)");
        if (run == runGreen) {
            int status;
            if (waitpid((pid_t)done, &status, 0) != done || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return fail("the program did not run");
        }
        if (i >= 0) stretches[i] = t1 - t0;
    }
    guest_clock_print(stretches, reps);
    return 0;
}
