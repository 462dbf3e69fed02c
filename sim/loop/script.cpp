/*
 * Runs a queue of steps, text commands or functions, one per call of the loop's idle handler.
 * Steps are added directly or come as lines from a watched descriptor; idle() asks blocked()
 * whether a sleep or a wait:exit still holds the queue, then takes the front step and runs it.
 * Those waits only record a deadline and arm wake_, so the loop keeps turning meanwhile. Once the
 * queue is empty and the input finished, onExhausted is called a single time.
 */
#include "loop/script.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "toolkit/dump.h"
#include "toolkit/keys.h"

namespace sim {
namespace {

const std::string kText = "text:";
const std::string kSleep = "sleep:";
const std::string kSnapshot = "snapshot:";

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Blanks around a step are dropped, except after "text:", where they are typed.
std::string trimmed(const std::string& s) {
    size_t begin = 0;
    while (begin < s.size() && isSpace(s[begin])) ++begin;
    std::string out = s.substr(begin);
    if (startsWith(out, kText)) return out;
    while (!out.empty() && isSpace(out.back())) out.pop_back();
    return out;
}

// The milliseconds of a "sleep:MS" step, or -1 when MS is not a plain number.
long sleepMillis(const std::string& step) {
    const std::string digits = step.substr(kSleep.size());
    // Nine digits at most, so std::stol cannot overflow even a 32-bit long: 999999999 fits, while
    // ten digits might not.
    if (digits.empty() || digits.size() > 9) return -1;
    for (char c : digits)
        if (c < '0' || c > '9') return -1;
    return std::stol(digits);
}

}  // namespace

// wake_ has an empty callback because blocked() reads the clock itself: the timer only has to be
// due when a wait ends.
KeyScript::KeyScript()
    : wake_(EventLoop::instance(), [] {}), input_(EventLoop::instance(), [this](short) { readInput(); }) {
    onInvalidStep = [](const std::string& step) {
        std::fprintf(stderr, "boxsim: unknown key-script step \"%s\"\n", step.c_str());
    };
    onDump = [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

KeyScript::~KeyScript() {
    // The handler captures this, so it must leave the loop before the object does; a script that
    // was never installed leaves the loop's handler alone.
    if (installed_) EventLoop::instance().setIdleHandler(nullptr);
}

// Accepts the same forms as run(), so the two must change together. "text:" may be empty and
// "sleep:0" is valid, but "snapshot:" needs something after the colon.
bool KeyScript::isValidStep(const std::string& step) {
    if (isKeyName(step) || step == "dump" || step == "wait:exit" || startsWith(step, kText)) return true;
    if (step == "help" || (startsWith(step, kSnapshot) && step.size() > kSnapshot.size())) return true;
    return startsWith(step, kSleep) && sleepMillis(step) >= 0;
}

void KeyScript::add(const std::string& step) {
    std::string s = trimmed(step);
    if (!s.empty()) steps_.emplace_back(std::move(s));
}

void KeyScript::add(std::function<void()> step) {
    steps_.emplace_back(std::move(step));
}

std::vector<std::string> KeyScript::splitSteps(const std::string& commaSeparated) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = commaSeparated.find(',', start);
        // Every comma separates, even after "text:": "text:a,b" becomes "text:a" and "b", so text
        // holding a comma has to come through add() or a line of input.
        const size_t length = comma == std::string::npos ? std::string::npos : comma - start;
        std::string step = trimmed(commaSeparated.substr(start, length));
        if (!step.empty()) out.push_back(std::move(step));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

void KeyScript::addSteps(const std::string& commaSeparated) {
    for (std::string& step : splitSteps(commaSeparated)) steps_.emplace_back(std::move(step));
}

void KeyScript::finishInput() {
    inputFinished_ = true;
}

void KeyScript::watchFd(int fd) {
    fd_ = fd;
    input_.start(fd, POLLIN);
}

void KeyScript::addLine(std::string line) {
    // trimmed() keeps trailing blanks after "text:", so without this the '\r' of a CRLF line would
    // be typed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    add(line);
}

// One read per readiness, so the loop never blocks on the descriptor.
void KeyScript::readInput() {
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
        partialLine_.append(buf, static_cast<size_t>(n));
        size_t newline;
        while ((newline = partialLine_.find('\n')) != std::string::npos) {
            addLine(partialLine_.substr(0, newline));
            partialLine_.erase(0, newline + 1);
        }
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // End of input (or an error, which ends it just the same).
    addLine(partialLine_);
    partialLine_.clear();
    input_.cancel();
    inputFinished_ = true;
}

void KeyScript::install() {
    installed_ = true;
    EventLoop::instance().setIdleHandler([this] { return idle(); });
}

// True while a sleep or a wait:exit holds the next step back.
bool KeyScript::blocked() {
    const auto now = EventLoop::Clock::now();
    if (now < resumeAt_) return true;
    if (!waitingForExit_) return false;
    // Tested before the deadline, so an exit that is noticed late still ends the wait without the
    // message.
    if (EventLoop::instance().childExitCount() > exitCountAtWait_) {
        wake_.cancel();
        waitingForExit_ = false;
        return false;
    }
    if (now < exitDeadline_) return true;
    std::fprintf(stderr, "boxsim: wait:exit saw no child exit within %lld ms; going on\n",
                 static_cast<long long>(waitExitLimit.count()));
    waitingForExit_ = false;
    return false;
}

bool KeyScript::idle() {
    if (blocked()) return false;
    if (steps_.empty()) {
        if (!inputFinished_ || exhaustedReported_) return false;
        // Set before the callback, so that a nested idle() during it cannot report the end twice.
        exhaustedReported_ = true;
        if (onExhausted) onExhausted();
        return true;
    }
    // Taken off the queue before it runs: the step may run a nested loop that
    // calls idle() again for the steps after it.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (auto fn = std::get_if<std::function<void()>>(&step))
        (*fn)();
    else
        run(std::get<std::string>(step));
    return true;
}

void KeyScript::run(const std::string& step) {
    EventLoop& loop = EventLoop::instance();
    if (isKeyName(step)) {
        pressKey(step);
    } else if (startsWith(step, kText)) {
        typeText(step.substr(kText.size()));
    } else if (step == "dump") {
        if (onDump) onDump(dumpJson());
    } else if (step == "wait:exit") {
        waitingForExit_ = true;
        // Only exits after this step count: with 3 recorded here, blocked() holds the queue until
        // the count reaches 4 or the deadline passes.
        exitCountAtWait_ = loop.childExitCount();
        exitDeadline_ = EventLoop::Clock::now() + waitExitLimit;
        wake_.scheduleAt(exitDeadline_);
    } else if (step == "help") {
        if (onHelp) onHelp();
    } else if (startsWith(step, kSnapshot) && step.size() > kSnapshot.size()) {
        if (onSnapshot) onSnapshot(step.substr(kSnapshot.size()));
    } else if (startsWith(step, kSleep) && sleepMillis(step) >= 0) {
        // After "sleep:0" the next blocked() finds now no longer below resumeAt_ and goes straight
        // on.
        resumeAt_ = EventLoop::Clock::now() + std::chrono::milliseconds(sleepMillis(step));
        wake_.scheduleAt(resumeAt_);
    } else if (onInvalidStep) {
        onInvalidStep(step);
    }
}

}  // namespace sim
