/*
 * Answers questions about a process from /proc: its children, whether it runs, its descriptors and
 * its resident memory. childrenOf and isRunning share readStat, which parses the text readProcFile
 * returns; residentKb scans such a text line by line. Nothing is kept between calls, so an answer
 * holds for one moment only, and eventually repeats a check until it passes or time runs out.
 */
#include "procprobe.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace fault {
namespace {

// The whole of a small /proc file; empty when the process is gone. Plain read():
// a stream's buffer throws when the process ends between the open and the read.
std::string readProcFile(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// Fields of /proc/PID/stat: "pid (comm) state ppid ...", comm may hold blanks and ")".
bool readStat(pid_t pid, ProcessInfo& info, pid_t& parent) {
    const std::string text = readProcFile("/proc/" + std::to_string(pid) + "/stat");
    // The first "(" and the last ")" bound the name whatever it holds: in "7 (a) b) S 12" they sit
    // at 2 and 7, which gives the name "a) b", the state at 9 and the parent from 11.
    const std::size_t open = text.find('('), close = text.rfind(')');
    // The empty text of a process already gone ends here, with info and parent untouched.
    if (open == std::string::npos || close == std::string::npos || close + 4 >= text.size()) return false;
    info.pid = pid;
    info.name = text.substr(open + 1, close - open - 1);
    info.state = text[close + 2];
    parent = static_cast<pid_t>(std::atol(text.c_str() + close + 4));
    return true;
}

}  // namespace

std::vector<ProcessInfo> childrenOf(pid_t parent) {
    std::vector<ProcessInfo> out;
    DIR* d = ::opendir("/proc");
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
        // atol gives 0 for names such as "self" or "..", so they drop out here.
        if (pid <= 0) continue;
        ProcessInfo info;
        pid_t ppid = 0;
        if (readStat(pid, info, ppid) && ppid == parent) out.push_back(info);
    }
    ::closedir(d);
    return out;
}

bool isRunning(pid_t pid) {
    ProcessInfo info;
    pid_t ppid = 0;
    return readStat(pid, info, ppid) && info.state != 'Z' && info.state != 'X';
}

std::vector<std::string> openDescriptors(pid_t pid) {
    std::vector<std::string> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char target[4096];
        // readlink writes no terminator, so one byte stays free for it; when it fails the
        // descriptor is still listed, with an empty target.
        const ssize_t n = ::readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
        target[n < 0 ? 0 : n] = '\0';
        out.push_back(std::string(e->d_name) + " " + target);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> openDescriptorsButStderrCopies(pid_t pid) {
    std::vector<std::string> all = openDescriptors(pid);
    std::string stderrTarget;
    // Needs a pass of its own: in text order "10 ..." comes before "2 ...", so the target would
    // not be known yet.
    for (const std::string& d : all)
        if (d.compare(0, 2, "2 ") == 0) stderrTarget = d.substr(2);
    std::vector<std::string> out;
    for (const std::string& d : all) {
        const std::size_t blank = d.find(' ');
        // With "1 pipe:[7]", "2 pipe:[7]" and "5 pipe:[7]" only the second stays; without a
        // descriptor 2 nothing is dropped.
        if (d.compare(0, 2, "2 ") != 0 && !stderrTarget.empty() && d.substr(blank + 1) == stderrTarget)
            continue;
        out.push_back(d);
    }
    return out;
}

long residentKb(pid_t pid) {
    std::istringstream in(readProcFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    // A zombie has no VmRSS line, so it ends at the -1 below.
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    return -1;
}

bool eventually(const std::function<bool()>& done, double limitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    // The check comes before the clock, so even a limit of 0 calls done once.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace fault
