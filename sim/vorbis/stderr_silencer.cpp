/*
 * Points descriptor 2 at /dev/null on construction and back at its saved duplicate on destruction.
 */
#include "stderr_silencer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace sim {

StderrSilencer::StderrSilencer() {
    std::fflush(stderr);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    // Without a saved copy there would be no way back, so standard error then stays as it is.
    if (saved_ >= 0) dup2(devNull, STDERR_FILENO);
    close(devNull);
}

StderrSilencer::~StderrSilencer() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}

}  // namespace sim
