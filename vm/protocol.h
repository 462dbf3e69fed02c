// What scripts/box-vm's two ends say to each other over the guest's
// virtio-serial port: the host's link (vm/link.c) and the guest's agent
// (vm/agent.c). A byte stream of frames: a type byte, a 4-byte big-endian
// length, the payload. Each request starts with kSync, so that the agent can
// find it again after a caller that was killed in the middle of a frame.
//
// link -> agent: kSync, 'R' (the request), then 'I' (standard input bytes)
//                and 'i' (its end)
// agent -> link: 'H' (the command starts), 'O' and 'E' (its standard output
//                and error), 'S' (its status, a 4-byte big-endian number)
//
// The request's payload is NUL-terminated strings, each after a letter: 'c'
// the working folder, 's' a shared folder, 'a' an argument.
#pragma once
#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#define BOXVM_SYNC \
    "\x7f"         \
    "box-vm request\x01"
#define BOXVM_SYNC_LEN 16
#define BOXVM_FRAME_MAX (64 * 1024)

// Status of a request that box-vm itself could not carry out (as env(1) and
// docker give 125): the guest did not come up, or went away.
#define BOXVM_STATUS_FAILED 125

static inline void boxvm_put32(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

static inline uint32_t boxvm_get32(const unsigned char* p) {
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

// The whole of `len` bytes written, or read (0; -1 on an error or an end).
static inline int boxvm_write_all(int fd, const void* data, size_t len) {
    size_t done = 0;
    while (done < len) {
        ssize_t w = write(fd, (const char*)data + done, len - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return -1;
        done += (size_t)w;
    }
    return 0;
}

static inline int boxvm_read_all(int fd, void* data, size_t len) {
    size_t done = 0;
    while (done < len) {
        ssize_t r = read(fd, (char*)data + done, len - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        done += (size_t)r;
    }
    return 0;
}

// One frame in one write: a frame is never split by the sender.
static inline int boxvm_send_frame(int fd, char type, const void* data, uint32_t len) {
    unsigned char frame[5 + BOXVM_FRAME_MAX];
    if (len > BOXVM_FRAME_MAX) return -1;
    frame[0] = (unsigned char)type;
    boxvm_put32(frame + 1, len);
    if (len) memcpy(frame + 5, data, len);
    return boxvm_write_all(fd, frame, 5 + (size_t)len);
}
