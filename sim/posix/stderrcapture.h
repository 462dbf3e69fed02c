#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "posix/stderrredirect.h"
#include "posix/uniquefd.h"

namespace sim {

// Keeps in memory what is written on standard error while it lives, for the
// caller to read at finish(): lines of a library that would otherwise reach
// the person without a word of where they come from. A file, not a pipe, so
// that a writer never blocks on a reader that is not there yet.
class StderrCapture {
public:
    StderrCapture() : file_(::memfd_create("boxsim-stderr", MFD_CLOEXEC)) {
        if (file_) redirect_.emplace(file_.get());
    }

    // Puts the real standard error back; what was written meanwhile.
    std::string finish() {
        if (!redirect_) return std::string();
        redirect_.reset();
        std::string text;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(file_.get(), buffer, sizeof buffer, at);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
            at += n;
        }
        return text;
    }

private:
    UniqueFd file_;
    std::optional<StderrRedirect> redirect_;
};

}  // namespace sim
