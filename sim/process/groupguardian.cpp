#include "process/groupguardian.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>
#include <new>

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

using Slot = std::atomic<pid_t>;
static_assert(Slot::is_always_lock_free, "a slot is shared with another process");

// The groups guarded now, 0 in a free slot, in memory shared with the
// guardian: it reads them when we are gone, so a group that comes or goes
// costs no call and wakes nobody. The handler of a fatal signal reads them at
// any moment, so each id is written before its count counts. Without a
// shared mapping they stay here, and no guardian is started.
Slot* slotGroup = nullptr;
Slot privateSlots[kSlots];
int slotCount[kSlots];
int slotsInUse = 0;    // no slot from here on was ever taken: the searches stop here
pid_t stateOwner = 0;  // the process the slots and the guardian are of

int guardianFd = -1;  // our end of the guardian's socket: its end of file is our end
ArgvArea titleArea;   // the program's argument strings, for the guardian's title
pid_t guardian = 0;

Slot* sharedSlots() {
    void* p =
        ::mmap(nullptr, sizeof(Slot) * kSlots, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : new (p) Slot[kSlots]();
}

// The slots and the guardian are this process's own: a process forked from
// ours starts with none of its parent's groups, and its own guardian for its
// own, since the inherited one ends with the parent and reads the parent's.
void ownState() {
    const pid_t self = ownPid();
    if (stateOwner == self) return;
    stateOwner = self;
    if (guardianFd >= 0) ::close(guardianFd);
    guardianFd = -1;
    guardian = 0;
    if (slotGroup && slotGroup != privateSlots) ::munmap(slotGroup, sizeof(Slot) * kSlots);
    for (int i = 0; i < kSlots; ++i) {
        privateSlots[i].store(0);
        slotCount[i] = 0;
    }
    slotsInUse = 0;
    Slot* shared = sharedSlots();
    slotGroup = shared ? shared : privateSlots;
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

// The guardian's life, after a fork: its own copy of memory but the slots, no
// other thread, so only plain system calls and no allocation (another thread
// of ours may have held the allocator's lock at the fork).
[[noreturn]] void guard(int fd, pid_t owner, const Slot* slots) {
    ::setpgid(0, 0);
    retitleGuardian(owner);
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        ::signal(sig, SIG_IGN);
    // Nothing of ours stays open here: a reader of our output must see its end when we end.
    if (fd == 0 || syscall(SYS_close_range, 0, fd - 1, 0) != 0 ||
        syscall(SYS_close_range, fd + 1, ~0U, 0) != 0)
        for (int other = 0; other < 1024; ++other)  // a kernel or emulator without close_range
            if (other != fd) ::close(other);

    char byte;
    for (;;) {
        const ssize_t n = ::read(fd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // we are gone, or done
    }
    for (int i = 0; i < kSlots; ++i) {
        const pid_t g = slots[i].load();
        if (g > 0) ::kill(-g, SIGKILL);
    }
    ::_exit(0);
}

// Forks twice, so that the guardian is not our child; false when
// it could not be started (the groups then rely on the parent-death signal).
bool startGuardian() {
    if (slotGroup == privateSlots) return false;  // it could never see them
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    UniqueFd ours(fds[0]), theirs(fds[1]);
    PipePair told;  // the guardian's pid, from the middle process
    if (!told) return false;
    const pid_t owner = ownPid();
    const pid_t middle = ::fork();
    if (middle == 0) {
        const pid_t g = ::fork();
        if (g == 0) guard(theirs.get(), owner, slotGroup);  // closes every other descriptor first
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
    return true;
}

// True while the guardian runs: its end of the socket is still open. One
// call that neither waits nor wakes it.
bool guardianAlive() {
    char byte;
    const ssize_t n = ::recv(guardianFd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

// The guardian, started on first need and again should it have gone; a new
// one reads the slots as they stand.
bool guardianReady() {
    if (guardianFd >= 0 && guardianAlive()) return true;
    if (guardianFd >= 0) ::close(guardianFd);
    guardianFd = -1;
    guardian = 0;
    return startGuardian();
}

}  // namespace

void guardGroup(pid_t pgid) {
    ownState();
    if (pgid <= 0) return;
    int free = -1;
    for (int i = 0; i < slotsInUse; ++i) {
        if (slotCount[i] > 0 && slotGroup[i].load() == pgid) {
            ++slotCount[i];
            return;
        }
        if (free < 0 && slotCount[i] == 0) free = i;
    }
    if (free < 0 && slotsInUse < kSlots) free = slotsInUse++;
    if (free < 0) return;
    slotGroup[free].store(pgid);
    slotCount[free] = 1;
    guardianReady();
}

void releaseGroup(pid_t pgid) {
    ownState();
    if (pgid <= 0) return;
    for (int i = 0; i < slotsInUse; ++i)
        if (slotCount[i] > 0 && slotGroup[i].load() == pgid) {
            if (--slotCount[i] > 0) return;
            slotGroup[i].store(0);
            return;
        }
}

void killGuardedGroups() {
    const Slot* slots = slotGroup;
    if (!slots) return;
    for (int i = 0; i < kSlots; ++i) {
        const pid_t g = slots[i].load();
        if (g > 0) ::kill(-g, SIGKILL);
    }
}

bool startGroupGuardian() {
    ownState();
    return guardianReady();
}

void stopGroupGuardian() {
    if (guardianFd < 0 || stateOwner != ownPid()) return;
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
