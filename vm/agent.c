// The guest's agent: process 1 of the PowerPC guest once vm/init has mounted
// what it needs. It runs the commands of scripts/box-vm, one at a time, as
// the host's link (vm/link.c) asks over a virtio-serial port, and passes
// their standard input, output, error and status (vm/protocol.h).
//
// Each command gets a mount namespace of its own, in which the folders it
// shares are bound at their own paths from /.host (the host's root, shared
// by 9p) and /.host itself is gone: it sees its shares, nothing else of the
// host. It runs in a session of its own; when it ends, what is left of its
// process group is killed, and when the link goes away (the caller was
// killed) so is the group. As process 1 the agent reaps every orphan.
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
#include <sys/mount.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "protocol.h"

#define HOST_ROOT "/.host"

static int port = -1;

static void pause_ms(int ms) {
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

// Reads up to n bytes; 0 when the host's end is not connected (the port
// reads as empty then, without blocking).
static ssize_t port_read(void* buf, size_t n) {
    ssize_t r;
    while ((r = read(port, buf, n)) < 0 && errno == EINTR) {
    }
    return r;
}

static void reap_orphans(void) {
    while (waitpid(-1, NULL, WNOHANG) > 0) {
    }
}

// Waits for the next request's sync bytes, reading and dropping whatever
// came before them (what a finished or killed caller left in the stream).
static void wait_for_sync(void) {
    char window[BOXVM_SYNC_LEN] = {0};
    size_t seen = 0;
    for (;;) {
        char c;
        ssize_t r = port_read(&c, 1);
        if (r <= 0) {  // nobody connected: look again shortly
            reap_orphans();
            seen = 0;
            pause_ms(5);
            continue;
        }
        memmove(window, window + 1, BOXVM_SYNC_LEN - 1);
        window[BOXVM_SYNC_LEN - 1] = c;
        if (seen < BOXVM_SYNC_LEN) seen++;
        if (seen == BOXVM_SYNC_LEN && memcmp(window, BOXVM_SYNC, BOXVM_SYNC_LEN) == 0) return;
    }
}

struct request {
    char* cwd;
    char** shares;
    int share_count;
    char** argv;
};

static int parse_request(char* payload, uint32_t len, struct request* req) {
    int strings = 0;
    for (uint32_t i = 0; i < len; i++)
        if (payload[i] == '\0') strings++;
    if (len == 0 || payload[len - 1] != '\0') return -1;
    req->cwd = NULL;
    req->shares = calloc((size_t)strings + 1, sizeof(char*));
    req->argv = calloc((size_t)strings + 1, sizeof(char*));
    req->share_count = 0;
    int argc = 0;
    for (char* p = payload; p < payload + len; p += strlen(p) + 1) {
        if (*p == 'c') req->cwd = p + 1;
        if (*p == 's') req->shares[req->share_count++] = p + 1;
        if (*p == 'a') req->argv[argc++] = p + 1;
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

// In the child, before exec: only its shares of the host, its folder, its
// descriptors, default signals.
static void child_setup(struct request* req, int in, int out, int err) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, NULL);
    for (int s = 1; s < NSIG; s++) signal(s, SIG_DFL);

    if (unshare(CLONE_NEWNS) != 0 || mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0) {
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
    int shared = 0;
    for (int i = 0; i < req->share_count; i++) shared |= within(req->cwd, req->shares[i]);
    if (!shared || chdir(req->cwd) != 0) chdir("/");

    execvp(req->argv[0], req->argv);
    int e = errno;
    fprintf(stderr, "box-vm: cannot run %s: %s\n", req->argv[0], strerror(e));
    _exit(e == ENOENT ? 127 : 126);
}

struct buffer {
    char data[BOXVM_FRAME_MAX];
    size_t len, off;
};

// Runs one request to its end; returns the status to report, or -1 when the
// link went away first.
static int run(struct request* req, int sigfd) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return BOXVM_STATUS_FAILED;
    pid_t child = fork();
    if (child == 0) child_setup(req, in[0], out[1], err[1]);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (child < 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return BOXVM_STATUS_FAILED;
    }
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    boxvm_send_frame(port, 'H', NULL, 0);

    static struct buffer input;
    input.len = input.off = 0;
    int in_fd = in[1], out_fd = out[0], err_fd = err[0];
    int stdin_ended = 0, linked = 1, status = -1;
    time_t ended_at = 0;
    for (;;) {
        if (status >= 0 && out_fd < 0 && err_fd < 0) break;
        // A process that left the group may hold the pipes: given up on soon.
        if (status >= 0 && time(NULL) - ended_at > 2) break;
        struct pollfd p[5];
        int n = 0;
        int want_input = linked && input.len == 0;
        p[n++] = (struct pollfd){sigfd, POLLIN, 0};
        // Without POLLIN asked, POLLHUP still tells that the link went away.
        p[n++] = (struct pollfd){linked ? port : -1, want_input ? POLLIN : 0, 0};
        p[n++] = (struct pollfd){out_fd, POLLIN, 0};
        p[n++] = (struct pollfd){err_fd, POLLIN, 0};
        p[n++] = (struct pollfd){input.len > 0 ? in_fd : -1, POLLOUT, 0};
        int timeout = status >= 0 ? 100 : -1;
        if (poll(p, (nfds_t)n, timeout) < 0 && errno != EINTR) break;

        if (p[0].revents) {
            struct signalfd_siginfo si;
            while (read(sigfd, &si, sizeof si) > 0) {
            }
            int ws;
            pid_t w;
            while ((w = waitpid(-1, &ws, WNOHANG)) > 0) {
                if (w != child) continue;
                status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
                ended_at = time(NULL);
                kill(-child, SIGKILL);  // what it left running in its group
                if (in_fd >= 0) close(in_fd);
                in_fd = -1;
                input.len = 0;
            }
        }
        if (p[1].revents & POLLIN) {
            unsigned char head[5];
            if (boxvm_read_all(port, head, 5) != 0) {
                linked = 0;
            } else {
                uint32_t len = boxvm_get32(head + 1);
                if (len > BOXVM_FRAME_MAX || (len && boxvm_read_all(port, input.data, len) != 0)) {
                    linked = 0;
                } else if (head[0] == 'I' && in_fd >= 0) {
                    input.len = len;
                    input.off = 0;
                } else if (head[0] == 'i') {
                    stdin_ended = 1;
                }
            }
            if (!linked) kill(-child, SIGKILL);           // its caller is gone
        } else if (p[1].revents & (POLLHUP | POLLERR)) {  // its caller is gone
            linked = 0;
            kill(-child, SIGKILL);
        }
        if (input.len > 0 && in_fd >= 0 && (p[4].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = write(in_fd, input.data + input.off, input.len - input.off);
            if (w > 0) input.off += (size_t)w;
            if (w < 0 && errno != EAGAIN && errno != EINTR) input.off = input.len;  // it closed its input
            if (input.off >= input.len) input.len = input.off = 0;
        }
        if (stdin_ended && input.len == 0 && in_fd >= 0) {
            close(in_fd);
            in_fd = -1;
        }
        for (int k = 2; k <= 3; k++) {
            int* fd = k == 2 ? &out_fd : &err_fd;
            if (*fd < 0 || !(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[BOXVM_FRAME_MAX];
            ssize_t r = read(*fd, chunk, sizeof chunk);
            if (r > 0) {
                if (linked && boxvm_send_frame(port, k == 2 ? 'O' : 'E', chunk, (uint32_t)r) != 0) linked = 0;
            } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
                close(*fd);
                *fd = -1;
            }
        }
    }
    if (in_fd >= 0) close(in_fd);
    if (out_fd >= 0) close(out_fd);
    if (err_fd >= 0) close(err_fd);
    if (status < 0) {  // the link went away and the loop gave up: end it all
        kill(-child, SIGKILL);
        int ws;
        waitpid(child, &ws, 0);
        return -1;
    }
    return linked ? status : -1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: agent PORT\n");
        return 2;
    }
    // SIGCHLD read from a descriptor, so that a child's end wakes the poll.
    sigset_t chld;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    sigprocmask(SIG_BLOCK, &chld, NULL);
    int sigfd = signalfd(-1, &chld, SFD_NONBLOCK | SFD_CLOEXEC);
    signal(SIGPIPE, SIG_IGN);
    while ((port = open(argv[1], O_RDWR | O_CLOEXEC)) < 0) pause_ms(10);

    static char payload[BOXVM_FRAME_MAX + 1];
    for (;;) {
        wait_for_sync();
        unsigned char head[5];
        if (boxvm_read_all(port, head, 5) != 0 || head[0] != 'R') continue;
        uint32_t len = boxvm_get32(head + 1);
        if (len > BOXVM_FRAME_MAX || boxvm_read_all(port, payload, len) != 0) continue;
        struct request req;
        if (parse_request(payload, len, &req) != 0) continue;
        int status = run(&req, sigfd);
        free(req.shares);
        free(req.argv);
        if (status >= 0) {
            unsigned char s[4];
            boxvm_put32(s, (uint32_t)status);
            boxvm_send_frame(port, 'S', s, 4);
        }
        reap_orphans();
    }
}
