// The host's end of scripts/box-vm exec: sends one command to the guest's
// agent (vm/agent.c) through the unix socket of qemu's virtio-serial port,
// passes its own standard input there, writes the command's output and error
// to its own, and exits with the command's status (vm/protocol.h).
//
//   link SOCKET BOOT_SECONDS CWD [--share DIR]... -- COMMAND [ARG]...
//
// SOCKET is a path, or @NAME for an abstract socket. BOOT_SECONDS bounds the
// wait until the agent takes the request (qemu may still be starting, the
// guest booting). Exits 125 when box-vm itself fails.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "protocol.h"

static int fail(const char* what) {
    fprintf(stderr, "box-vm: %s\n", what);
    exit(BOXVM_STATUS_FAILED);
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

struct request {
    char data[BOXVM_FRAME_MAX];
    size_t len;
};

static void put(struct request* req, char letter, const char* text) {
    const size_t n = strlen(text) + 1;
    if (req->len + 1 + n > sizeof req->data) fail("the command line is too long");
    req->data[req->len] = letter;
    memcpy(req->data + req->len + 1, text, n);
    req->len += 1 + n;
}

// Connects, retrying while qemu has not made the socket yet.
static int connect_agent(const char* name, double deadline) {
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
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
        if (connect(fd, (struct sockaddr*)&addr, len) == 0) return fd;
        close(fd);
        if (now() > deadline) fail("the guest did not come up (no socket)");
        struct timespec t = {0, 20 * 1000000L};
        nanosleep(&t, NULL);
    }
}

int main(int argc, char** argv) {
    if (argc < 6) {
        fprintf(stderr, "usage: link SOCKET BOOT_SECONDS CWD [--share DIR]... -- COMMAND [ARG]...\n");
        return BOXVM_STATUS_FAILED;
    }
    signal(SIGPIPE, SIG_IGN);
    const double deadline = now() + atof(argv[2]);

    static struct request req;
    put(&req, 'c', argv[3]);
    int i = 4;
    for (; i < argc && strcmp(argv[i], "--") != 0; i++) {
        if (strcmp(argv[i], "--share") != 0 || i + 1 >= argc) fail("link: bad arguments");
        put(&req, 's', argv[++i]);
    }
    if (i + 1 >= argc) fail("link: no command");
    for (i++; i < argc; i++) put(&req, 'a', argv[i]);

    int sock = connect_agent(argv[1], deadline);
    if (boxvm_write_all(sock, BOXVM_SYNC, BOXVM_SYNC_LEN) != 0 ||
        boxvm_send_frame(sock, 'R', req.data, (uint32_t)req.len) != 0)
        fail("the guest went away");

    int started = 0, stdin_open = 1, out_ok = 1, err_ok = 1;
    static char chunk[BOXVM_FRAME_MAX];
    for (;;) {
        struct pollfd p[2] = {{sock, POLLIN, 0}, {started && stdin_open ? 0 : -1, POLLIN, 0}};
        int timeout = started ? -1 : (int)((deadline - now()) * 1000);
        if (!started && timeout <= 0) fail("the guest did not come up (no answer)");
        int r = poll(p, 2, timeout);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) continue;
        if (p[1].revents) {
            ssize_t n = read(0, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                if (boxvm_send_frame(sock, 'I', chunk, (uint32_t)n) != 0) fail("the guest went away");
            } else {
                stdin_open = 0;
                if (boxvm_send_frame(sock, 'i', NULL, 0) != 0) fail("the guest went away");
            }
        }
        if (p[0].revents) {
            unsigned char head[5];
            if (boxvm_read_all(sock, head, 5) != 0) fail("the guest went away before the command ended");
            uint32_t n = boxvm_get32(head + 1);
            if (n > sizeof chunk || (n && boxvm_read_all(sock, chunk, n) != 0))
                fail("the guest went away before the command ended");
            switch (head[0]) {
                case 'H':
                    started = 1;
                    break;
                case 'O':  // a reader that went away gets no more; the command runs on
                    if (out_ok && boxvm_write_all(1, chunk, n) != 0) out_ok = 0;
                    break;
                case 'E':
                    if (err_ok && boxvm_write_all(2, chunk, n) != 0) err_ok = 0;
                    break;
                case 'S':
                    return n == 4 ? (int)boxvm_get32((unsigned char*)chunk) : BOXVM_STATUS_FAILED;
                default:
                    fail("the guest's agent said something unknown");
            }
        }
    }
}
