// eConsoleAppContainer: one child process, its output and its end.
//
// Lifetime: the container holds its state (Impl) through a shared_ptr, and the
// state owns its loop events, so none can outlive it. A loop callback takes a
// strong reference while it runs, so a handler may delete the container in the
// middle of an emission: the state lives on until the callback returns, and
// `deleted` tells it to stop.
// Every live container is also kept in a registry: a container the plug-in
// leaves alive on purpose is still reachable (and still reports its exit).
#include "econsole.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "loop/fdwatch.h"
#include "loop/timerevent.h"
#include "process/childcount.h"
#include "process/childendnotice.h"
#include "process/childspawn.h"
#include "process/exitwatch.h"
#include "process/killescalation.h"
#include "process/orphanreaper.h"
#include "process/splitcommandline.h"
#include "process/stderrforward.h"
#include "services/trace.h"
#include "testing/test_hooks.h"

namespace {

// What one readable event reads at most before the loop gets a turn again.
constexpr size_t kReadBudget = 1 << 20;
// What is read after the child has ended: its output is all in the pipe by
// then; more can only come from a descendant that keeps writing.
constexpr size_t kFinalDrainBudget = 4 << 20;
// The status of a child that could not be started, as a shell reports it.
constexpr int kSpawnFailedStatus = 127;

using Registry = std::map<const eConsoleAppContainer::Impl*, std::shared_ptr<eConsoleAppContainer::Impl>>;

// Never destroyed, so that what it holds stays reachable until the very end.
Registry& liveContainers() {
    static auto* all = new Registry;
    return *all;
}

std::string spawnRecord(const std::vector<std::string>& argv) {
    std::string json = "{\"ev\":\"spawn\",\"argv\":[";
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i) json += ',';
        json += sim::jsonQuote(argv[i]);
    }
    return json + "]}";
}

}  // namespace

struct eConsoleAppContainer::Impl : std::enable_shared_from_this<Impl> {
    struct Output {
        Output(Impl* impl, bool isStdout)
            : watch(sim::EventLoop::instance(), [impl, isStdout](short) { impl->onReadable(isStdout); }),
              isStdout(isStdout) {}
        sim::UniqueFd fd;
        sim::FdWatch watch;
        bool isStdout;
    };

    explicit Impl(eConsoleAppContainer* owner)
        : owner(owner),
          startFailed(sim::EventLoop::instance(), [this] { reportExit(kSpawnFailedStatus); }),
          escalation(sim::EventLoop::instance()) {}
    ~Impl() { stopOutput(); }

    void start(const std::string& commandLine);
    void kill();
    void shutdown();

    void onReadable(bool isStdout);
    void stopOutput();
    // Reads what `o` holds, up to `budget` bytes; false when the container was
    // deleted meanwhile (then nothing more may be done).
    bool readOutput(Output& o, size_t budget);
    void onExited(int status);
    void reportExit(int status);

    eConsoleAppContainer* owner;
    bool deleted = false;
    pid_t pid = -1;
    bool exited = false;
    std::unique_ptr<sim::ExitWatch> exitWatch;
    Output out{this, true};
    Output err{this, false};
    // Reports a child that could not start, from the loop.
    sim::TimerEvent startFailed;
    sim::KillEscalation escalation;
};

void eConsoleAppContainer::Impl::start(const std::string& commandLine) {
    const std::vector<std::string> argv = sim::splitCommandLine(commandLine);
    sim::traceEvent(spawnRecord(argv));

    sim::SpawnedChild child;
    const int rc = sim::spawnChild(argv, child);
    if (rc != 0) {
        std::string msg = "eConsoleAppContainer: cannot start ";
        msg += argv.empty() ? std::string("(empty command line)") : argv[0];
        msg += ": ";
        msg += std::strerror(rc);
        msg += '\n';
        sim::forwardToStderr(msg.data(), msg.size());
        // Reported like any other end, from the loop, never from here.
        startFailed.schedule(std::chrono::milliseconds(0));
        return;
    }
    pid = child.pid;
    escalation.track(pid);
    out.fd = std::move(child.out);
    err.fd = std::move(child.err);
    out.watch.start(out.fd.get(), POLLIN);
    err.watch.start(err.fd.get(), POLLIN);
    exitWatch = std::make_unique<sim::ExitWatch>(pid, std::move(child.pidfd),
                                                 [this](int status) { onExited(status); });
}

// The handlers below may delete the container: the state lives on through `self`.
void eConsoleAppContainer::Impl::onReadable(bool isStdout) {
    std::shared_ptr<Impl> self = shared_from_this();
    readOutput(isStdout ? out : err, kReadBudget);
}

void eConsoleAppContainer::Impl::stopOutput() {
    for (Output* o : {&out, &err}) {
        o->watch.cancel();
        o->fd.close();
    }
}

bool eConsoleAppContainer::Impl::readOutput(Output& o, size_t budget) {
    if (deleted) return false;
    char buf[64 * 1024];
    while (o.fd && budget > 0) {
        const ssize_t n = ::read(o.fd.get(), buf, std::min(sizeof buf, budget));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        if (n <= 0) {  // end of file, or an error that will not go away
            o.watch.cancel();
            o.fd.close();
            return true;
        }
        budget -= static_cast<size_t>(n);
        if (o.isStdout) {
            owner->dataAvail.emit(eString(buf, static_cast<size_t>(n)));
            if (deleted) return false;
        } else {
            sim::forwardToStderr(buf, static_cast<size_t>(n));
        }
    }
    return true;
}

void eConsoleAppContainer::Impl::onExited(int status) {
    std::shared_ptr<Impl> self = shared_from_this();  // through the emissions below
    exited = true;
    // Nothing of the child's group outlives it: what is left is ended as kill() would.
    escalation.leaderReaped();
    // The child's last output comes before its exit.
    if (!readOutput(out, kFinalDrainBudget)) return;
    if (!readOutput(err, kFinalDrainBudget)) return;
    stopOutput();
    sim::reportDroppedStderr();
    reportExit(status);
}

void eConsoleAppContainer::Impl::reportExit(int status) {
    if (deleted) return;
    std::shared_ptr<Impl> self = shared_from_this();
    exited = true;
    sim::traceEvent("{\"ev\":\"exit\",\"status\":" + std::to_string(status) + "}");
    // Shown before the handlers run: the player's pause after a track holds the loop still.
    sim::announceChildEnd();
    owner->appClosed.emit(status);  // may delete the container
    sim::EventLoop::instance().notifyChildExit();
}

void eConsoleAppContainer::Impl::kill() {
    sim::traceEvent("{\"ev\":\"kill\"}");
    if (pid <= 0 || exited) return;
    escalation.start();
}

void eConsoleAppContainer::Impl::shutdown() {
    deleted = true;
    owner = nullptr;
    startFailed.cancel();
    stopOutput();
    // The reaper ends what is left of the group and reaps the child from the
    // loop; we never wait here.
    sim::UniqueFd pidfd;
    if (exitWatch) pidfd = exitWatch->release();
    exitWatch.reset();
    sim::adoptOrphan(escalation, std::move(pidfd));
    liveContainers().erase(this);
}

eConsoleAppContainer::eConsoleAppContainer(const eString& cmd) : impl_(std::make_shared<Impl>(this)) {
    liveContainers().emplace(impl_.get(), impl_);
    try {
        impl_->start(cmd);
    } catch (...) {
        // Nothing may escape into the plug-in. Only allocation can fail here,
        // before a child exists.
    }
}

eConsoleAppContainer::~eConsoleAppContainer() {
    impl_->shutdown();
}

void eConsoleAppContainer::kill() {
    impl_->kill();
}

bool eConsoleAppContainer::running() const {
    return impl_->pid > 0 && !impl_->exited;
}

int eConsoleAppContainer::getPid() const {
    return impl_->pid;
}

namespace sim {

std::size_t liveContainerCount() {
    return liveContainers().size();
}

std::size_t runningChildCount() {
    std::size_t n = 0;
    for (const auto& [key, impl] : liveContainers())
        if (!impl->exited && (impl->pid > 0 || impl->startFailed.isPending())) ++n;
    return n;
}

}  // namespace sim
