/*
 * Starts a program with piped input and file-backed output, and tracks it until it is reaped. The
 * constructor spawns it and keeps the write end of the pipe; waiting polls with a non-blocking
 * waitpid and kills at the deadline. Exit status, signal and running time mean something once a
 * wait has seen the end, while the output can be read during the run. A child still running at
 * destruction is killed and reaped, so no zombie remains.
 */
#include "child_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "temproot.h"

extern char** environ;

namespace e2e {
namespace {

// The C records posix_spawn takes, each owned for the length of one spawn.
struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

struct SpawnAttributes {
    posix_spawnattr_t attr;
    SpawnAttributes() { posix_spawnattr_init(&attr); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// The test writes to a child that may already be gone: that must be an error
// return, not a SIGPIPE that ends the test program.
void ignoreSigpipeOnce() {
    static const bool done = [] {
        ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

}  // namespace

double monotonicSeconds() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

ChildRun::ChildRun(const std::vector<std::string>& argv, const std::string& scratchPrefix)
    : outPath_(scratchPrefix + ".out"), errPath_(scratchPrefix + ".err") {
    ignoreSigpipeOnce();
    int input[2];
    // O_CLOEXEC keeps the write end out of the child, which would otherwise hold its own input
    // open and never read end of file; the dup2 copy on standard input loses the flag. If the pipe
    // fails, pid_ stays -1 and started() is false.
    if (::pipe2(input, O_CLOEXEC) != 0) return;

    FileActions fa;
    posix_spawn_file_actions_adddup2(&fa.actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&fa.actions, STDOUT_FILENO, outPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa.actions, STDERR_FILENO, errPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child starts with default signal handling, whatever the test runner set.
    SpawnAttributes sa;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // An ignored signal stays ignored across exec, so without this the child would inherit the
    // SIGPIPE setting made above.
    posix_spawnattr_setsigdefault(&sa.attr, &all);
    posix_spawnattr_setsigmask(&sa.attr, &none);
    posix_spawnattr_setflags(&sa.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> args;
    // The pointers lead into argv's strings, which outlive the call. args[0] is taken as a path,
    // with no PATH search.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    startedAt_ = monotonicSeconds();
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0], &fa.actions, &sa.attr, args.data(), environ) == 0) pid_ = pid;
    ::close(input[0]);
    inputFd_ = input[1];
    if (pid_ <= 0) closeInput();
}

ChildRun::~ChildRun() {
    closeInput();
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
    }
}

// A write may take just part of the text, so the loop resumes at `done`. It blocks while the pipe
// is full. Empty text gives true as long as the input is open.
bool ChildRun::writeInput(const std::string& text) {
    size_t done = 0;
    while (inputFd_ >= 0 && done < text.size()) {
        const ssize_t n = ::write(inputFd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return inputFd_ >= 0;
}

void ChildRun::closeInput() {
    if (inputFd_ >= 0) ::close(inputFd_);
    inputFd_ = -1;
}

bool ChildRun::reapIfEnded() {
    // A child that never started counts as ended, so wait loops stop at once; wait() then returns
    // false through its pid_ > 0 test.
    if (ended_ || pid_ <= 0) return true;
    const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
    if (r != pid_) return false;
    // A reaped pid may be given to another process; ended_ keeps later calls from waiting on it or
    // killing it.
    ended_ = true;
    seconds_ = monotonicSeconds() - startedAt_;
    return true;
}

// False once the deadline has passed.
bool ChildRun::sleepABit(double deadline) {
    if (monotonicSeconds() >= deadline) return false;
    ::usleep(5000);
    return true;
}

bool ChildRun::wait(double limitSeconds) {
    const double deadline = monotonicSeconds() + limitSeconds;
    while (!reapIfEnded())
        if (!sleepABit(deadline)) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
            }
            ended_ = true;
            seconds_ = monotonicSeconds() - startedAt_;
            return false;
        }
    return pid_ > 0;
}

bool ChildRun::exitedNormally() const {
    return ended_ && pid_ > 0 && WIFEXITED(status_);
}

int ChildRun::exitStatus() const {
    // Exit code 3 gives 3; a death by SIGKILL gives -1 here and 9 from termSignal().
    return exitedNormally() ? WEXITSTATUS(status_) : -1;
}

int ChildRun::termSignal() const {
    return ended_ && pid_ > 0 && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

std::string ChildRun::out() const {
    return testing_support::readFile(outPath_);
}

std::string ChildRun::err() const {
    return testing_support::readFile(errPath_);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // "a\n\nb" gives a, an empty line and b; "a\n" gives just a, and empty text gives no lines.
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

}  // namespace e2e
