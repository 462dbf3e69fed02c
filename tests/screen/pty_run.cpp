#include "pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "childrun.h"

extern char** environ;

namespace screen_tests {

PtyRun::PtyRun(const std::vector<std::string>& argv, int cols, int rows, const std::string& errPath) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const std::string slave = ::ptsname(master_);
    resize(cols, rows);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, slave.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&fa, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // a session of its own, as a terminal gives

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TERM=", 5) != 0) env.emplace_back(*e);
    env.emplace_back("TERM=xterm");
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (std::string& a : argvCopy) args.push_back(&a[0]);
    args.push_back(nullptr);
    if (::posix_spawn(&pid_, args[0], &fa, &attr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
}

PtyRun::~PtyRun() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
}

void PtyRun::type(const std::string& keys) {
    if (master_ >= 0 && ::write(master_, keys.data(), keys.size()) < 0) output_ += "\n[write failed]\n";
}

void PtyRun::pump(double seconds) {
    if (master_ < 0) return;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return;
    char buf[8192];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) output_.append(buf, static_cast<size_t>(n));
}

bool PtyRun::waitFor(const std::string& text, double seconds) {
    const double deadline = testing_support::monotonicSeconds() + seconds;
    while (output_.find(text) == std::string::npos) {
        const double left = deadline - testing_support::monotonicSeconds();
        if (left <= 0) return false;
        pump(std::min(left, 0.05));
    }
    return true;
}

void PtyRun::resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &ws);  // the kernel tells the terminal's foreground group
}

void PtyRun::hangUp() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

bool PtyRun::waitExit(double seconds, int* status) {
    if (pid_ <= 0) return false;
    const double deadline = testing_support::monotonicSeconds() + seconds;
    for (;;) {
        pump(0);
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            reaped_ = true;
            if (status) *status = st;
            return true;
        }
        if (testing_support::monotonicSeconds() > deadline) return false;
        ::usleep(20000);
    }
}

}  // namespace screen_tests
