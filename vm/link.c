// The host's end of scripts/box-vm exec: sends one command to the guest's
// agent (vm/agent.c) through the unix socket of qemu's virtio-serial port,
// passes its own standard input there, writes the command's output and error
// to its own, and exits with the command's status (vm/protocol.h).
//
//   link SOCKET BOOT_SECONDS CWD [OPTION]... -- COMMAND [ARG]...
//     --share DIR     a folder the command sees at its own path
//     --qemu-pid PID  the guest's qemu: fail at once when it ends before the
//                     command started, rather than wait BOOT_SECONDS
//     --tty           a terminal for the command: this one's size, raw mode
//                     on this one while it runs
//
// SOCKET is a path, or @NAME for an abstract socket. BOOT_SECONDS bounds the
// wait until the agent takes the request (qemu may still be starting, the
// guest booting). Exits 125 when box-vm itself fails. BOX_VM_LINK_LOG=FILE
// appends a line for each command: its request's id, its status, the frames
// of other requests each end dropped and the bytes before the agent's answer.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include "protocol.h"

static struct {
    const char* socket;
    double deadline;  // for the agent to take the request
    int qemu;         // a pidfd of the guest's qemu, or -1
    int tty;
    char request[BOXVM_FRAME_MAX];
    uint32_t request_len;
} opt = {.qemu = -1};

static struct {
    int sock, sigfd;
    uint32_t id;
    int started;       // the agent took the request
    int input_open;    // our standard input has not ended
    uint32_t credit;   // input bytes the agent can take now
    int open_out[3];   // which of our standard output and error still take bytes
    uint32_t dropped;  // frames of other requests
    struct boxvm_reader from_agent;
    struct boxvm_queue to_agent;
} conn = {.sock = -1, .sigfd = -1, .input_open = 1, .credit = BOXVM_INPUT_WINDOW, .open_out = {0, 1, 1}};

static struct termios saved_terminal;
static int terminal_raw;

// The caller's terminal as it was, at every end of this program.
static void restore_terminal(void) {
    if (terminal_raw) tcsetattr(0, TCSAFLUSH, &saved_terminal);
    terminal_raw = 0;
}

static void fail(const char* what) {
    restore_terminal();
    fprintf(stderr, "box-vm: %s\n", what);
    exit(BOXVM_STATUS_FAILED);
}

static void put(char letter, const char* text) {
    const size_t n = strlen(text) + 1;
    if (opt.request_len + 1 + n > sizeof opt.request) fail("the command line is too long");
    opt.request[opt.request_len] = letter;
    memcpy(opt.request + opt.request_len + 1, text, n);
    opt.request_len += (uint32_t)(1 + n);
}

static void watch_qemu(const char* pid) {
    opt.qemu = (int)syscall(SYS_pidfd_open, (pid_t)atoi(pid), 0);
    if (opt.qemu < 0) fail("qemu ended before the guest came up");
}

static void parse_arguments(int argc, char** argv) {
    if (argc < 6) {
        fprintf(stderr, "usage: link SOCKET BOOT_SECONDS CWD [OPTION]... -- COMMAND [ARG]...\n");
        exit(BOXVM_STATUS_FAILED);
    }
    opt.socket = argv[1];
    opt.deadline = boxvm_now() + atof(argv[2]);
    put('c', argv[3]);
    int i = 4;
    for (; i < argc && strcmp(argv[i], "--") != 0; i++) {
        if (strcmp(argv[i], "--tty") == 0) {
            opt.tty = 1;
            continue;
        }
        if (i + 1 >= argc) fail("link: bad arguments");
        if (strcmp(argv[i], "--share") == 0)
            put('s', argv[++i]);
        else if (strcmp(argv[i], "--qemu-pid") == 0)
            watch_qemu(argv[++i]);
        else
            fail("link: bad arguments");
    }
    if (i + 1 >= argc) fail("link: no command");
    for (i++; i < argc; i++) put('a', argv[i]);
}

static void check_qemu(int timeout_ms) {
    struct pollfd p = {opt.qemu, POLLIN, 0};
    if (opt.qemu >= 0 && poll(&p, 1, timeout_ms) > 0) fail("qemu ended before the guest came up");
    if (opt.qemu < 0 && timeout_ms > 0) poll(NULL, 0, timeout_ms);
}

// Connects, retrying while qemu has not made the socket yet.
static void connect_agent(void) {
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const char* name = opt.socket;
    socklen_t len;
    if (name[0] == '@') {
        if (strlen(name) > sizeof addr.sun_path - 1) fail("socket name too long");
        memcpy(addr.sun_path + 1, name + 1, strlen(name) - 1);
        len = (socklen_t)(offsetof(struct sockaddr_un, sun_path) + strlen(name));
    } else {
        if (strlen(name) >= sizeof addr.sun_path) fail("socket path too long");
        strcpy(addr.sun_path, name);
        len = (socklen_t)sizeof addr;
    }
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) fail("no socket");
        if (connect(fd, (struct sockaddr*)&addr, len) == 0) {
            fcntl(fd, F_SETFL, O_NONBLOCK);
            conn.sock = fd;
            return;
        }
        close(fd);
        check_qemu(0);
        if (boxvm_now() > opt.deadline) fail("the guest did not come up (no socket)");
        check_qemu(20);
    }
}

static void terminal_size(unsigned char out[8]) {
    struct winsize w = {0};
    if (ioctl(0, TIOCGWINSZ, &w) != 0) ioctl(1, TIOCGWINSZ, &w);
    boxvm_put32(out, w.ws_row);
    boxvm_put32(out + 4, w.ws_col);
}

// With --tty: the size and TERM go with the request; the caller's terminal
// passes every key through while the command runs, and its size's changes
// (and the signals that end this program, to give the terminal back) come on
// a descriptor.
static void setup_terminal(void) {
    if (!opt.tty) return;
    unsigned char size[8];
    terminal_size(size);
    char text[32];
    snprintf(text, sizeof text, "%u %u", boxvm_get32(size), boxvm_get32(size + 4));
    put('w', text);
    put('t', getenv("TERM") ? getenv("TERM") : "");
    sigset_t s;
    sigemptyset(&s);
    int signals[] = {SIGWINCH, SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (size_t i = 0; i < sizeof signals / sizeof *signals; i++) sigaddset(&s, signals[i]);
    sigprocmask(SIG_BLOCK, &s, NULL);
    conn.sigfd = signalfd(-1, &s, SFD_NONBLOCK | SFD_CLOEXEC);
    if (tcgetattr(0, &saved_terminal) == 0) {
        struct termios raw = saved_terminal;
        cfmakeraw(&raw);
        terminal_raw = 1;
        atexit(restore_terminal);
        tcsetattr(0, TCSAFLUSH, &raw);
    }
}

static void on_signal(void) {
    struct signalfd_siginfo si;
    while (read(conn.sigfd, &si, sizeof si) == sizeof si) {
        if (si.ssi_signo == SIGWINCH) {
            unsigned char size[8];
            terminal_size(size);
            boxvm_queue_frame(&conn.to_agent, 'W', conn.id, size, 8);
            continue;
        }
        restore_terminal();  // and ends as the signal says
        signal((int)si.ssi_signo, SIG_DFL);
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, (int)si.ssi_signo);
        sigprocmask(SIG_UNBLOCK, &s, NULL);
        raise((int)si.ssi_signo);
    }
}

// Zeros first: they end a frame a killed caller cut, whatever length its
// head claimed; the agent then looks for the request's mark.
static void send_request(void) {
    while (getrandom(&conn.id, sizeof conn.id, 0) != sizeof conn.id || conn.id == 0) {
    }
    static const unsigned char zeros[BOXVM_PAD_LEN];
    boxvm_queue_bytes(&conn.to_agent, zeros, sizeof zeros);
    boxvm_queue_bytes(&conn.to_agent, BOXVM_SYNC, BOXVM_MARK_LEN);
    boxvm_queue_frame(&conn.to_agent, 'R', conn.id, opt.request, opt.request_len);
}

static void write_log(int status, uint32_t agent_dropped) {
    const char* path = getenv("BOX_VM_LINK_LOG");
    FILE* f = path && *path ? fopen(path, "a") : NULL;
    if (!f) return;
    fprintf(f, "request %08x status %d dropped-by-agent %u dropped-by-link %u stale-bytes %llu\n", conn.id,
            status, agent_dropped, conn.dropped, (unsigned long long)conn.from_agent.skipped);
    fclose(f);
}

static void take_output(int fd, const struct boxvm_frame* f) {
    if (!conn.open_out[fd] || boxvm_write_all(fd, f->payload, f->len) == 0) return;
    // Its reader went away: the command's next write gets what a pipeline's would.
    conn.open_out[fd] = 0;
    unsigned char which = (unsigned char)fd;
    boxvm_queue_frame(&conn.to_agent, 'P', conn.id, &which, 1);
}

static void take_frame(const struct boxvm_frame* f) {
    if (!conn.started && (f->id != conn.id || f->type != 'H')) {
        conn.dropped++;  // a dead caller's: the mark is looked for again
        boxvm_reader_refuse(&conn.from_agent, f);
        return;
    }
    if (f->id != conn.id) {
        conn.dropped++;
        return;
    }
    switch (f->type) {
        case 'H':
            conn.started = 1;
            break;
        case 'O':
        case 'E':
            take_output(f->type == 'O' ? 1 : 2, f);
            break;
        case 'C':
            if (f->len == 4) conn.credit += boxvm_get32(f->payload);
            break;
        case 'S': {
            int status = f->len == 8 ? (int)boxvm_get32(f->payload) : BOXVM_STATUS_FAILED;
            write_log(status, f->len == 8 ? boxvm_get32(f->payload + 4) : 0);
            restore_terminal();
            exit(status);
        }
    }
}

static void read_agent(void) {
    for (;;) {
        ssize_t n = boxvm_reader_fill(&conn.from_agent, conn.sock);
        if (n == 0)
            fail(conn.started ? "the guest went away before the command ended" : "the guest went away");
        if (n < 0) return;
        struct boxvm_frame f;
        while (boxvm_reader_next(&conn.from_agent, &f)) take_frame(&f);
    }
}

static void read_input(void) {
    static char chunk[BOXVM_FRAME_MAX];
    size_t want = conn.credit < sizeof chunk ? conn.credit : sizeof chunk;
    ssize_t n = read(0, chunk, want);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n > 0) {
        conn.credit -= (uint32_t)n;
        boxvm_queue_frame(&conn.to_agent, 'I', conn.id, chunk, (uint32_t)n);
    } else {  // its end, or an input that cannot be read: ended for the command
        conn.input_open = 0;
        boxvm_queue_frame(&conn.to_agent, 'i', conn.id, NULL, 0);
    }
}

// Both ways at once until the status comes: what the agent sends is always
// read, our input only as far as the agent's credit goes.
static void relay(void) {
    for (;;) {
        if (boxvm_queue_flush(&conn.to_agent, conn.sock) != 0) fail("the guest went away");
        int reading = conn.started && conn.input_open && conn.credit > 0 &&
                      boxvm_queued(&conn.to_agent) < BOXVM_PAD_LEN;
        struct pollfd p[4] = {
            {conn.sock, (short)(POLLIN | (boxvm_queued(&conn.to_agent) ? POLLOUT : 0)), 0},
            {reading ? 0 : -1, POLLIN, 0},
            {conn.sigfd, POLLIN, 0},
            {conn.started ? -1 : opt.qemu, POLLIN, 0},
        };
        int timeout = conn.started ? -1 : (int)((opt.deadline - boxvm_now()) * 1000);
        if (!conn.started && timeout <= 0) fail("the guest did not come up (no answer)");
        if (poll(p, 4, timeout) < 0 && errno != EINTR) fail("poll");
        if (p[0].revents) read_agent();
        if (p[1].revents) read_input();
        if (p[2].revents) on_signal();
        if (p[3].revents && !conn.started) fail("qemu ended before the guest came up");
    }
}

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    parse_arguments(argc, argv);
    boxvm_reader_init(&conn.from_agent, BOXVM_ANSWER, "HOECS");
    connect_agent();
    setup_terminal();
    send_request();
    relay();
}
