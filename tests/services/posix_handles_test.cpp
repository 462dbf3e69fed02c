// The stand-in's owning POSIX handles: each gives its resource back exactly
// once, when its owner goes, and a child group takes its grandchildren along.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "children.h"
#include "childrun.h"
#include "posix/childgroup.h"
#include "posix/dirstream.h"
#include "posix/pipepair.h"
#include "posix/stderrredirect.h"
#include "temproot.h"

namespace {

// Checks that the owning handles for directories, pipes, standard error and child processes
// release what they hold when their owner goes, and that a move passes the duty on. The tests ask
// the system instead of the handles: they note a descriptor number or pid while it is live, let an
// inner block end the owner's life, then probe the number. Outside that block only the plain
// numbers are left.
bool isOpen(int fd) {
    // Says only that the number is in use, not by which file. A closed number can be handed out
    // again, so probe it before opening anything else.
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(PosixHandles, ADirectoryStreamListsItsFolderAndClosesWithItsLastOwner) {
    testing_support::TempRoot root;
    root.write("music/a.ogg", "");
    root.mkdirs("music/sub");
    int fd = -1;
    {
        sim::DirStream first(root.path("music").c_str());
        ASSERT_TRUE(first);
        fd = first.fd();
        ASSERT_TRUE(isOpen(fd));
        // Declared second, so destroyed first: it closes the descriptor, and the emptied first
        // stream must then leave it alone.
        sim::DirStream owner(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(first.next(), nullptr);
        // A set, because the system returns entries in no fixed order. "." and ".." come through
        // as well, so callers have to expect them.
        std::set<std::string> names;
        while (const dirent* e = owner.next()) names.insert(e->d_name);
        EXPECT_EQ(names, (std::set<std::string>{".", "..", "a.ogg", "sub"}));
        EXPECT_TRUE(isOpen(fd));
    }
    EXPECT_FALSE(isOpen(fd)) << "the last owner did not close it";

    sim::DirStream missing(root.path("none").c_str());
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.next(), nullptr);
    EXPECT_EQ(missing.fd(), -1);
}

TEST(PosixHandles, APipePairTakesItsFlagsAndEachEndClosesOnItsOwn) {
    int readFd, writeFd;
    {
        sim::PipePair pipe(O_CLOEXEC | O_NONBLOCK);
        ASSERT_TRUE(pipe);
        readFd = pipe.readEnd.get();
        writeFd = pipe.writeEnd.get();
        // Close-on-exec is a flag of the descriptor (F_GETFD), non-blocking one of the open file
        // (F_GETFL), hence the two different queries.
        EXPECT_TRUE(::fcntl(readFd, F_GETFD) & FD_CLOEXEC);
        EXPECT_TRUE(::fcntl(writeFd, F_GETFL) & O_NONBLOCK);
        char c;
        EXPECT_EQ(::read(readFd, &c, 1), -1) << "an empty non-blocking pipe blocked or had data";

        ASSERT_EQ(::write(writeFd, "x", 1), 1);
        // Closed before the reads: the first read still gets the waiting byte and the next returns
        // 0 for end of input. With another copy of the write end open, it would return -1 instead.
        pipe.writeEnd.close();
        EXPECT_FALSE(isOpen(writeFd));
        EXPECT_EQ(::read(readFd, &c, 1), 1);
        EXPECT_EQ(::read(readFd, &c, 1), 0) << "the write end is still open somewhere";
    }
    EXPECT_FALSE(isOpen(readFd));

    const sim::PipePair plain(0);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(::fcntl(plain.readEnd.get(), F_GETFD) & FD_CLOEXEC);
}

TEST(PosixHandles, StderrGoesToTheTargetWhileRedirectedAndBackAfterwards) {
    sim::PipePair caught(O_CLOEXEC | O_NONBLOCK);
    ASSERT_TRUE(caught);
    // Device and inode together identify the file behind standard error, so comparing them
    // afterwards shows whether the original came back.
    struct stat before;
    ASSERT_EQ(::fstat(STDERR_FILENO, &before), 0);
    {
        sim::StderrRedirect redirect(caught.writeEnd.get());
        ASSERT_TRUE(redirect);
        EXPECT_TRUE(isOpen(redirect.real()));
        std::fputs("buffered", stderr);
        // The text must have left stdio's buffer before the descriptor is switched back, or it
        // would land on the real standard error. The destructor runs after this and finds nothing
        // left to restore.
        redirect.restore();
        EXPECT_EQ(redirect.real(), -1);
    }
    char buf[16] = {};
    EXPECT_EQ(::read(caught.readEnd.get(), buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "buffered");
    struct stat after;
    ASSERT_EQ(::fstat(STDERR_FILENO, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);

    const sim::StderrRedirect nowhere(-1);
    EXPECT_FALSE(nowhere) << "a bad target must leave standard error as it was";
}

// A child that leads its own group and has a grandchild in it; both wait to
// be ended. The grandchild's pid comes through the pipe.
pid_t startGroup(const sim::PipePair& report) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::alarm(30);
        // Forked after setpgid, so the grandchild inherits the new group.
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
            for (;;) ::pause();
        // _exit skips the exit handlers and stdio buffers copied from the test program, which must
        // not run or be written twice.
        if (::write(report.writeEnd.get(), &grandchild, sizeof grandchild) != sizeof grandchild) ::_exit(1);
        for (;;) ::pause();
    }
    // By the time this function returns the group exists, even if the child has not run yet, so
    // the caller can signal it.
    if (pid > 0) ::setpgid(pid, pid);  // either side may form the group first
    return pid;
}

TEST(PosixHandles, AChildGroupEndsTheWholeGroupAndReapsTheChild) {
    sim::PipePair report;
    ASSERT_TRUE(report);
    pid_t child, grandchild = 0;
    {
        sim::ChildGroup group(startGroup(report));
        ASSERT_TRUE(group);
        child = group.pid();
        // The read also waits for the grandchild to exist; ending the group earlier could miss it.
        ASSERT_EQ(::read(report.readEnd.get(), &grandchild, sizeof grandchild),
                  static_cast<ssize_t>(sizeof grandchild));
        // Ending the group is now up to this object alone, at the end of the block.
        sim::ChildGroup moved(std::move(group));
        EXPECT_FALSE(group);
    }
    EXPECT_TRUE(testing_support::processGone(child)) << "the child was not reaped";
    // Polled, and only for having ended: the grandchild is not this process's direct child, so
    // ChildGroup does not reap it and its end may show a little later.
    EXPECT_TRUE(testing_support::eventually([&] { return testing_support::processEnded(grandchild); }))
        << "the grandchild outlived its group";

    // A child that ends by itself gives its status, and then there is nothing left to end.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(7);
    sim::ChildGroup done(pid);
    // A raw wait status, to be read with the W macros. Waiting empties the handle, so a second
    // wait() has no child and returns -1.
    const int status = done.wait();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_FALSE(done);
    EXPECT_EQ(done.wait(), -1);
}

}  // namespace
