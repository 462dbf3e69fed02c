// The fixture encoder for a PowerPC kernel: linked into the PowerPC build of
// make_ogg, which runs where the build machine's encoder cannot (the PowerPC
// guest of scripts/box-vm).
//
// The PowerPC libm moves the floating-point status and control register with
// instructions of ISA 3.0 (mffsl, mffscrn, mffscrni, mffsce) before it asks
// what the CPU can do; the processors before them read these as a plain
// mffs, while qemu's 750 raises an illegal instruction, whose signal the
// kernel then delivers. This carries them out in the SIGILL handler, on the
// registers that the signal's return puts back: the FPSCR fields each one
// reads go to FRT, the rounding mode is set as the instruction says. Any
// other illegal instruction still ends the program.
#define _GNU_SOURCE
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <ucontext.h>

#if defined(__powerpc__) && !defined(__powerpc64__)

enum { kNip = 32, kOpcode = 63, kMffsFamily = 583 };
enum { kMffsce = 1, kMffscrn = 22, kMffscrni = 23, kMffsl = 24 };
// The FPSCR's low word: the enables and rounding (VE OE UE ZE XE NI RN),
// and with them the non-sticky status mffsl also reads (FR FI FPRF).
enum { kControls = 0xffu, kNonStickyStatus = 0x7f000u, kEnables = 0xf8u };

static void on_illegal(int sig, siginfo_t* info, void* context) {
    (void)sig;
    (void)info;
    mcontext_t* mc = ((ucontext_t*)context)->uc_mcontext.uc_regs;
    const uint32_t insn = *(const uint32_t*)mc->gregs[kNip];
    const unsigned frt = (insn >> 21) & 31, ra = (insn >> 16) & 31, frb = (insn >> 11) & 31;
    if (insn >> 26 != kOpcode || ((insn >> 1) & 0x3ff) != kMffsFamily ||
        (ra != kMffsce && ra != kMffscrn && ra != kMffscrni && ra != kMffsl)) {
        signal(SIGILL, SIG_DFL);  // returns to the instruction, which ends us
        return;
    }
    uint64_t image;
    memcpy(&image, &mc->fpregs.fpscr, sizeof image);
    uint32_t fpscr = (uint32_t)image;
    uint64_t result = fpscr & kControls;
    if (ra == kMffsl) result = fpscr & (kControls | kNonStickyStatus);
    if (ra == kMffsce) {
        result = fpscr;
        fpscr &= ~kEnables;
    }
    if (ra == kMffscrn || ra == kMffscrni) {
        uint64_t source;
        memcpy(&source, &mc->fpregs.fpregs[frb], sizeof source);
        const uint32_t rounding = ra == kMffscrn ? (uint32_t)(source & 3) : (insn >> 11) & 3;
        fpscr = (fpscr & ~3u) | rounding;
    }
    memcpy(&mc->fpregs.fpregs[frt], &result, sizeof result);
    image = (image & ~(uint64_t)0xffffffffu) | fpscr;
    memcpy(&mc->fpregs.fpscr, &image, sizeof image);
    mc->gregs[kNip] += 4;
}

__attribute__((constructor)) static void install(void) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = on_illegal;
    sa.sa_flags = SA_SIGINFO;
    sigaction(SIGILL, &sa, NULL);
}

#endif
