#pragma once
// Starting a child that cannot outlive the thread that starts it.
//
// posix_spawn cannot ask for a parent-death signal, so this is the same kind
// of spawn done by hand: clone with CLONE_VM | CLONE_VFORK (no copy of the
// parent's page tables, the parent waits until the child has exec'd), a small
// stack in the spawning frame, and in the child only raw system calls until
// exec. The child asks for SIGKILL at its parent's death and then compares
// getppid() with the parent recorded before the clone (our pid, asked once: no
// call in the parent): a parent that died before the request was made is
// caught there, and the child ends instead of running.
//
// The signal comes when the spawning THREAD ends, so children are started
// from the thread that lives as long as the process (the GUI thread, a test's
// main thread). Under qemu-user the clone is run as a fork and the request is
// made by the emulated child; it holds across the exec all the same.
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace sim {

struct ChildPlan {
    // argv[0] is a path, or a bare name looked up on PATH as execvp does.
    std::vector<std::string> argv;
    // "NAME=VALUE" entries, the whole environment; empty: ours.
    std::vector<std::string> env;

    // Done in this order after the process group or session is made.
    struct FdStep {
        int target = -1;
        int source = -1;   // >= 0: dup2(source, target), close-on-exec cleared
        std::string path;  // else: open(path, flags, 0644) onto target
        int flags = 0;
        // With a source: its file status flags cleared first, in the child (a
        // pipe made non-blocking for our end gives the child a blocking one).
        bool blocking = false;
    };
    std::vector<FdStep> fds;
    // Descriptors from 3 up are closed, whatever their close-on-exec flag.
    bool closeOtherFds = true;

    bool newSession = false;   // a session of its own; else a process group of its own
    sigset_t mask;             // the child's signal mask (empty unless set)
    std::vector<int> ignored;  // left ignored; every other signal at its default
    // Soft limits set for the child (RLIMIT_FSIZE, RLIMIT_CORE, ...); the
    // hard limits stay ours.
    struct Limit {
        int resource;
        long long soft;
    };
    std::vector<Limit> limits;

    ChildPlan() { sigemptyset(&mask); }
};

// Starts `plan`. Returns 0 with the child's pid in `pid`, or the errno of the
// failure, an exec that failed included (then no child is left). With `pidfd`,
// the clone itself makes a close-on-exec pidfd for the child there; -1 where
// the kernel or an emulator does not (the caller may ask pidfd_open).
//
// An exec's failure comes back through our memory, which the child shares
// until it execs; where a clone runs as a fork (qemu-user, valgrind) the first
// spawn finds the child's writes missing, and from then on each spawn makes a
// close-on-exec pipe for it.
int spawnBoundChild(const ChildPlan& plan, pid_t& pid, int* pidfd = nullptr);

// How the spawns learn of an exec's failure, as the first spawn found:
// through the memory the child shares with us (a kernel that runs the clone
// itself), or through a pipe (a clone run as a fork); unknown before it.
enum class SpawnReportPath { unknown, sharedMemory, pipe };
SpawnReportPath spawnReportPath();

}  // namespace sim
