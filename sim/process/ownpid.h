#pragma once
// This process's pid without a system call each time.
#include <sys/types.h>

namespace sim {

// Asked of the kernel once, and again in a child of fork() (a pthread_atfork
// handler forgets it there); the C library asks on every getpid(). A child
// made by a raw clone must not call it: it would see its parent's pid.
pid_t ownPid();

}  // namespace sim
