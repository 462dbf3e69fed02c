/*
 * Starts boxsim as a child with pipes for its standard input and output, feeds it steps and reads
 * back JSON lines. The constructor prepares arguments, environment, descriptors and limits, then
 * spawns; a failed start is reported and leaves pid_ at -1. send() writes the steps, and dump()
 * sends one and takes the next line through readLine(), which keeps surplus bytes in pending_.
 * waitEnded() fills that same buffer while it polls for the end, and ended_ records that the child
 * was reaped, so the destructor neither signals nor waits for it again. Trace, standard error and
 * decoder log are read from files instead, afresh on each call.
 */
#include "boxsim_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "process/emulator.h"

extern char** environ;

namespace fault {
namespace {

// Seconds on the steady clock, so a change of the wall clock can't stretch or cut a deadline. Only
// differences between two calls mean anything.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string tracePath(const testing_support::TempRoot& root) {
    return root.path("/trace.jsonl");
}

// A lone "-" stands for an empty argument, which would otherwise vanish when the log line is split
// at blanks. Digits are taken in pairs, "2d6a" giving "-j"; an odd last digit is dropped, and
// std::stoi throws on a pair that doesn't start with a hex digit.
std::string unhex(const std::string& h) {
    if (h == "-") return std::string();
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

BoxsimSession::BoxsimSession(const testing_support::TempRoot& root, const SessionOptions& options)
    : root_(root) {
    // A boxsim that has gone makes a write of steps fail, not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args = {BOXSIM_PATH, "--root", root.dir()};
    if (options.trace) args.insert(args.end(), {"--trace", tracePath(root)});
    args.push_back(PLUGIN_PATH);
    args = sim::withEmulator(args);  // boxsim itself but in emulated test builds
    std::vector<char*> argv;
    // These pointers reach into the strings of args, so args must not change from here until the
    // spawn. The same holds for envStrings and envp below.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    // The test's environment, with the options' variables in place of any of the same name.
    std::vector<std::string> envStrings;
    // Keeps the "=" in the name: "PATH=/bin" gives "PATH=". For an entry without "=", npos + 1
    // wraps to 0 and the name is empty.
    const auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=') + 1); };
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& mine : options.env) replaced |= nameOf(mine) == nameOf(*e);
        if (!replaced) envStrings.push_back(*e);
    }
    envStrings.insert(envStrings.end(), options.env.begin(), options.env.end());
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    int inPipe[2], outPipe[2], errPipe[2] = {-1, -1};
    // Close-on-exec keeps the test's ends out of boxsim. If it inherited the write end of its own
    // input, closeInput() would never give it an end of file. The copies made by dup2 below don't
    // carry the flag, so descriptors 0 to 2 survive the exec.
    if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    const std::string errFile = root.path("/boxsim.err");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    if (options.unreadStderr) {
        if (::pipe2(errPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
        posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    } else {
        // Truncating means err() shows this session's output alone, even when an earlier one used
        // the same root.
        posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes boxsim the leader of a new group whose id is its pid. That is why kill(-pid_)
    // reaches it and the descendants still in its group, but not the test.
    posix_spawnattr_setpgroup(&attr, 0);

    // A size limit is inherited through exec; so is an ignored SIGXFSZ, which
    // turns writes over the limit into EFBIG errors instead of a killed boxsim.
    rlimit oldLimit{};
    struct sigaction oldXfsz {};
    if (options.fileSizeLimit >= 0) {
        ::getrlimit(RLIMIT_FSIZE, &oldLimit);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &oldXfsz);
        rlimit lim = oldLimit;
        // Only the soft limit is lowered, so the old value can be put back without privileges. A
        // limit of 0 is a real one; negative values mean none. The test itself is under the limit
        // until just after the spawn.
        lim.rlim_cur = static_cast<rlim_t>(options.fileSizeLimit);
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    const int rc = posix_spawn(&pid_, argv[0], &fa, &attr, argv.data(), envp.data());
    if (options.fileSizeLimit >= 0) {
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        ::sigaction(SIGXFSZ, &oldXfsz, nullptr);
    }
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    // Once the test has dropped its copies of the child's ends, the pipes follow the life of
    // boxsim and whatever inherited them: readLine() sees an end of file when the last writer
    // goes.
    if (errPipe[1] >= 0) ::close(errPipe[1]);
    in_ = inPipe[1];
    out_ = outPipe[0];
    errReader_ = errPipe[0];
    // posix_spawn returns the error number itself, so rc is printed, not errno. The pid is
    // unspecified after a failure, hence the reset that started(), waitEnded() and the destructor
    // rely on.
    if (rc != 0) {
        pid_ = -1;
        ADD_FAILURE() << "cannot start boxsim: " << std::strerror(rc);
    }
}

BoxsimSession::~BoxsimSession() {
    if (in_ >= 0) ::close(in_);
    if (pid_ > 0 && !ended_) {
        ::kill(-pid_, SIGKILL);
        int status;
        // A signal can interrupt the wait; giving up then would leave a zombie.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (out_ >= 0) ::close(out_);
    if (errReader_ >= 0) ::close(errReader_);
}

void BoxsimSession::closeInput() {
    if (in_ >= 0) ::close(in_);
    // Forgetting the number makes a second call, and the destructor, skip a descriptor that may by
    // then belong to something else.
    in_ = -1;
}

void BoxsimSession::send(const std::string& steps) {
    std::string text;
    std::stringstream s(steps);
    std::string step;
    while (std::getline(s, step, ',')) text += step + "\n";
    const char* p = text.data();
    std::size_t left = text.size();
    // A pipe may take only part of the text, so the loop goes on from where the last write
    // stopped.
    while (left > 0) {
        const ssize_t n = ::write(in_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ADD_FAILURE() << "boxsim no longer reads its steps";
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

bool BoxsimSession::readLine(std::string& line, double limitSeconds) {
    const double deadline = now() + limitSeconds;
    for (;;) {
        // Text already received is searched before the clock is looked at, so a buffered line is
        // returned even when no time is left.
        const std::size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        const double left = deadline - now();
        if (left <= 0) return false;
        pollfd p{out_, POLLIN, 0};
        // The cast rounds down, so 0.4 ms left would become a poll of 0 and spin; the added 1
        // makes it wait 1 ms. A timeout goes round again and ends at the deadline check.
        const int r = ::poll(&p, 1, static_cast<int>(left * 1000) + 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        char buf[65536];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // boxsim ended
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

std::optional<e2e::Json> BoxsimSession::dump() {
    // The next line is taken as the answer, whichever step caused it. A "dump" passed to send()
    // directly leaves its line behind, and the next call here would return that older one.
    send("dump");
    std::string line;
    if (!readLine(line, kAnswerLimitSeconds)) {
        ADD_FAILURE() << "no answer to a dump step: the GUI does not answer";
        return std::nullopt;
    }
    e2e::Json value;
    std::string error;
    if (!e2e::Json::parse(line, &value, &error)) {
        ADD_FAILURE() << "dump is no JSON (" << error << "): " << line;
        return std::nullopt;
    }
    return value;
}

std::vector<e2e::Json> BoxsimSession::children(const e2e::Json& dump, const std::string& cls, int window) {
    std::vector<e2e::Json> out;
    const e2e::Json& windows = dump["windows"];
    if (windows.size() == 0) return out;
    // A negative window picks the last: with 3 windows, index 2.
    const e2e::Json& w = windows[window < 0 ? static_cast<int>(windows.size()) - 1 : window];
    for (const e2e::Json& c : w["children"].items())
        if (c["class"].asString() == cls) out.push_back(c);
    return out;
}

bool BoxsimSession::waitEnded(double limitSeconds) {
    // A child can be reaped only once, so later calls answer from the flag.
    if (ended_) return true;
    if (pid_ <= 0) return false;
    const double deadline = now() + limitSeconds;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            ended_ = true;
            // Only one of the two applies; the other field keeps its initial value, -1 for the
            // exit status or 0 for the signal.
            if (WIFEXITED(status)) exitStatus_ = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) termSignal_ = WTERMSIG(status);
            return true;
        }
        if (now() >= deadline) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            // The status of this forced end isn't stored, so exitStatus() and termSignal() keep
            // their initial values.
            ended_ = true;
            return false;
        }
        // Keep its standard output from filling while it ends.
        pollfd p{out_, POLLIN, 0};
        // The poll also paces the loop, waiting up to 5 ms between looks at the child. What is
        // read is kept for readLine().
        if (::poll(&p, 1, 5) > 0) {
            char buf[65536];
            const ssize_t n = ::read(out_, buf, sizeof buf);
            if (n > 0) pending_.append(buf, static_cast<std::size_t>(n));
        }
    }
}

void BoxsimSession::closeStderrReader() {
    // This is the pipe's only read end, so later writes by boxsim to its standard error fail with
    // EPIPE or raise SIGPIPE.
    if (errReader_ >= 0) ::close(errReader_);
    errReader_ = -1;
}

std::string BoxsimSession::err() const {
    return testing_support::readFile(root_.path("/boxsim.err"));
}

std::vector<e2e::Json> BoxsimSession::trace() const {
    std::vector<e2e::Json> out;
    std::stringstream s(testing_support::readFile(tracePath(root_)));
    std::string line;
    while (std::getline(s, line)) {
        e2e::Json value;
        std::string error;
        if (e2e::Json::parse(line, &value, &error))
            out.push_back(std::move(value));
        else
            ADD_FAILURE() << "trace line is no JSON (" << error << "): " << line;
    }
    return out;
}

std::vector<e2e::Json> BoxsimSession::events(const std::string& ev) const {
    std::vector<e2e::Json> out;
    for (const e2e::Json& e : trace())
        if (e["ev"].asString() == ev) out.push_back(e);
    return out;
}

// Lines are words split at blanks: "start 120 120 2d6a -" gives pid 120, group 120 and the
// arguments "-j" and "". Lines of any other kind are skipped.
DecoderLog readDecoderLog(const std::string& path) {
    DecoderLog log;
    std::stringstream s(testing_support::readFile(path));
    std::string line;
    while (std::getline(s, line)) {
        std::stringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "grandchild") {
            pid_t pid = 0;
            words >> pid;
            log.grandchildren.push_back(pid);
        } else if (kind == "start") {
            DecoderStart start;
            words >> start.pid >> start.pgid;
            std::string h;
            while (words >> h) start.argv.push_back(unhex(h));
            log.starts.push_back(std::move(start));
        }
    }
    return log;
}

// symlink() refuses an existing name, so the old entry is removed first; it doesn't matter if
// there was none.
void installFaultDecoder(const testing_support::TempRoot& root) {
    const std::string at = root.path("/bin/vorbis");
    ::unlink(at.c_str());
    if (::symlink(TOOLS_DIR "/fault_decoder", at.c_str()) != 0)
        ADD_FAILURE() << "cannot install the fault decoder";
}

}  // namespace fault
