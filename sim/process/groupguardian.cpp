#include "process/groupguardian.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <initializer_list>

#include "posix/pipepair.h"
#include "posix/uniquefd.h"
#include "process/ownpid.h"
#include "process/processtitle.h"

#ifndef SYS_close_range
#define SYS_close_range 436  // the same number on every machine
#endif

namespace sim {
namespace {

// More groups at once than any run has; a group beyond them is left to its
// leader's parent-death signal.
constexpr int kSlots = 1024;

// What the guardian is told: +1 a group comes, -1 it goes.
struct Record {
    std::int32_t change;
    std::int32_t pgid;
};

// The groups and their guard counts. The handler of a fatal signal reads the
// ids at any moment, so they are atomics written before their count counts.
std::atomic<pid_t> slotGroup[kSlots];
int slotCount[kSlots];

int guardianFd = -1;  // our end of the guardian's socket
ArgvArea titleArea;   // the program's argument strings, for the guardian's title
pid_t guardian = 0;
pid_t guardianOwner = 0;  // the process that started it

bool sendRecord(Record r) {
    const char* p = reinterpret_cast<const char*>(&r);
    size_t left = sizeof r;
    while (left > 0) {
        const ssize_t n = ::send(guardianFd, p, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Appends `text` to the title being built in [at, end); the end stays zero.
char* append(char* at, char* end, const char* text) {
    while (at + 1 < end && *text) *at++ = *text++;
    *at = '\0';
    return at;
}

// Names the guardian for ps, top and pgrep: "boxsim" twice with one command
// line tells nobody which is which, nor whose the guardian is.
void retitleGuardian(pid_t owner) {
    char digits[16];
    char* d = digits + sizeof digits;
    *--d = '\0';
    do *--d = static_cast<char>('0' + owner % 10);
    while ((owner /= 10) > 0 && d > digits);
    char title[128];
    char* at = append(title, title + sizeof title, "boxsim-guardian (ends the child process groups of ");
    at = append(at, title + sizeof title, d);
    append(at, title + sizeof title, " when it goes)");
    retitleProcess(titleArea, "boxsim-guardian", title);
}

// The guardian's life, after a fork: its own copy of memory, no other thread,
// so only plain system calls and no allocation (another thread of ours may
// have held the allocator's lock at the fork).
[[noreturn]] void guard(int fd, pid_t owner) {
    ::setpgid(0, 0);
    retitleGuardian(owner);
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        ::signal(sig, SIG_IGN);
    // Nothing of ours stays open here: a reader of our output must see its end when we end.
    if (fd == 0 || syscall(SYS_close_range, 0, fd - 1, 0) != 0 ||
        syscall(SYS_close_range, fd + 1, ~0U, 0) != 0)
        for (int other = 0; other < 1024; ++other)  // a kernel or emulator without close_range
            if (other != fd) ::close(other);

    static pid_t groups[kSlots];
    int count = 0;
    Record r;
    size_t have = 0;
    for (;;) {
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(&r) + have, sizeof r - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // we are gone
        have += static_cast<size_t>(n);
        if (have < sizeof r) continue;
        have = 0;
        if (r.change > 0 && count < kSlots) groups[count++] = r.pgid;
        if (r.change < 0)
            for (int i = 0; i < count; ++i)
                if (groups[i] == r.pgid) {
                    groups[i] = groups[--count];
                    break;
                }
    }
    for (int i = 0; i < count; ++i) ::kill(-groups[i], SIGKILL);
    ::_exit(0);
}

// Forks twice, so that the guardian is not our child; false when
// it could not be started (the groups then rely on the parent-death signal).
bool startGuardian() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    UniqueFd ours(fds[0]), theirs(fds[1]);
    PipePair told;  // the guardian's pid, from the middle process
    if (!told) return false;
    const pid_t owner = ownPid();
    const pid_t middle = ::fork();
    if (middle == 0) {
        const pid_t g = ::fork();
        if (g == 0) guard(theirs.get(), owner);  // closes every other descriptor first
        const ssize_t n = ::write(told.writeEnd.get(), &g, sizeof g);
        ::_exit(g > 0 && n == static_cast<ssize_t>(sizeof g) ? 0 : 1);
    }
    theirs.close();
    told.writeEnd.close();
    pid_t g = -1;
    if (middle > 0) {
        int status;
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
        if (::read(told.readEnd.get(), &g, sizeof g) != static_cast<ssize_t>(sizeof g)) g = -1;
    }
    if (g <= 0) return false;
    guardianFd = ours.release();
    guardian = g;
    guardianOwner = owner;
    return true;
}

// The guardian, started on first need and again should it have gone, told
// every group guarded so far.
bool guardianReady() {
    if (guardianFd >= 0) return true;
    if (!startGuardian()) return false;
    for (int i = 0; i < kSlots; ++i)
        if (slotCount[i] > 0) sendRecord({+1, slotGroup[i].load()});
    return true;
}

void tell(Record r) {
    if (!guardianReady()) return;
    if (sendRecord(r)) return;
    ::close(guardianFd);
    guardianFd = -1;
    guardian = 0;
    guardianReady();  // a new one knows the groups as they stand now
}

// A process forked from ours has a guardian of its own, for its own groups:
// the inherited one ends with the parent, and the groups listed are the parent's.
void leaveParentsGuardian() {
    if (guardianFd < 0 || guardianOwner == ownPid()) return;
    ::close(guardianFd);
    guardianFd = -1;
    guardian = 0;
    for (int i = 0; i < kSlots; ++i) {
        slotCount[i] = 0;
        slotGroup[i].store(0);
    }
}

}  // namespace

void guardGroup(pid_t pgid) {
    leaveParentsGuardian();
    if (pgid <= 0) return;
    int free = -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slotCount[i] > 0 && slotGroup[i].load() == pgid) {
            ++slotCount[i];
            return;
        }
        if (free < 0 && slotCount[i] == 0) free = i;
    }
    if (free < 0) return;
    slotGroup[free].store(pgid);
    slotCount[free] = 1;
    tell({+1, pgid});
}

void releaseGroup(pid_t pgid) {
    leaveParentsGuardian();
    if (pgid <= 0) return;
    for (int i = 0; i < kSlots; ++i)
        if (slotCount[i] > 0 && slotGroup[i].load() == pgid) {
            if (--slotCount[i] > 0) return;
            slotGroup[i].store(0);
            tell({-1, pgid});
            return;
        }
}

void killGuardedGroups() {
    for (int i = 0; i < kSlots; ++i) {
        const pid_t g = slotGroup[i].load();
        if (g > 0) ::kill(-g, SIGKILL);
    }
}

bool startGroupGuardian() {
    leaveParentsGuardian();
    return guardianReady();
}

void stopGroupGuardian() {
    if (guardianFd < 0 || guardianOwner != ownPid()) return;
    ::shutdown(guardianFd, SHUT_WR);
    // Its end of the socket closes when it has gone. A bound, should it hang.
    constexpr int kWaitMs = 5000;
    pollfd p{guardianFd, POLLIN, 0};
    char byte;
    while (::poll(&p, 1, kWaitMs) > 0) {
        const ssize_t n = ::read(guardianFd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    ::close(guardianFd);
    guardianFd = -1;
    guardian = 0;
}

void setGuardianTitleArea(int argc, char** argv) {
    titleArea = argvArea(argc, argv);
}

pid_t guardianPid() {
    return guardian;
}

}  // namespace sim
