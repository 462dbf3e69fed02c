#include "screen/hoststatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "emessagebox.h"
#include "posix/dirstream.h"
#include "posix/pipepair.h"
#include "posix/writeall.h"
#include "process/emulator.h"
#include "process/groupguardian.h"
#include "screen/tracklength.h"
#include "services/musicfolder.h"
#include "toolkit/registry.h"

namespace sim {
namespace {

constexpr size_t kKeptLines = 200;

// Reads to the end of the stream rather than by size, since files under /proc report a size of 0.
// A file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first bytes of a file: "#!" for a script.
bool isScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[2] = {};
    return in.read(head, 2) && head[0] == '#' && head[1] == '!';
}

// The command the plug-in started, by its path's last part. A script runs
// under its interpreter, which then holds the script's path among its
// arguments ("sh /bin/vorbis FILE", "python3 /bin/vorbis FILE"); a program
// has its path first. `argv` ends with the file.
std::string startedCommand(const std::vector<std::string>& argv) {
    // Starts past the program and stops before the last argument, so the played file is never
    // taken for the script: of {sh, /bin/vorbis, a.ogg} only /bin/vorbis is looked at. `argv` must
    // not be empty.
    for (size_t i = 1; i + 1 < argv.size(); ++i)
        if (isScript(argv[i])) return baseName(argv[i]);
    return baseName(argv.front());
}

// A message that fits on one line: line breaks become blanks.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return s;
}

// The children of each of our threads. A kernel without CONFIG_PROC_CHILDREN
// has no such file, and reading none there would say that nothing runs:
// throws std::runtime_error then.
std::vector<long> childPids() {
    std::vector<long> pids;
    DirStream tasks("/proc/self/task");
    if (!tasks) throw std::runtime_error(std::string("cannot list /proc/self/task: ") + std::strerror(errno));
    while (const dirent* t = tasks.next()) {
        if (t->d_name[0] == '.') continue;
        const std::string task = std::string("/proc/self/task/") + t->d_name;
        std::ifstream file(task + "/children");
        if (!file) {
            if (::access(task.c_str(), F_OK) != 0) continue;  // the thread ended meanwhile
            throw std::runtime_error("cannot read " + task +
                                     "/children (a kernel without CONFIG_PROC_CHILDREN)");
        }
        long pid;
        while (file >> pid) pids.push_back(pid);
    }
    return pids;
}

double secondsSinceBoot() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);  // what /proc/uptime and a process's start time count in
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::optional<RunningCommand> describeChild(long pid) {
    // The guardian is our child only where we are a subreaper (a test
    // program): no command the plug-in started.
    if (pid == guardianPid()) return std::nullopt;
    const std::string dir = "/proc/" + std::to_string(pid);
    const std::string stat = readAll(dir + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    fields >> state;
    if (state == "Z" || state == "X") return std::nullopt;  // ended, not yet reaped
    std::string skip;
    for (int i = 0; i < 18; ++i) fields >> skip;  // up to field 22, starttime
    unsigned long long start = 0;
    fields >> start;
    std::string cmdline = readAll(dir + "/cmdline");
    std::vector<std::string> argv;
    for (size_t pos = 0; pos < cmdline.size();) {
        const size_t end = cmdline.find('\0', pos);
        argv.push_back(cmdline.substr(pos, end - pos));
        pos = end == std::string::npos ? cmdline.size() : end + 1;
    }
    argv = withoutEmulator(argv);  // the decoder by its name, not qemu's, where children are emulated
    if (argv.empty()) return std::nullopt;
    RunningCommand c;
    c.program = startedCommand(argv);
    c.path = argv.size() > 1 ? argv.back() : "";
    c.file = baseName(c.path);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    c.startedAt = ticks > 0 ? static_cast<double>(start) / ticks : 0;
    c.seconds = std::max(0L, static_cast<long>(secondsSinceBoot() - c.startedAt));
    return c;
}

}  // namespace

HostStatus::HostStatus()
    : lines_(EventLoop::instance(), [this](std::string line) { addLine(std::move(line)); }) {}

HostStatus::~HostStatus() {
    stopCapture();
}

bool HostStatus::captureStderr(bool tee) {
    // Never blocking: a full pipe drops a line rather than stopping the loop
    // that alone reads it.
    PipePair pipe(O_CLOEXEC | O_NONBLOCK);
    if (!pipe) return false;
    auto redirect = std::make_unique<StderrRedirect>(pipe.writeEnd.get());
    if (!*redirect) return false;
    redirect_ = std::move(redirect);
    readEnd_ = std::move(pipe.readEnd);
    tee_ = tee;
    lines_.start(readEnd_.get());
    return true;
}

void HostStatus::stopCapture() {
    if (!redirect_) return;
    // The order matters: buffered output has to reach the pipe before it is drained, and the
    // redirect has to last until the reader has stopped, because addLine() writes to its real()
    // under tee. Once it is reset, STDERR_FILENO is the real standard error again and can take the
    // unshown lines.
    std::fflush(stderr);
    lines_.drain();
    lines_.flush();
    lines_.stop();
    redirect_.reset();
    readEnd_.close();
    if (!tee_)
        for (const KeptLine& line : kept_)
            if (!line.shown) writeAll(STDERR_FILENO, line.text + "\n");
    kept_.clear();
}

void HostStatus::addLine(std::string line) {
    if (tee_ && redirect_) writeAll(redirect_->real(), line + "\n");
    if (line.empty()) return;
    kept_.push_back(KeptLine{line});
    if (kept_.size() > kKeptLines) kept_.pop_front();
    wholeMessage_ = oneLine(line);
    message_ = briefMessage(wholeMessage_);
    messageIsKept_ = true;
}

void HostStatus::catchUp() {
    if (redirect_) lines_.drain();
}

void HostStatus::setMessage(const std::string& text) {
    message_ = wholeMessage_ = oneLine(text);
    messageIsKept_ = false;
}

void HostStatus::markShown(bool uncut) {
    if (uncut && message_ == wholeMessage_) markWholeShown();
}

// The flag goes to the newest kept line, which is the message only while messageIsKept_ holds;
// after setMessage() there is nothing to mark.
void HostStatus::markWholeShown() {
    if (messageIsKept_ && !kept_.empty()) kept_.back().shown = true;
}

void HostStatus::poll() {
    refreshChildren();
    const eWidget* box = nullptr;
    for (const eWidget* w : topLevelWindows())
        if (w->isVisible() && dynamic_cast<const eMessageBox*>(w)) box = w;
    if (box && box != lastBox_) {
        const auto* m = static_cast<const eMessageBox*>(box);
        setMessage(m->getText() + ": " + m->getMessage());
    }
    lastBox_ = box;
}

// A child that starts or ends changes the list of our children's pids,
// which /proc keeps in memory; only then are the new ones looked up (their
// command lines, a script's first bytes, a track's headers) and the music
// folder looked at again. Per frame nothing else is read: a folder or a
// track on a hung mount must not freeze the screen.
void HostStatus::refreshChildren() {
    std::vector<long> pids;
    try {
        pids = childPids();
    } catch (const std::runtime_error& e) {
        childrenUnknown_ = e.what();
        return;
    }
    childrenUnknown_.clear();
    if (pids == childPids_) return;
    std::vector<Child> children;
    for (long pid : pids) {
        const auto known =
            std::find_if(children_.begin(), children_.end(), [pid](const Child& c) { return c.pid == pid; });
        if (known != children_.end()) {
            children.push_back(*known);
        } else if (std::optional<RunningCommand> c = describeChild(pid)) {
            const std::optional<long> total = trackSeconds(c->path);
            children.push_back(Child{pid, std::move(*c), total});
        }
    }
    childPids_ = pids;
    children_ = std::move(children);
    recheckMusicFolder();
}

StatusView HostStatus::view() const {
    StatusView v;
    v.message = message_;
    v.wholeMessage = wholeMessage_;
    if (!childrenUnknown_.empty()) {
        v.playing = "what plays is unknown: " + childrenUnknown_;
        return v;
    }
    if (children_.empty()) {
        const std::string note = missingMusicFolderNote();
        v.playing = note.empty() ? "nothing playing" : note;
        return v;
    }
    const Child& child = children_.back();
    const RunningCommand& c = child.command;
    const long seconds = std::max(0L, static_cast<long>(secondsSinceBoot() - c.startedAt));
    const std::optional<long>& total = child.total;
    v.playing = "\u25B6 " + c.program + " " + c.file + "  " + playTimeText(seconds, total);
    if (total) v.progress = *total > 0 ? std::min(1.0, static_cast<double>(seconds) / *total) : 1.0;
    return v;
}

std::string HostStatus::statusLine() const {
    const StatusView v = view();
    return v.message.empty() ? v.playing : v.playing + "  |  " + v.message;
}

std::string briefMessage(const std::string& line) {
    const size_t afterProgram = line.find(": ");
    if (afterProgram == std::string::npos) return line;
    const std::string program = line.substr(0, afterProgram);
    if (program.empty() || program.find_first_of(" /") != std::string::npos) return line;
    // The path ends at the first ": " where a file of that name is there, else
    // at the last one (a file that is not there), as long as it is a path.
    const size_t pathAt = afterProgram + 2;
    // In "vorbis: /m/A: B.ogg: bad header" the first cut, /m/A, is not there, so the search goes
    // on to /m/A: B.ogg; if that exists, the result is "bad header: A: B.ogg (vorbis)". Cuts
    // without a slash are passed over, and with none left the line stays as it is.
    size_t pathEnd = std::string::npos;
    for (size_t at = line.find(": ", pathAt); at != std::string::npos; at = line.find(": ", at + 1)) {
        const std::string path = line.substr(pathAt, at - pathAt);
        if (path.find('/') == std::string::npos) continue;
        pathEnd = at;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) break;
    }
    if (pathEnd == std::string::npos) return line;
    const std::string reason = line.substr(pathEnd + 2);
    if (reason.empty()) return line;
    return reason + ": " + baseName(line.substr(pathAt, pathEnd - pathAt)) + " (" + program + ")";
}

std::vector<RunningCommand> runningChildren() {
    std::vector<RunningCommand> out;
    for (long pid : childPids())
        if (std::optional<RunningCommand> c = describeChild(pid)) out.push_back(std::move(*c));
    return out;
}

}  // namespace sim
