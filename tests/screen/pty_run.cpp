/*
 * Starts a child on the slave side of a pseudo-terminal and gathers in output_ what it writes
 * there. Nothing reads in the background: the child's output is taken in only while waitFor() or
 * waitExit() runs, so a test types, waits for a text, and then looks at output(). The free
 * functions work on such gathered output afterwards, with terminfoString() supplying the sequences
 * that modesLeftSet() searches for.
 */
#include "pty_run.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>  // setupterm
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace screen_tests {

PtyRun::PtyRun(const std::vector<std::string>& argv, int cols, int rows, const std::string& outputPrefix,
               const std::vector<std::string>& env, bool errorOnTerminal) {
    master_ = sim::UniqueFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    // On failure child_ stays empty, so started() is false and pid() and exitStatus() give -1.
    if (!master_ || ::grantpt(master_.get()) != 0 || ::unlockpt(master_.get()) != 0) return;
    // Set before the child starts, so that the first size it asks for is already the right one.
    resize(cols, rows);
    testing_support::ChildOptions options;
    options.terminal = ::ptsname(master_.get());
    options.env = env;
    options.errorOnTerminal = errorOnTerminal;
    if (std::none_of(env.begin(), env.end(), [](const std::string& e) { return e.rfind("TERM=", 0) == 0; }))
        options.env.push_back("TERM=xterm");
    child_.emplace(argv, outputPrefix, options);
}

PtyRun::~PtyRun() = default;

void PtyRun::type(const std::string& keys) {
    if (master_ && ::write(master_.get(), keys.data(), keys.size()) < 0) output_ += "\n[write failed]\n";
}

// One poll and at most one read of up to 8192 bytes; returns early once something arrives, so
// callers loop.
void PtyRun::pump(double seconds) {
    if (!master_) return;
    pollfd p{master_.get(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return;
    char buf[8192];
    const ssize_t n = ::read(master_.get(), buf, sizeof buf);
    if (n > 0) output_.append(buf, static_cast<size_t>(n));
}

bool PtyRun::waitFor(const std::string& text, double seconds) {
    const double deadline = testing_support::monotonicSeconds() + seconds;
    while (output_.find(text) == std::string::npos) {
        const double left = deadline - testing_support::monotonicSeconds();
        if (left <= 0) return false;
        // The search covers all of output_ again after each read, so a text split over two reads
        // is still found.
        pump(std::min(left, 0.05));
    }
    return true;
}

void PtyRun::resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_.get(), TIOCSWINSZ, &ws);  // the kernel tells the terminal's foreground group
}

void PtyRun::hangUp() {
    master_.close();
}

bool PtyRun::waitExit(double seconds) {
    if (!started()) return false;
    const double deadline = testing_support::monotonicSeconds() + seconds;
    // A child that still draws must not block on a full terminal while it ends.
    while (!child_->waitFor(0)) {
        if (testing_support::monotonicSeconds() > deadline) return false;
        pump(0.02);
        // With the master closed pump() returns at once; the sleep keeps this loop from spinning.
        if (!master_) ::usleep(20000);
    }
    // What it wrote last (the modes undone, its closing line) may still wait
    // in the terminal when it is reaped.
    if (!master_) return true;
    char buf[8192];
    // The zero timeout takes only what is already waiting.
    for (pollfd p{master_.get(), POLLIN, 0}; ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);) {
        const ssize_t n = ::read(master_.get(), buf, sizeof buf);
        if (n <= 0) break;
        output_.append(buf, static_cast<size_t>(n));
    }
    return true;
}

std::string terminfoString(const std::string& term, const char* cap) {
    // setupterm() replaces curses' global cur_term, so the caller's is kept here and put back
    // below.
    TERMINAL* const before = cur_term;
    int error = 0;
    std::string out;
    if (setupterm(term.c_str(), STDERR_FILENO, &error) == OK) {
        const char* s = tigetstr(cap);
        // tigetstr() gives -1 for a name that is no string capability and null for one the entry
        // lacks.
        if (s && s != reinterpret_cast<const char*>(-1)) out = s;
        del_curterm(cur_term);
    }
    set_curterm(before);
    // For example "ab$<5>c" has its mark at 2 and '>' at 5, so four characters go and "abc" is
    // left.
    for (size_t at; (at = out.find("$<")) != std::string::npos;) out.erase(at, out.find('>', at) + 1 - at);
    return out;
}

std::vector<std::string> modesLeftSet(const std::string& output, const std::string& term) {
    std::vector<std::string> left;
    for (const auto& [set, undo] :
         {std::pair{"smkx", "rmkx"}, {"civis", "cnorm"}, {"smcup", "rmcup"}, {"smacs", "rmacs"}}) {
        const std::string on = terminfoString(term, set), off = terminfoString(term, undo);
        if (on.empty()) continue;
        // Only an undo after the last setting counts: set, undo, set leaves the mode on.
        const size_t last = output.rfind(on);
        if (last != std::string::npos &&
            (off.empty() || output.find(off, last + on.size()) == std::string::npos))
            left.push_back(set);
    }
    return left;
}

std::string shownText(const std::string& output) {
    std::string out;
    for (size_t i = 0; i < output.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(output[i]);
        if (c == '\x1b' && i + 1 < output.size()) {
            const char kind = output[++i];
            // For ESC [ 3 1 m this stops on the 1, and the step below moves onto the m.
            if (kind == '[')  // CSI: parameters up to a final byte
                while (i + 1 < output.size() && !(output[i + 1] >= 0x40 && output[i + 1] <= 0x7e)) ++i;
            if (kind == '[' || kind == '(' || kind == ')') ++i;  // the final byte, the character set
        } else if (c >= 0x20 || c == '\n') {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace screen_tests
