#include "childrun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "posix/pipepair.h"
#include "posix/writeall.h"
#include "process/boundspawn.h"
#include "process/emulator.h"
#include "process/groupguardian.h"
#include "temproot.h"

extern char** environ;

namespace testing_support {
namespace {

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
    Pipes pipes;
    if (!makePipes(options, pipes)) return;
    emptyOutputFiles();
    start(planFor(argv, options, pipes));
    keepOurEnds(pipes);
}

bool ChildRun::makePipes(const ChildOptions& options, Pipes& pipes) {
    if (options.inputPipe) {
        sim::PipePair input;
        if (!input) return false;
        pipes.inputRead = std::move(input.readEnd);
        pipes.inputWrite = std::move(input.writeEnd);
    }
    if (options.outputPipe) {
        sim::PipePair output(O_CLOEXEC | O_NONBLOCK);
        if (!output) return false;
        // The child's end blocks as a standard output does; only ours reads without waiting.
        ::fcntl(output.writeEnd.get(), F_SETFL, 0);
        pipes.outputRead = std::move(output.readEnd);
        pipes.outputWrite = std::move(output.writeEnd);
    }
    return true;
}

// The output files are emptied here as well as by the child's own steps:
// under an emulator the spawn can return before the child has run them, and
// a reader must never see a previous run's output in the meantime.
void ChildRun::emptyOutputFiles() const {
    for (const std::string* path : {&outPath_, &errPath_})
        if (!path->empty())
            sim::UniqueFd(::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

sim::ChildPlan ChildRun::planFor(const std::vector<std::string>& argv, const ChildOptions& options,
                                 const Pipes& pipes) const {
    sim::ChildPlan plan;
    plan.argv = sim::withEmulator(argv);
    plan.env = environmentWith(options.env);
    plan.closeOtherFds = false;
    constexpr int created = O_WRONLY | O_CREAT | O_TRUNC;
    if (!options.terminal.empty()) {
        // A session of its own, whose terminal it is (opened after setsid).
        plan.newSession = true;
        plan.fds.push_back({STDIN_FILENO, -1, options.terminal, O_RDWR});
        plan.fds.push_back({STDOUT_FILENO, STDIN_FILENO, {}, 0});
    } else {
        if (pipes.inputRead)
            plan.fds.push_back({STDIN_FILENO, pipes.inputRead.get(), {}, 0});
        else
            plan.fds.push_back({STDIN_FILENO, -1, "/dev/null", O_RDONLY});
        if (pipes.outputWrite)
            plan.fds.push_back({STDOUT_FILENO, pipes.outputWrite.get(), {}, 0});
        else if (!outPath_.empty())
            plan.fds.push_back({STDOUT_FILENO, -1, outPath_, created});
    }
    if (!options.terminal.empty() && options.errorOnTerminal)
        plan.fds.push_back({STDERR_FILENO, STDIN_FILENO, {}, 0});
    else if (options.errorFd >= 0)
        plan.fds.push_back({STDERR_FILENO, options.errorFd, {}, 0});
    else if (!errPath_.empty())
        plan.fds.push_back({STDERR_FILENO, -1, errPath_, created});

    // Default dispositions and an empty mask, whatever the test program set,
    // but for what the test asks; past the file size limit writes fail with
    // EFBIG instead of ending the child.
    if (options.termIgnored) plan.ignored.push_back(SIGTERM);
    if (options.termBlocked) sigaddset(&plan.mask, SIGTERM);
    if (options.fileSizeLimit >= 0) {
        plan.limits.push_back({RLIMIT_FSIZE, options.fileSizeLimit});
        plan.ignored.push_back(SIGXFSZ);
    }
    if (options.noCoreDump) plan.limits.push_back({RLIMIT_CORE, 0});
    return plan;
}

// A group of its own (a session's leader leads one too), so that what it
// starts can be ended with it, also should the test program die first.
void ChildRun::start(const sim::ChildPlan& plan) {
    startedAt_ = monotonicSeconds();
    pid_t pid = -1;
    if (sim::spawnBoundChild(plan, pid) != 0) return;
    pid_ = pid;
    sim::guardGroup(pid_);
}

void ChildRun::keepOurEnds(Pipes& pipes) {
    if (pid_ <= 0) return;
    inputEnd_ = std::move(pipes.inputWrite);
    outputEnd_ = std::move(pipes.outputRead);
}

ChildRun::~ChildRun() {
    closeInput();
    if (pid_ > 0 && !ended_) killAndReap();
}

void ChildRun::drainOutput() const {
    char buf[65536];
    ssize_t n;
    while (outputEnd_ && ((n = ::read(outputEnd_.get(), buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) output_.append(buf, static_cast<size_t>(n));
}

void ChildRun::killAndReap() {
    // The group is ours until the leader is reaped, so no stranger's group is hit.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    markEnded();
}

void ChildRun::markEnded() {
    ended_ = true;
    seconds_ = monotonicSeconds() - startedAt_;
    sim::releaseGroup(pid_);
}

bool ChildRun::writeInput(const std::string& text) {
    return inputEnd_ && sim::writeAll(inputEnd_.get(), text) == 0;
}

void ChildRun::closeInput() {
    inputEnd_.close();
}

void ChildRun::sendSignal(int sig) const {
    if (pid_ > 0 && !ended_) ::kill(pid_, sig);
}

bool ChildRun::reapIfEnded() {
    if (ended_ || pid_ <= 0) return true;
    if (::waitpid(pid_, &status_, WNOHANG) != pid_) return false;
    markEnded();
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
    if (outputEnd_) {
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
