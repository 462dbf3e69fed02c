/*
 * Starts a program with posix_spawn, follows it with non-blocking waitpid calls and keeps its wait
 * status for the queries. `ended_` turns true once waitFor() has reaped the child; until then the
 * exit queries answer false or -1, and the destructor still has a process to kill. run() wraps one
 * such life: start, wait, note the result, let the child go, read its output files.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "temproot.h"

extern char** environ;

namespace decoder_tests {
namespace {

// The monotonic clock keeps limits and durations right when the system time is changed.
double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// posix_spawn's C records, released on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    // The constructor of ChildProcess may throw after the spawn, and the records are released then
    // too.
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& outputPrefix,
                           const ChildOptions& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), options.extraEnv.begin(), options.extraEnv.end());
    // posix_spawn wants arrays of writable char pointers ended by null. They point into `env` and
    // `argvCopy`, which must not grow once the pointers are taken.
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (std::string& a : argvCopy) args.push_back(&a[0]);
    args.push_back(nullptr);

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = outputPrefix + ".out", err = outputPrefix + ".err";
    posix_spawn_file_actions_addopen(&setup.actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&setup.actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The mask replaces the inherited one whole, so signals blocked in the test process do not
    // stay blocked in the child.
    sigset_t mask;
    sigemptyset(&mask);
    if (options.termBlocked) sigaddset(&mask, SIGTERM);
    posix_spawnattr_setsigmask(&setup.attr, &mask);
    short flags = POSIX_SPAWN_SETSIGMASK;
    // Puts SIGTERM back to its default even if the test process ignores it. With termIgnored this
    // must be left out, as it would undo the ignoring.
    if (!options.termIgnored) {
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&setup.attr, &defaults);
        flags |= POSIX_SPAWN_SETSIGDEF;
    }
    posix_spawnattr_setflags(&setup.attr, flags);

    // An ignored signal stays ignored across exec; there is no spawn flag for
    // it, so the test process ignores SIGTERM for the moment of the spawn.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    if (options.termIgnored) sigaction(SIGTERM, &ignore, &previous);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &setup.actions, &setup.attr, args.data(), envp.data());
    if (options.termIgnored) sigaction(SIGTERM, &previous, nullptr);
    // posix_spawn returns the error number itself. After this throw the destructor does not run,
    // so kill() never sees the pid -1.
    if (rc != 0) throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " + std::strerror(rc));
    pid_ = pid;
    startedAt_ = now();
}

ChildProcess::~ChildProcess() {
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        // SIGKILL cannot be blocked or ignored, so this wait ends, and it leaves no zombie.
        waitpid(pid_, &status_, 0);
    }
}

// Polls every 2 ms, so `seconds_` can be late by about that much. The child is checked before the
// deadline, so even a limit of 0 notices one that has already ended. After false, the call can be
// repeated.
bool ChildProcess::waitFor(double limitSeconds) {
    const double deadline = now() + limitSeconds;
    while (!ended_) {
        const pid_t got = waitpid(pid_, &status_, WNOHANG);
        if (got == pid_) {
            ended_ = true;
            seconds_ = now() - startedAt_;
        } else if (now() >= deadline) {
            return false;
        } else {
            usleep(2000);
        }
    }
    return true;
}

void ChildProcess::sendSignal(int sig) const {
    // Once the child is reaped, its pid may belong to another process.
    if (!ended_) ::kill(pid_, sig);
}

bool ChildProcess::exited() const {
    return ended_ && WIFEXITED(status_);
}
int ChildProcess::exitCode() const {
    return exited() ? WEXITSTATUS(status_) : -1;
}
bool ChildProcess::killedBy(int sig) const {
    return ended_ && WIFSIGNALED(status_) && WTERMSIG(status_) == sig;
}

RunResult run(const std::vector<std::string>& argv, const std::string& outputPrefix, double limitSeconds,
              const ChildOptions& options) {
    RunResult result;
    {
        ChildProcess child(argv, outputPrefix, options);
        result.ended = child.waitFor(limitSeconds);
        result.exitCode = child.exitCode();
        result.seconds = child.seconds();
    }
    result.out = testing_support::readFile(outputPrefix + ".out");
    result.err = testing_support::readFile(outputPrefix + ".err");
    return result;
}

}  // namespace decoder_tests
