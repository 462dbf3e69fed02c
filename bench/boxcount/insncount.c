/*
 * An instruction counter for the user-mode emulator (qemu-ppc, the build
 * machine's dynamic one: the static emulator cannot load plug-ins). Like
 * callgrind's --toggle-collect, it counts the guest instructions executed
 * inside one function, everything it calls included, over all its calls:
 *
 *   qemu-ppc -plugin insncount.so,function=0xADDR,code=0xADDR -d plugin -D LOG PROGRAM ...
 *
 * function is the function's address in the program's file and code the
 * address of the file's first executable segment (nm and the program
 * headers say them); the difference of code to where the emulator reports
 * the program's code to start is where a position-independent program was
 * loaded. When the process ends it writes one line to the emulator's
 * log: "insncount pid PID calls C instructions N". A fork inherits the state
 * and writes its own line; a process that execs writes none.
 *
 * How: a translation block runs whole once it starts (in user mode a block
 * ends at every branch and system call; only a guest signal could cut one,
 * and the measured paths take none), so each executed block adds its length
 * while the function is open. The function opens when a block starts at its
 * address and closes with the return that leaves it, found by keeping the
 * call depth from the branch that ends each block: a branch that links (bl,
 * bctrl, blrl) goes one deeper, blr one up; a tail call or a jump through the
 * count register (b, bctr) stays. A conditional return or call counts only
 * when taken, seen from where the next block starts. "bcl 20,31,$+4", which
 * position-independent code uses to read its own address, calls nothing. A
 * longjmp or a C++ exception out of the function would leave the depth
 * wrong; the measured paths take neither.
 *
 * The plug-in interface is declared here, the few calls this file makes, as
 * the emulator (version 7.2, plug-in interface 1) exports them.
 */
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
typedef struct qemu_info_t qemu_info_t;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS };
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void* userdata);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void* userdata);
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb* tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          enum qemu_plugin_cb_flags flags, void* userdata);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb* tb);
uint64_t qemu_plugin_tb_vaddr(const struct qemu_plugin_tb* tb);
struct qemu_plugin_insn* qemu_plugin_tb_get_insn(const struct qemu_plugin_tb* tb, size_t idx);
const void* qemu_plugin_insn_data(const struct qemu_plugin_insn* insn);
size_t qemu_plugin_insn_size(const struct qemu_plugin_insn* insn);
uint64_t qemu_plugin_insn_vaddr(const struct qemu_plugin_insn* insn);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void* userdata);
void qemu_plugin_outs(const char* string);
uint64_t qemu_plugin_start_code(void);

#define EXPORT __attribute__((visibility("default")))
EXPORT int qemu_plugin_version = 1;

/* How the branch that ends a block moves the call depth. */
enum Ending { kStays, kCall, kReturn, kMaybeCall, kMaybeReturn };

struct Block {
    uint64_t start;
    uint64_t fallThrough; /* the address after its last instruction */
    size_t instructions;
    enum Ending ending;
};

/* Per guest thread (vCPU index); the measured paths are single-threaded. */
enum { kThreads = 256 };
static struct {
    int open;
    long depth;
    enum Ending pending; /* a conditional call or return just executed */
    uint64_t pendingFallThrough;
    uint64_t count;
    uint64_t calls;
} threads[kThreads];
static uint64_t function, fileCode;
static int relocated;

static enum Ending endingOf(uint32_t insn) {
    const uint32_t opcode = insn >> 26, link = insn & 1, bo = (insn >> 21) & 31;
    const int always = (bo & 0x14) == 0x14; /* BO 1z1zz: no condition, no counter */
    if (insn == 0x429f0005) return kStays;  /* bcl 20,31,$+4 */
    if (opcode == 18) return link ? kCall : kStays;
    if (opcode == 16) return link ? (always ? kCall : kMaybeCall) : kStays;
    if (opcode == 19) {
        const uint32_t xo = (insn >> 1) & 1023;
        if (xo == 16) /* bclr */
            return link ? (always ? kCall : kMaybeCall) : (always ? kReturn : kMaybeReturn);
        if (xo == 528) /* bcctr */
            return link ? (always ? kCall : kMaybeCall) : kStays;
    }
    return kStays;
}

static void moveDepth(unsigned int vcpu, enum Ending ending) {
    if (ending == kCall) {
        threads[vcpu].depth++;
    } else if (ending == kReturn) {
        if (threads[vcpu].depth == 0)
            threads[vcpu].open = 0;
        else
            threads[vcpu].depth--;
    }
}

static void onBlock(unsigned int vcpu, void* data) {
    const struct Block* b = data;
    if (vcpu >= kThreads) return;
    if (threads[vcpu].pending != kStays) {
        if (b->start != threads[vcpu].pendingFallThrough)
            moveDepth(vcpu, threads[vcpu].pending == kMaybeCall ? kCall : kReturn);
        threads[vcpu].pending = kStays;
    }
    if (!threads[vcpu].open) {
        if (b->start != function) return;
        threads[vcpu].open = 1;
        threads[vcpu].depth = 0;
        threads[vcpu].calls++;
    }
    threads[vcpu].count += b->instructions;
    if (b->ending == kMaybeCall || b->ending == kMaybeReturn) {
        threads[vcpu].pending = b->ending;
        threads[vcpu].pendingFallThrough = b->fallThrough;
    } else {
        moveDepth(vcpu, b->ending);
    }
}

static void onTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
    (void)id;
    if (!relocated) { /* the program is loaded after the plug-in is installed */
        function += qemu_plugin_start_code() - fileCode;
        relocated = 1;
    }
    const size_t n = qemu_plugin_tb_n_insns(tb);
    struct Block* b = n ? calloc(1, sizeof *b) : NULL; /* lives as long as the block may run */
    if (!b) return;
    const struct qemu_plugin_insn* last = qemu_plugin_tb_get_insn(tb, n - 1);
    const unsigned char* bytes = qemu_plugin_insn_data(last);
    b->start = qemu_plugin_tb_vaddr(tb);
    b->fallThrough = qemu_plugin_insn_vaddr(last) + qemu_plugin_insn_size(last);
    b->instructions = n;
    /* The guest is big-endian; the bytes are as in its memory. */
    b->ending = qemu_plugin_insn_size(last) == 4
                    ? endingOf((uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 |
                               bytes[3])
                    : kStays;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, onBlock, QEMU_PLUGIN_CB_NO_REGS, b);
}

static void onExit(qemu_plugin_id_t id, void* unused) {
    (void)id;
    (void)unused;
    uint64_t count = 0, calls = 0;
    for (int i = 0; i < kThreads; ++i) {
        count += threads[i].count;
        calls += threads[i].calls;
    }
    char line[128];
    snprintf(line, sizeof line, "insncount pid %ld calls %" PRIu64 " instructions %" PRIu64 "\n",
             (long)getpid(), calls, count);
    qemu_plugin_outs(line);
}

static int address(const char* arg, const char* name, uint64_t* to) {
    const size_t n = strlen(name);
    if (strncmp(arg, name, n) != 0 || arg[n] != '=' || arg[n + 1] == '\0') return 0;
    char* end = NULL;
    *to = strtoull(arg + n + 1, &end, 0);
    return *end == '\0';
}

EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc, char** argv) {
    (void)info;
    int have = 0;
    for (int i = 0; i < argc; ++i) {
        if (address(argv[i], "function", &function) || address(argv[i], "code", &fileCode)) {
            ++have;
            continue;
        }
        fprintf(stderr, "insncount: unknown argument %s (function=ADDRESS,code=ADDRESS)\n", argv[i]);
        return -1;
    }
    if (have != 2) {
        fprintf(stderr, "insncount: needs function=ADDRESS,code=ADDRESS\n");
        return -1;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, onTranslate);
    qemu_plugin_register_atexit_cb(id, onExit, NULL);
    return 0;
}
