#pragma once
// Timers run on the application's event loop and expire from it.
#include <sigc++/sigc++.h>

#include <memory>

class eApplication {
public:
    eApplication() = default;
    eApplication(const eApplication&) = delete;
    eApplication& operator=(const eApplication&) = delete;
};

// The host's application object.
extern eApplication* const eApp;

class eTimer {
public:
    explicit eTimer(eApplication* context);
    eTimer(const eTimer&) = delete;
    eTimer& operator=(const eTimer&) = delete;
    // Destroying a running timer stops it.
    ~eTimer();

    // (Re)starts the timer; it expires once after `msec` milliseconds, or every
    // `msec` milliseconds unless singleShot.
    void start(int msec, bool singleShot = true);
    void stop();
    // Stand-in only, not the box's host.
    bool isActive() const;

    sigc::signal<void()> timeout;

private:
    struct Impl;  // the host's own: its loop registration
    std::unique_ptr<Impl> impl_;
};
