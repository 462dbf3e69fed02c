// Lines from a watched descriptor: split wherever the reads fall, CRLF taken
// as a line end, the unterminated rest handed on at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "loop.h"
#include "loop/eventloop.h"
#include "loop/linereader.h"
#include "posix/pipepair.h"
#include "testing/test_hooks.h"

namespace {

using Lines = std::vector<std::string>;

// Feeds sim::LineReader through a pipe and collects what its two callbacks report: finished lines
// in one list, the end of input in a counter. Input reaches the reader either by running the event
// loop or by calling drain() directly. The loop is a shared instance, so it is reset before and
// after each test.
class LineReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::resetEventLoop();
        ASSERT_TRUE(pipe);
    }
    void TearDown() override { sim::resetEventLoop(); }
    void send(const std::string& bytes) {
        ASSERT_EQ(::write(pipe.writeEnd.get(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }

    // Members are destroyed in reverse order, so the reader goes before the pipe it watches and
    // the variables its callbacks write to.
    sim::PipePair pipe;
    Lines lines;
    int ends = 0;
    sim::LineReader reader{sim::EventLoop::instance(), [this](std::string line) { lines.push_back(line); },
                           [this] { ++ends; }};
};

TEST_F(LineReaderTest, LinesSplitAcrossReadsAndTheRestAtTheEnd) {
    reader.start(pipe.readEnd.get());
    send("ok\r");
    send("\n\nte");
    ASSERT_TRUE(testing_support::runLoopUntil([&] { return lines.size() == 2; }));
    // The held-back "te" is completed by "xt:a b", which gives "text:a b". "last\r" has no line
    // feed and must wait.
    send("xt:a b\r\nlast\r");
    ASSERT_TRUE(testing_support::runLoopUntil([&] { return lines.size() == 3; }));
    EXPECT_EQ(ends, 0);
    // Closing the write end ends the input: the rest is handed on as "last", without its CR.
    pipe.writeEnd.close();
    ASSERT_TRUE(testing_support::runLoopUntil([&] { return ends == 1; }));
    EXPECT_EQ(lines, (Lines{"ok", "", "text:a b", "last"}));
    EXPECT_FALSE(reader.isActive());
}

TEST_F(LineReaderTest, DrainTakesWhatIsThereAndFlushTheRest) {
    // Non-blocking, because the write end stays open: on a blocking pipe, a read after the last
    // byte would wait forever.
    sim::PipePair nonBlocking(O_CLOEXEC | O_NONBLOCK);
    ASSERT_TRUE(nonBlocking);
    reader.start(nonBlocking.readEnd.get());
    const std::string many = std::string(10000, 'x') + "\nsecond\nno end";
    ASSERT_EQ(::write(nonBlocking.writeEnd.get(), many.data(), many.size()),
              static_cast<ssize_t>(many.size()));
    reader.drain();  // without the loop
    EXPECT_EQ(lines, (Lines{std::string(10000, 'x'), "second"}));
    EXPECT_TRUE(reader.isActive()) << "an empty non-blocking pipe is no end of input";
    reader.stop();
    // The first flush hands on "no end"; the second finds nothing left and must not add an empty
    // line.
    reader.flush();
    reader.flush();
    EXPECT_EQ(lines.back(), "no end");
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(ends, 0);
}

}  // namespace
