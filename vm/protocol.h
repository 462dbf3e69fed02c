// What scripts/box-vm's two ends say to each other over the guest's
// virtio-serial port: the host's link (vm/link.c) and the guest's agent
// (vm/agent.c). Each way is a byte stream of frames: a type byte, the
// request's id (4 bytes, big-endian), the payload's length (4 bytes), the
// payload. Both ends read it as a stream: the port cuts writes (at 32 KiB)
// wherever it likes.
//
// The port outlives its callers: a killed caller can leave the half of a
// frame, and the agent can be writing the frames of a dead request when the
// next caller connects. So each caller picks a random id, and every frame
// names it; each end drops (and counts) what names another.
//
// link -> agent: zeros (BOXVM_PAD_LEN: they end any frame a killed caller
//                cut, whatever length it claimed), BOXVM_SYNC, then
//                'R' the request; 'I' standard input bytes, 'i' its end;
//                'W' the terminal's size (two 4-byte numbers, rows and
//                columns); 'P' a reader of ours went away (one byte, 1 for
//                standard output, 2 for error)
// agent -> link: BOXVM_ANSWER, then 'H' (the command starts), 'O' and 'E'
//                (its standard output and error), 'C' (a 4-byte count of
//                input bytes taken: the link sends no more than
//                BOXVM_INPUT_WINDOW ahead of them), 'S' (its status and the
//                frames of other requests the agent dropped, two 4-byte
//                numbers)
//
// The request's payload is NUL-terminated strings, each after a letter: 'c'
// the working folder, 's' a shared folder, 'a' an argument, 't' a terminal
// for the command (its TERM), 'w' that terminal's size ("ROWS COLUMNS").
#pragma once
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define BOXVM_SYNC \
    "\x7f"         \
    "box-vm request\x01"
#define BOXVM_ANSWER \
    "\x7f"           \
    "box-vm answer\x02\x02"
#define BOXVM_MARK_LEN 16
#define BOXVM_HEAD_LEN 9
#define BOXVM_FRAME_MAX (64 * 1024)
#define BOXVM_PAD_LEN (BOXVM_HEAD_LEN + BOXVM_FRAME_MAX)
#define BOXVM_INPUT_WINDOW (256 * 1024)

// Status of a request that box-vm itself could not carry out (as env(1) and
// docker give 125): the guest did not come up, or went away.
#define BOXVM_STATUS_FAILED 125

static inline double boxvm_now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static inline void boxvm_put32(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

static inline uint32_t boxvm_get32(const unsigned char* p) {
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

// The whole of `len` bytes written, waiting on a descriptor another process
// made non-blocking (0; -1 on an error).
static inline int boxvm_write_all(int fd, const void* data, size_t len) {
    size_t done = 0;
    while (done < len) {
        ssize_t w = write(fd, (const char*)data + done, len - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            struct pollfd p = {fd, POLLOUT, 0};
            poll(&p, 1, -1);
            continue;
        }
        if (w <= 0) return -1;
        done += (size_t)w;
    }
    return 0;
}

// What one end has yet to write to the other, whole frames queued and
// written as the descriptor takes them.
struct boxvm_queue {
    unsigned char* data;
    size_t off, len, cap;
};

static inline size_t boxvm_queued(const struct boxvm_queue* q) {
    return q->len - q->off;
}

static inline void boxvm_queue_clear(struct boxvm_queue* q) {
    q->off = q->len = 0;
}

static inline void boxvm_queue_bytes(struct boxvm_queue* q, const void* data, size_t len) {
    if (q->off > 0 && q->off == q->len) q->off = q->len = 0;
    if (q->len + len > q->cap) {
        memmove(q->data, q->data + q->off, q->len - q->off);
        q->len -= q->off;
        q->off = 0;
        while (q->len + len > q->cap) q->cap = q->cap ? 2 * q->cap : 2 * BOXVM_PAD_LEN;
        q->data = (unsigned char*)realloc(q->data, q->cap);
        if (!q->data) abort();
    }
    memcpy(q->data + q->len, data, len);
    q->len += len;
}

static inline void boxvm_queue_frame(struct boxvm_queue* q, char type, uint32_t id, const void* data,
                                     uint32_t len) {
    unsigned char head[BOXVM_HEAD_LEN];
    head[0] = (unsigned char)type;
    boxvm_put32(head + 1, id);
    boxvm_put32(head + 5, len);
    boxvm_queue_bytes(q, head, sizeof head);
    if (len) boxvm_queue_bytes(q, data, len);
}

// Writes what the descriptor (non-blocking) takes now: 0, or -1 when it is
// gone.
static inline int boxvm_queue_flush(struct boxvm_queue* q, int fd) {
    while (boxvm_queued(q) > 0) {
        ssize_t w = write(fd, q->data + q->off, boxvm_queued(q));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) return 0;
        if (w <= 0) return -1;
        q->off += (size_t)w;
    }
    return 0;
}

// The frames of a stream, found again after a mark (BOXVM_SYNC or
// BOXVM_ANSWER) when what came before cannot be trusted.
struct boxvm_frame {
    char type;
    uint32_t id, len;
    const unsigned char* payload;
};

struct boxvm_reader {
    unsigned char data[2 * BOXVM_PAD_LEN];
    size_t len, used;   // bytes held; of them, the frame handed out last
    int framed;         // 0 while looking for the mark
    const char* mark;   // BOXVM_SYNC or BOXVM_ANSWER
    const char* types;  // the frame types this end takes
    uint64_t skipped;   // bytes passed over while looking for the mark
};

static inline void boxvm_reader_init(struct boxvm_reader* r, const char* mark, const char* types) {
    r->len = r->used = 0;
    r->framed = 0;
    r->mark = mark;
    r->types = types;
    r->skipped = 0;
}

// Reads what a (non-blocking) descriptor holds: the bytes read, 0 at its
// end, -1 when it has none now.
static inline ssize_t boxvm_reader_fill(struct boxvm_reader* r, int fd) {
    memmove(r->data, r->data + r->used, r->len - r->used);
    r->len -= r->used;
    r->used = 0;
    ssize_t n;
    while ((n = read(fd, r->data + r->len, sizeof r->data - r->len)) < 0 && errno == EINTR) {
    }
    if (n > 0) r->len += (size_t)n;
    return n < 0 ? -1 : n;
}

// Looks for the mark again from the byte after the frame head it stands on.
static inline void boxvm_reader_lose(struct boxvm_reader* r) {
    r->framed = 0;
    r->used = r->used < r->len ? r->used + 1 : r->used;
}

// The frame handed out last is none of this end's (a mark inside another
// request's bytes): its length is not trusted, the mark is looked for again.
static inline void boxvm_reader_refuse(struct boxvm_reader* r, const struct boxvm_frame* f) {
    r->used -= BOXVM_HEAD_LEN + (size_t)f->len;
    boxvm_reader_lose(r);
}

// The next whole frame (1), valid until the next call; 0 when more bytes
// must be read first.
static inline int boxvm_reader_next(struct boxvm_reader* r, struct boxvm_frame* f) {
    for (;;) {
        size_t held = r->len - r->used;
        const unsigned char* p = r->data + r->used;
        if (!r->framed) {
            const unsigned char* m = (const unsigned char*)memmem(p, held, r->mark, BOXVM_MARK_LEN);
            if (!m) {  // keep what could be the start of a mark
                if (held < BOXVM_MARK_LEN) return 0;
                r->skipped += held - (BOXVM_MARK_LEN - 1);
                r->used = r->len - (BOXVM_MARK_LEN - 1);
                return 0;
            }
            r->skipped += (size_t)(m - p);
            r->used += (size_t)(m - p) + BOXVM_MARK_LEN;
            r->framed = 1;
            continue;
        }
        if (held < BOXVM_HEAD_LEN) return 0;
        uint32_t len = boxvm_get32(p + 5);
        if (p[0] == 0 || !strchr(r->types, p[0]) || len > BOXVM_FRAME_MAX) {
            boxvm_reader_lose(r);
            continue;
        }
        if (held < BOXVM_HEAD_LEN + (size_t)len) return 0;
        f->type = (char)p[0];
        f->id = boxvm_get32(p + 1);
        f->len = len;
        f->payload = p + BOXVM_HEAD_LEN;
        r->used += BOXVM_HEAD_LEN + (size_t)len;
        return 1;
    }
}
