#include "process/ownpid.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace sim {
namespace {

std::atomic<pid_t> known{0};

void forgetInChild() {
    known.store(0);
}

}  // namespace

pid_t ownPid() {
    // Registered before the first answer, so that no fork after it keeps a stale one.
    static const bool registered = ::pthread_atfork(nullptr, nullptr, forgetInChild) == 0;
    if (!registered) return ::getpid();
    pid_t pid = known.load();
    if (pid == 0) {
        pid = ::getpid();
        known.store(pid);
    }
    return pid;
}

}  // namespace sim
