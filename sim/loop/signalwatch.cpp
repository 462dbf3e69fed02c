#include "loop/signalwatch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace sim {
namespace {

// The write end for the handler; -1 while no watch exists.
volatile sig_atomic_t gWriteFd = -1;

extern "C" void onSignal(int sig) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (gWriteFd >= 0) {
        // A full pipe already holds a wake-up: losing this byte loses nothing the loop would not see.
        [[maybe_unused]] const ssize_t w = ::write(gWriteFd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

SignalWatch::SignalWatch(EventLoop& loop, std::vector<int> signals, std::function<void(int)> onSignal)
    : signals_(std::move(signals)), onSignal_(std::move(onSignal)), watch_(loop, [this](short) { drain(); }) {
    if (!pipe_) return;
    gWriteFd = pipe_.writeEnd.get();
    watch_.start(pipe_.readEnd.get(), POLLIN);
    ok_ = true;
    for (int sig : signals_) {
        struct sigaction sa = {};
        sa.sa_handler = sim::onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        struct sigaction old;
        if (::sigaction(sig, &sa, &old) == 0)
            saved_.emplace_back(sig, old);
        else
            ok_ = false;
    }
}

SignalWatch::~SignalWatch() {
    gWriteFd = -1;
    for (const auto& [sig, old] : saved_) ::sigaction(sig, &old, nullptr);
}

void SignalWatch::drain() {
    unsigned char buf[64];
    for (;;) {
        const ssize_t n = ::read(pipe_.readEnd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) {
            if (onSignal_) onSignal_(buf[i]);  // may end the process
        }
    }
}

}  // namespace sim
