// The guest's agent: process 1 of the PowerPC guest once vm/init has mounted
// what it needs. It runs the commands of scripts/box-vm, one at a time, as
// the host's link (vm/link.c) asks over a virtio-serial port, and passes
// their standard input, output, error and status (vm/protocol.h).
//
// Each command gets a PID and a mount namespace of its own: its process 1 is
// a small reaper of the agent's, the folders it shares are bound at their
// own paths from /.host (the host's root, shared by 9p), /.host itself is
// gone and /proc shows its own processes only, so that nothing, not even
// /proc/1/root, reaches the rest of the host. When the command ends, the
// reaper ends and the kernel kills whatever the command left; when its caller
// goes (the link's end closes, or another request comes), the agent kills
// the reaper at once, drops what it had to send and serves the next request.
//
// The agent never blocks: the port is written without blocking (a port with
// no host takes nothing), and both directions move at once, standard input
// bounded by the credit the agent grants.
//
//   agent PORT    # the port's device, /dev/vportNpM
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "protocol.h"

#define HOST_ROOT "/.host"
// What the agent holds of a command's output before it stops reading more.
#define OUTPUT_HELD (2 * BOXVM_FRAME_MAX)
#define HOST_GRACE_SECONDS 0.25

struct request {
    char* cwd;
    char** shares;
    int share_count;
    char** argv;
    char* term;  // a terminal was asked for: its TERM
    struct winsize size;
};

// The command being served, or the last one.
static struct command {
    uint32_t id;
    int serving;               // its answer is not complete yet
    pid_t reaper;              // its namespace's process 1; 0 once reaped
    int status;                // once reaped
    int in, out, err;          // the agent's ends; -1 once closed
    int pty;                   // in and out are a terminal's master
    struct boxvm_queue input;  // for its standard input
    int input_end;             // its caller's input ended
    uint32_t taken;            // input bytes it took, not yet credited
    char payload[BOXVM_FRAME_MAX + 1];
    struct request req;
} cmd = {.in = -1, .out = -1, .err = -1};

static int port = -1, sigfd = -1;
static int host;  // whether the port's host end seemed connected
static double host_gone_at;
static uint32_t dropped;  // frames of other requests, since the last answer
static struct boxvm_reader from_host;
static struct boxvm_queue to_host;

static void close_fd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

static int parse_request(char* payload, uint32_t len, struct request* req) {
    int strings = 0;
    for (uint32_t i = 0; i < len; i++)
        if (payload[i] == '\0') strings++;
    if (len == 0 || payload[len - 1] != '\0') return -1;
    free(req->shares);
    free(req->argv);
    memset(req, 0, sizeof *req);
    req->shares = calloc((size_t)strings + 1, sizeof(char*));
    req->argv = calloc((size_t)strings + 1, sizeof(char*));
    int argc = 0;
    for (char* p = payload; p < payload + len; p += strlen(p) + 1) {
        if (*p == 'c') req->cwd = p + 1;
        if (*p == 's') req->shares[req->share_count++] = p + 1;
        if (*p == 'a') req->argv[argc++] = p + 1;
        if (*p == 't') req->term = p + 1;
        if (*p == 'w') sscanf(p + 1, "%hu %hu", &req->size.ws_row, &req->size.ws_col);
    }
    return argc > 0 && req->cwd ? 0 : -1;
}

static void mkdirs(const char* path) {
    char buf[4096];
    snprintf(buf, sizeof buf, "%s", path);
    for (char* p = buf + 1; *p; p++) {
        if (*p != '/') continue;
        *p = '\0';
        mkdir(buf, 0755);
        *p = '/';
    }
    mkdir(buf, 0755);
}

static int by_length(const void* a, const void* b) {
    return (int)strlen(*(char* const*)a) - (int)strlen(*(char* const*)b);
}

// Whether path is dir or lies inside it.
static int within(const char* path, const char* dir) {
    size_t n = strlen(dir);
    return strncmp(path, dir, n) == 0 && (path[n] == '\0' || path[n] == '/' || (n == 1 && dir[0] == '/'));
}

// In the command's new namespaces: its shares bound, the host's root gone, a
// /proc of its own processes.
static void enter_shares(struct request* req) {
    if (mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0) {
        fprintf(stderr, "box-vm: no mount namespace for the command: %s\n", strerror(errno));
        _exit(BOXVM_STATUS_FAILED);
    }
    // Parents before the folders inside them.
    qsort(req->shares, (size_t)req->share_count, sizeof(char*), by_length);
    for (int i = 0; i < req->share_count; i++) {
        char from[4096];
        snprintf(from, sizeof from, HOST_ROOT "%s", req->shares[i]);
        mkdirs(req->shares[i]);
        if (mount(from, req->shares[i], NULL, MS_BIND | MS_REC, NULL) != 0) {
            fprintf(stderr, "box-vm: cannot share %s: %s\n", req->shares[i], strerror(errno));
            _exit(BOXVM_STATUS_FAILED);
        }
    }
    umount2(HOST_ROOT, MNT_DETACH);
    if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, NULL) != 0) {
        fprintf(stderr, "box-vm: no /proc for the command: %s\n", strerror(errno));
        _exit(BOXVM_STATUS_FAILED);
    }
}

// The command itself: a session of its own (its terminal's, with one), its
// folder, default signals.
static void exec_command(struct request* req) {
    setsid();
    if (req->term) ioctl(0, TIOCSCTTY, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, NULL);
    for (int s = 1; s < NSIG; s++) signal(s, SIG_DFL);
    if (req->term && *req->term) setenv("TERM", req->term, 1);
    int shared = 0;
    for (int i = 0; i < req->share_count; i++) shared |= within(req->cwd, req->shares[i]);
    if (!shared || chdir(req->cwd) != 0) chdir("/");
    execvp(req->argv[0], req->argv);
    int e = errno;
    fprintf(stderr, "box-vm: cannot run %s: %s\n", req->argv[0], strerror(e));
    _exit(e == ENOENT ? 127 : 126);
}

// Process 1 of the command's namespaces: starts it, reaps what is orphaned
// there, and ends with its status (the kernel then kills the rest).
static void reaper(struct request* req, int in, int out, int err) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    syscall(SYS_close_range, 3U, ~0U, 0U);
    enter_shares(req);
    pid_t child = fork();
    if (child == 0) exec_command(req);
    if (child < 0) _exit(BOXVM_STATUS_FAILED);
    close(0);  // its input's end and output's start are the command's alone
    close(1);
    close(2);
    for (;;) {
        int ws;
        pid_t w = waitpid(-1, &ws, 0);
        if (w < 0 && errno != EINTR) _exit(BOXVM_STATUS_FAILED);
        if (w == child) _exit(WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws));
    }
}

// The command's standard input, output and error: three pipes, or a
// terminal. The child's ends are returned in theirs.
static int make_stdio(struct request* req, int theirs[3]) {
    if (req->term) {
        int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        int slave = master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0
                        ? open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC)
                        : -1;
        if (slave < 0) {
            close_fd(&master);
            return -1;
        }
        if (req->size.ws_row && req->size.ws_col) ioctl(master, TIOCSWINSZ, &req->size);
        cmd.in = master;
        cmd.out = fcntl(master, F_DUPFD_CLOEXEC, 0);
        theirs[0] = theirs[1] = theirs[2] = slave;
        return 0;
    }
    int p[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    for (int i = 0; i < 3; i++)
        if (pipe2(p[i], O_CLOEXEC)) {
            for (int j = 0; j < i; j++) close(p[j][0]), close(p[j][1]);
            return -1;
        }
    cmd.in = p[0][1];
    cmd.out = p[1][0];
    cmd.err = p[2][0];
    theirs[0] = p[0][0];
    theirs[1] = p[1][1];
    theirs[2] = p[2][1];
    return 0;
}

static void answer(char type, const void* data, uint32_t len) {
    boxvm_queue_frame(&to_host, type, cmd.id, data, len);
}

static void answer_status(int status) {
    unsigned char s[8];
    boxvm_put32(s, (uint32_t)status);
    boxvm_put32(s + 4, dropped);
    answer('S', s, 8);
    dropped = 0;
    cmd.serving = 0;
}

static void close_stdio(int theirs[3]) {
    for (int i = 0; i < 3; i++)
        if (theirs[i] >= 0 && (i == 0 || theirs[i] != theirs[i - 1])) close(theirs[i]);
}

// What could not be started: said on its standard error, status 125.
static void refuse(const char* why) {
    close_fd(&cmd.in);
    close_fd(&cmd.out);
    close_fd(&cmd.err);
    char line[200];
    int n = snprintf(line, sizeof line, "box-vm: %s\n", why);
    answer('E', line, (uint32_t)n);
    answer_status(BOXVM_STATUS_FAILED);
}

// A new request: it gets the port from here on, whatever came before.
static void start_command(uint32_t id, const unsigned char* payload, uint32_t len) {
    boxvm_queue_clear(&to_host);
    boxvm_queue_bytes(&to_host, BOXVM_ANSWER, BOXVM_MARK_LEN);
    cmd.id = id;
    cmd.serving = 1;
    answer('H', NULL, 0);
    memcpy(cmd.payload, payload, len);
    int theirs[3] = {-1, -1, -1};
    if (parse_request(cmd.payload, len, &cmd.req) != 0 || make_stdio(&cmd.req, theirs) != 0) {
        close_stdio(theirs);
        refuse("the guest's agent could not take the command");
        return;
    }
    pid_t pid = (pid_t)syscall(SYS_clone, CLONE_NEWPID | CLONE_NEWNS | SIGCHLD, 0, 0, 0, 0);
    if (pid == 0) reaper(&cmd.req, theirs[0], theirs[1], theirs[2]);
    int e = errno;
    close_stdio(theirs);
    cmd.pty = cmd.req.term != NULL;
    cmd.input_end = 0;
    cmd.taken = 0;
    boxvm_queue_clear(&cmd.input);
    int ours[3] = {cmd.in, cmd.out, cmd.err};
    for (int i = 0; i < 3; i++)
        if (ours[i] >= 0) fcntl(ours[i], F_SETFL, O_NONBLOCK);
    if (pid < 0) {
        char why[160];
        snprintf(why, sizeof why, "no namespaces for the command: %s", strerror(e));
        refuse(why);
        return;
    }
    cmd.reaper = pid;
}

// Its caller is gone: it ends now, nothing more of it is sent.
static void end_command(void) {
    if (cmd.reaper > 0) {
        kill(cmd.reaper, SIGKILL);  // the kernel kills its namespace with it
        while (waitpid(cmd.reaper, NULL, 0) < 0 && errno == EINTR) {
        }
        cmd.reaper = 0;
    }
    close_fd(&cmd.in);
    close_fd(&cmd.out);
    close_fd(&cmd.err);
    boxvm_queue_clear(&cmd.input);
    boxvm_queue_clear(&to_host);
    cmd.serving = 0;
}

static void take_input(const struct boxvm_frame* f) {
    if (f->type == 'i') {
        cmd.input_end = 1;
        if (cmd.pty && cmd.in >= 0) {  // a terminal's end of input is its EOF character
            struct termios t;
            char eof = tcgetattr(cmd.in, &t) == 0 ? (char)t.c_cc[VEOF] : 4;
            boxvm_queue_bytes(&cmd.input, &eof, 1);
        }
    } else if (cmd.in >= 0) {
        boxvm_queue_bytes(&cmd.input, f->payload, f->len);
    } else {
        cmd.taken += f->len;  // it closed its input: dropped, and credited
    }
}

static void take_frame(const struct boxvm_frame* f) {
    if (f->type == 'R') {
        if (cmd.serving) end_command();
        start_command(f->id, f->payload, f->len);
        return;
    }
    if (f->id != cmd.id) {  // what a dead caller left in the port
        dropped++;
        return;
    }
    if (!cmd.serving) return;  // late input of a command that ended
    if (f->type == 'I' || f->type == 'i') take_input(f);
    if (f->type == 'W' && f->len == 8 && cmd.pty && cmd.in >= 0) {
        struct winsize size = {(unsigned short)boxvm_get32(f->payload),
                               (unsigned short)boxvm_get32(f->payload + 4), 0, 0};
        ioctl(cmd.in, TIOCSWINSZ, &size);
    }
    if (f->type == 'P' && f->len == 1) {  // as in a shell's pipeline: its next write gets SIGPIPE
        if (f->payload[0] == 2) close_fd(&cmd.err);
        if (f->payload[0] == 1) close_fd(&cmd.out);
        if (f->payload[0] == 1 && cmd.pty) close_fd(&cmd.in);  // the terminal hangs up
    }
}

// Everything the port holds; a port that reads as ended has no host.
static void read_port(void) {
    for (;;) {
        ssize_t n = boxvm_reader_fill(&from_host, port);
        if (n == 0 && host) host_gone_at = boxvm_now();
        host = n != 0;
        if (n <= 0) return;
        struct boxvm_frame f;
        while (boxvm_reader_next(&from_host, &f)) take_frame(&f);
    }
}

// The port's state comes apart from its data: the driver hears of a host's
// end and of the next host's start later than it takes the next host's
// first bytes, so a request can come before its port reads as ended for a
// moment. A command's caller is gone once the port stayed without a host
// for a while (or once another request came).
static double grace_left(void) {
    return host_gone_at + HOST_GRACE_SECONDS - boxvm_now();
}

static void end_orphan(void) {
    if (!host && cmd.serving && grace_left() <= 0) end_command();
}

static void feed_input(void) {
    while (cmd.in >= 0 && boxvm_queued(&cmd.input) > 0) {
        ssize_t w = write(cmd.in, cmd.input.data + cmd.input.off, boxvm_queued(&cmd.input));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) break;
        if (w <= 0) {  // it closed its input: the rest is dropped
            cmd.taken += (uint32_t)boxvm_queued(&cmd.input);
            boxvm_queue_clear(&cmd.input);
            close_fd(&cmd.in);
            break;
        }
        cmd.input.off += (size_t)w;
        cmd.taken += (uint32_t)w;
    }
    if (cmd.input_end && boxvm_queued(&cmd.input) == 0 && !cmd.pty) close_fd(&cmd.in);
    if (cmd.taken > 0 && cmd.serving) {
        unsigned char n[4];
        boxvm_put32(n, cmd.taken);
        answer('C', n, 4);
        cmd.taken = 0;
    }
}

static void forward_output(int* fd, char type) {
    if (*fd < 0 || boxvm_queued(&to_host) >= OUTPUT_HELD) return;
    static char chunk[BOXVM_FRAME_MAX];
    ssize_t r = read(*fd, chunk, sizeof chunk);
    if (r > 0) {
        if (cmd.serving) answer(type, chunk, (uint32_t)r);
    } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
        close_fd(fd);  // its end (a terminal's master reads EIO once its last user closed it)
        if (cmd.pty && fd == &cmd.out) close_fd(&cmd.in);
    }
}

static void reap(void) {
    struct signalfd_siginfo si;
    while (read(sigfd, &si, sizeof si) > 0) {
    }
    int ws;
    pid_t w;
    while ((w = waitpid(-1, &ws, WNOHANG)) > 0) {
        if (w != cmd.reaper) continue;
        cmd.reaper = 0;
        cmd.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        if (!cmd.pty) close_fd(&cmd.in);
        boxvm_queue_clear(&cmd.input);
    }
}

// Whatever happens next: the port, the command's descriptors, a child's end.
static void wait_for_work(void) {
    struct pollfd p[5] = {{sigfd, POLLIN, 0}};
    int n = 1;
    if (host) p[n++] = (struct pollfd){port, (short)(POLLIN | (boxvm_queued(&to_host) ? POLLOUT : 0)), 0};
    int room = boxvm_queued(&to_host) < OUTPUT_HELD;
    if (cmd.out >= 0 && room) p[n++] = (struct pollfd){cmd.out, POLLIN, 0};
    if (cmd.err >= 0 && room) p[n++] = (struct pollfd){cmd.err, POLLIN, 0};
    if (cmd.in >= 0 && boxvm_queued(&cmd.input)) p[n++] = (struct pollfd){cmd.in, POLLOUT, 0};
    // Without a host the port says so at every poll: a connection is told
    // by SIGIO instead (and looked for each second besides).
    int timeout = host ? -1 : cmd.serving ? 1 + (int)(grace_left() * 1000) : 1000;
    poll(p, (nfds_t)n, timeout);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: agent PORT\n");
        return 2;
    }
    // SIGCHLD and SIGIO read from a descriptor, so that a child's end and a
    // host's connection wake the poll.
    sigset_t wanted;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGCHLD);
    sigaddset(&wanted, SIGIO);
    sigprocmask(SIG_BLOCK, &wanted, NULL);
    sigfd = signalfd(-1, &wanted, SFD_NONBLOCK | SFD_CLOEXEC);
    signal(SIGPIPE, SIG_IGN);
    while ((port = open(argv[1], O_RDWR | O_CLOEXEC | O_NONBLOCK)) < 0) usleep(10000);
    fcntl(port, F_SETOWN, getpid());
    fcntl(port, F_SETFL, O_NONBLOCK | O_ASYNC);
    boxvm_reader_init(&from_host, BOXVM_SYNC, "RIiWP");

    for (;; wait_for_work()) {
        reap();
        read_port();
        end_orphan();
        feed_input();
        forward_output(&cmd.out, 'O');
        forward_output(&cmd.err, 'E');
        if (cmd.serving && cmd.reaper == 0 && cmd.out < 0 && cmd.err < 0) {
            close_fd(&cmd.in);
            answer_status(cmd.status);
        }
        if (host && boxvm_queue_flush(&to_host, port) != 0) boxvm_queue_clear(&to_host);
    }
}
