#include "childrun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "process/emulator.h"
#include "temproot.h"

extern char** environ;

namespace testing_support {
namespace {

// posix_spawn's C records, released on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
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

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& x : extra) replaced = replaced || x.compare(0, name.size(), name) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(&s[0]);
    out.push_back(nullptr);
    return out;
}

}  // namespace

double monotonicSeconds() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

bool pauseUntil(double deadline) {
    if (monotonicSeconds() >= deadline) return false;
    ::usleep(2000);
    return true;
}

bool eventually(const std::function<bool()>& done, double limitSeconds) {
    const double deadline = monotonicSeconds() + limitSeconds;
    while (!done())
        if (!pauseUntil(deadline)) return done();
    return true;
}

ChildRun::ChildRun(const std::vector<std::string>& argv, const std::string& outputPrefix,
                   const ChildOptions& options)
    : outPath_(outputPrefix.empty() ? "" : outputPrefix + ".out"),
      errPath_(outputPrefix.empty() ? "" : outputPrefix + ".err") {
    ignoreSigpipeOnce();
    if (argv.empty()) return;
    int input[2] = {-1, -1}, output[2] = {-1, -1};
    if (options.inputPipe && ::pipe2(input, O_CLOEXEC) != 0) return;
    // The output files are emptied here as well as by the child's file actions:
    // under an emulator the spawn can return before the child has run them, and
    // a reader must never see a previous run's output in the meantime.
    for (const std::string* path : {&outPath_, &errPath_})
        if (!path->empty()) {
            const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
    if (options.outputPipe && ::pipe2(output, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (options.inputPipe) {
            ::close(input[0]);
            ::close(input[1]);
        }
        return;
    }
    // The child's end blocks as a standard output does; only ours reads without waiting.
    if (options.outputPipe) ::fcntl(output[1], F_SETFL, 0);

    SpawnSetup setup;
    const bool terminal = !options.terminal.empty();
    if (terminal) {
        // Opened after setsid: the terminal becomes the new session's own.
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, options.terminal.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&setup.actions, STDIN_FILENO, STDOUT_FILENO);
    } else {
        if (options.inputPipe)
            posix_spawn_file_actions_adddup2(&setup.actions, input[0], STDIN_FILENO);
        else
            posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (options.outputPipe)
            posix_spawn_file_actions_adddup2(&setup.actions, output[1], STDOUT_FILENO);
        else if (!outPath_.empty())
            posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, outPath_.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (options.errorFd >= 0)
        posix_spawn_file_actions_adddup2(&setup.actions, options.errorFd, STDERR_FILENO);
    else if (!errPath_.empty())
        posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, errPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);

    // Default dispositions and an empty mask, whatever the test program set,
    // except for what the test asks about SIGTERM.
    sigset_t defaults, mask;
    sigfillset(&defaults);
    if (options.termIgnored) sigdelset(&defaults, SIGTERM);
    if (options.fileSizeLimit >= 0) sigdelset(&defaults, SIGXFSZ);
    sigemptyset(&mask);
    if (options.termBlocked) sigaddset(&mask, SIGTERM);
    posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    posix_spawnattr_setsigmask(&setup.attr, &mask);
    // A group of its own (a session's leader leads one too), so that what it
    // starts can be ended with it.
    posix_spawnattr_setpgroup(&setup.attr, 0);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                              (terminal ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP));

    std::vector<std::string> args = sim::withEmulator(argv), env = environmentWith(options.env);
    std::vector<char*> argp = pointers(args), envp = pointers(env);

    // An ignored signal stays ignored across exec; there is no spawn flag for
    // it, so the test program ignores SIGTERM for the moment of the spawn.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    if (options.termIgnored) ::sigaction(SIGTERM, &ignore, &previous);
    // Neither has a spawn attribute either: the limit and the ignored SIGXFSZ
    // are the test program's own for the moment of the spawn.
    struct sigaction previousXfsz {};
    rlimit previousLimit{};
    if (options.fileSizeLimit >= 0) {
        ::sigaction(SIGXFSZ, &ignore, &previousXfsz);
        ::getrlimit(RLIMIT_FSIZE, &previousLimit);
        rlimit limit = previousLimit;
        limit.rlim_cur = static_cast<rlim_t>(options.fileSizeLimit);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    startedAt_ = monotonicSeconds();
    pid_t pid = -1;
    if (::posix_spawn(&pid, argp[0], &setup.actions, &setup.attr, argp.data(), envp.data()) == 0) pid_ = pid;
    if (options.fileSizeLimit >= 0) {
        ::setrlimit(RLIMIT_FSIZE, &previousLimit);
        ::sigaction(SIGXFSZ, &previousXfsz, nullptr);
    }
    if (options.termIgnored) ::sigaction(SIGTERM, &previous, nullptr);

    if (options.inputPipe) {
        ::close(input[0]);
        inputFd_ = input[1];
    }
    if (options.outputPipe) {
        ::close(output[1]);
        outputFd_ = output[0];
    }
    if (pid_ <= 0) closeInput();
}

ChildRun::~ChildRun() {
    closeInput();
    if (pid_ > 0 && !ended_) killAndReap();
    if (outputFd_ >= 0) ::close(outputFd_);
}

void ChildRun::drainOutput() const {
    char buf[65536];
    ssize_t n;
    while (outputFd_ >= 0 && ((n = ::read(outputFd_, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) output_.append(buf, static_cast<size_t>(n));
}

void ChildRun::killAndReap() {
    // The group is ours until the leader is reaped, so no stranger's group is hit.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    seconds_ = monotonicSeconds() - startedAt_;
}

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

void ChildRun::sendSignal(int sig) const {
    if (pid_ > 0 && !ended_) ::kill(pid_, sig);
}

bool ChildRun::reapIfEnded() {
    if (ended_ || pid_ <= 0) return true;
    if (::waitpid(pid_, &status_, WNOHANG) != pid_) return false;
    ended_ = true;
    seconds_ = monotonicSeconds() - startedAt_;
    return true;
}

bool ChildRun::waitFor(double limitSeconds) {
    const double deadline = monotonicSeconds() + limitSeconds;
    // A child writing to a pipe nobody drained would never get to its end.
    while (!reapIfEnded()) {
        drainOutput();
        if (!pauseUntil(deadline)) return false;
    }
    return pid_ > 0;
}

bool ChildRun::waitOrKill(double limitSeconds) {
    if (waitFor(limitSeconds)) return true;
    if (pid_ > 0) killAndReap();
    return false;
}

bool ChildRun::exitedNormally() const {
    return ended_ && pid_ > 0 && WIFEXITED(status_);
}

int ChildRun::exitStatus() const {
    return exitedNormally() ? WEXITSTATUS(status_) : -1;
}

int ChildRun::termSignal() const {
    return ended_ && pid_ > 0 && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

std::string ChildRun::out() const {
    if (outputFd_ >= 0) {
        drainOutput();
        return output_;
    }
    return outPath_.empty() ? std::string() : readFile(outPath_);
}

std::string ChildRun::err() const {
    return errPath_.empty() ? std::string() : readFile(errPath_);
}

RunResult run(const std::vector<std::string>& argv, const std::string& outputPrefix, double limitSeconds,
              const ChildOptions& options) {
    RunResult result;
    ChildRun child(argv, outputPrefix, options);
    result.ended = child.waitOrKill(limitSeconds);
    result.exitCode = child.exitStatus();
    result.seconds = child.seconds();
    result.out = child.out();
    result.err = child.err();
    return result;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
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

}  // namespace testing_support
