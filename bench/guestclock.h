#pragma once
/* The clock of scripts/bench --guest, for C and C++ alike. In a guest of
 * scripts/box-vm booted with BOX_VM_ICOUNT=1 (qemu's -icount shift=0,
 * sleep=off) the guest's clock advances one nanosecond for each instruction
 * executed, user and kernel, and not at all while the CPU is idle: the
 * nanoseconds between two reads are the instructions between them. Each
 * figure is printed less the least that two reads with nothing between them
 * give, the read's own cost. Elsewhere the figures are plain nanoseconds. */
#include <stdio.h>
#include <time.h>

static inline long long guest_clock(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* The least of many empty stretches: what a stretch costs the reads alone. */
static inline long long guest_clock_overhead(void) {
    long long least = -1;
    for (int i = 0; i < 100; ++i) {
        const long long t0 = guest_clock();
        const long long d = guest_clock() - t0;
        if (least < 0 || d < least) least = d;
    }
    return least;
}

/* "clock N1 N2 ...": the stretches, less the reads' own cost. */
static inline void guest_clock_print(const long long* stretches, int count) {
    const long long overhead = guest_clock_overhead();
    fputs("clock", stdout);
    for (int i = 0; i < count; ++i) printf(" %lld", stretches[i] - overhead);
    putchar('\n');
    fflush(stdout);
}
