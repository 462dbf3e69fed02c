#pragma once
// Starting a child process the way the stand-in host does.
#include <sys/types.h>

#include <string>
#include <vector>

#include "posix/uniquefd.h"

namespace sim {

struct SpawnedChild {
    pid_t pid = -1;
    UniqueFd pidfd;  // invalid when the kernel has no pidfd_open
    UniqueFd out;    // our end of the child's stdout: non-blocking, close-on-exec
    UniqueFd err;    // our end of the child's stderr: likewise
};

// Starts argv[0] (a path; a bare name is looked up on PATH) with `argv`, never
// through a shell. The child runs in a process group of its own, with an empty
// signal mask and every signal at its default disposition, stdin from
// /dev/null, stdout and stderr to pipes, and no other descriptor of ours.
// It gets SIGKILL should we die before it (see boundspawn.h); no fork: no
// copy of a large GUI process's page tables.
// Returns 0, or the errno of the failure (then no child exists).
int spawnChild(const std::vector<std::string>& argv, SpawnedChild& child);

}  // namespace sim
