#pragma once
// Runs a command line as a child process.
//
// The command line is split into arguments at unquoted blanks; single quotes,
// double quotes and backslash quote as in a POSIX shell, and nothing else is
// special. The program runs directly from the argument vector, never through a
// shell. appClosed is emitted exactly once per child, from the event loop, never
// from the constructor or the destructor; its handler may delete the container.
// The child leads a process group of its own, and nothing of that group outlives
// the child: what is left when it ends is ended as kill() would.
#include <sigc++/sigc++.h>

#include <memory>

#include "estring.h"

class eConsoleAppContainer {
public:
    explicit eConsoleAppContainer(const eString& cmd);
    eConsoleAppContainer(const eConsoleAppContainer&) = delete;
    eConsoleAppContainer& operator=(const eConsoleAppContainer&) = delete;
    // Ends a child that still runs, and its group, without blocking and without
    // emitting appClosed.
    virtual ~eConsoleAppContainer();

    // Ends the child (SIGTERM, then SIGKILL after a grace period); appClosed follows
    // from the event loop. Calling it again before then does no harm.
    void kill();

    // The child's exit status (its exit code, or 128 + the signal that ended it).
    sigc::signal<void(int)> appClosed;

    // Stand-in only, not the box's host: what the tests and benchmarks look at.
    bool running() const;
    int getPid() const;
    // Output the child wrote on its standard output.
    sigc::signal<void(eString)> dataAvail;
    struct Impl;  // public so that the host's own registry can name it

private:
    std::shared_ptr<Impl> impl_;
};
