// The one line the decoder says when no sound device opened, with libao or
// without it.
#include <unistd.h>

#include "ao_output.h"

namespace sim {

void AoLibrary::reportNoDevice() const {
    if (reported_) return;
    reported_ = true;
    // Even in job mode: a person who hears nothing should learn why.
    static const char kMessage[] = "vorbis: no sound device opened; playing silently in real time\n";
    const int fd = stderrCopy_ ? stderrCopy_.get() : STDERR_FILENO;
    if (::write(fd, kMessage, sizeof kMessage - 1) < 0) {
        // nowhere to say it
    }
}

}  // namespace sim
