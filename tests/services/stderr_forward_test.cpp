// A child's error output reaches the host's standard error without ever
// blocking the loop: into a full pipe nothing waits, what does not fit is
// dropped, and one line says exactly how much once there is room again.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "child_test_support.h"
#include "loop/timerevent.h"
#include "posix/pipepair.h"
#include "posix/stderrredirect.h"

namespace {

using namespace child_tests;

constexpr long kFlood = 4 << 20;

// Descriptor 2 replaced by a pipe nobody reads, for the life of the object.
class StderrIntoPipe {
public:
    StderrIntoPipe() : redirect_(pipe_.writeEnd.get()) {
        EXPECT_TRUE(pipe_);
        EXPECT_TRUE(redirect_);
    }
    // Everything the pipe holds now.
    std::string drain() {
        std::string got;
        char buf[65536];
        for (;;) {
            pollfd p{pipe_.readEnd.get(), POLLIN, 0};
            if (::poll(&p, 1, 0) != 1) return got;
            const ssize_t n = ::read(pipe_.readEnd.get(), buf, sizeof buf);
            if (n <= 0) return got;
            got.append(buf, static_cast<size_t>(n));
        }
    }

private:
    sim::PipePair pipe_;
    sim::StderrRedirect redirect_;
};

TEST_F(ChildProcessTest, ErrorOutputIntoAFullStderrNeverBlocksAndTheDropIsTold) {
    std::string got;
    std::atomic<bool> done{false}, rescued{false};
    {
        StderrIntoPipe stderrPipe;
        // Should the copy block in write(), this reads the pipe after a while,
        // so that the case fails instead of hanging.
        std::thread rescue([&] {
            for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!done) {
                rescued = true;
                stderrPipe.drain();
            }
        });
        int ticks = 0;
        sim::TimerEvent tick(sim::EventLoop::instance(), [&] { ++ticks; });
        Reports flood;
        start(toolCommand("child_flood", {"0", std::to_string(kFlood), "0"}), flood);
        const bool floodEnded = runLoopUntil(
            [&] {
                if (!tick.isPending()) tick.schedule(std::chrono::milliseconds(1));
                return !flood.exits.empty();
            },
            30000);
        done = true;
        rescue.join();
        EXPECT_TRUE(floodEnded);
        EXPECT_FALSE(rescued) << "the copy waited for a reader";
        EXPECT_EQ(flood.exits, std::vector<int>{0});
        EXPECT_GT(ticks, 0);

        // Room again: the next output first says what was dropped.
        got = stderrPipe.drain();
        Reports after;
        start(toolCommand("child_flood", {"0", "5", "0"}), after);
        EXPECT_TRUE(runLoopUntil([&] { return !after.exits.empty(); }));
        got += stderrPipe.drain();
    }
    const std::string prefix = "eConsoleAppContainer: dropped ";
    const size_t note = got.find(prefix);
    ASSERT_NE(note, std::string::npos) << got.size() << " bytes, no note";
    long dropped = -1;
    ASSERT_EQ(std::sscanf(got.c_str() + note + prefix.size(), "%ld", &dropped), 1);
    // The flood's bytes that got through, then the note at a line start, then the next child's.
    const size_t through = note > 0 && got[note - 1] == '\n' ? note - 1 : note;
    EXPECT_GT(through, 0u);
    EXPECT_EQ(static_cast<long>(through) + dropped, kFlood);
    EXPECT_EQ(got.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), through);
    const size_t lineEnd = got.find('\n', note);
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_EQ(got.substr(lineEnd + 1), "abcde");
}

}  // namespace
