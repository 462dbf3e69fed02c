// The host status line's messages: the last line written on standard error
// shows; when capturing ends, only the lines it never showed are written on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "hosttest.h"
#include "loop.h"
#include "posix/pipepair.h"
#include "posix/stderrredirect.h"
#include "screen/hoststatus.h"

namespace {

using HostStatusTest = testing_support::HostTest;

std::string readNow(int fd) {
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

TEST_F(HostStatusTest, LeavingWritesOnlyWhatTheStatusLineNeverShowed) {
    sim::PipePair real(O_CLOEXEC | O_NONBLOCK);  // stands for the terminal's standard error
    ASSERT_TRUE(real);
    sim::StderrRedirect toReal(real.writeEnd.get());
    ASSERT_TRUE(toReal);
    {
        sim::HostStatus status;
        ASSERT_TRUE(status.captureStderr(false));
        std::fputs("vorbis: first, overwritten before a redraw\n", stderr);
        std::fputs("vorbis: second, shown\n", stderr);
        std::fflush(stderr);
        ASSERT_TRUE(
            testing_support::runLoopUntil([&] { return status.view().message == "vorbis: second, shown"; }));
        status.markShown();
        std::fputs("vorbis: third, written as boxsim ends", stderr);  // no line end yet
        status.stopCapture();
    }
    toReal.restore();
    EXPECT_EQ(readNow(real.readEnd.get()),
              "vorbis: first, overwritten before a redraw\nvorbis: third, written as boxsim ends\n");
}

}  // namespace
