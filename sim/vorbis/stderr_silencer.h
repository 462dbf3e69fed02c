#pragma once
// Sends standard error to /dev/null while it lives: audio libraries print
// their probing of absent devices there, which a background job must not.
#include <fcntl.h>

#include "posix/stderrredirect.h"
#include "posix/uniquefd.h"

namespace sim {

class StderrSilencer {
private:
    // /dev/null is open only while it is put in place; standard error keeps the copy.
    StderrRedirect redirect_{UniqueFd(::open("/dev/null", O_WRONLY | O_CLOEXEC)).get()};
};

}  // namespace sim
