#pragma once
// An interactive front end of boxsim: shows the drawn screen and turns the
// keys a person presses into key-script steps (keymap.h). It runs inside the
// EventLoop, from timers and descriptor watches of its own.
#include <functional>
#include <memory>
#include <string>

namespace sim {

class KeyScript;

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Starts showing the screen and feeding `script`. False with `error` set
    // when it cannot (no terminal, no display).
    virtual bool start(KeyScript& script, std::string* error) = 0;
    // Gives the terminal or window back; safe to call more than once.
    virtual void stop() = 0;
    // Shows a line on the status line (a step that went wrong, help).
    virtual void showMessage(const std::string& text) = 0;
    // Shows the key list (the help step, the ? key).
    virtual void showKeyList() = 0;

    // Called when the person leaves: the terminal or window closed, or the
    // quit key; with what happened, for the last line. boxsim ends from there.
    std::function<void(const std::string& why)> onClosed;

protected:
    // Calls onClosed, once however many ways the person leaves at once.
    void tellClosed(const std::string& why) {
        if (closed_ || !onClosed) return;
        closed_ = true;
        onClosed(why);
    }

private:
    bool closed_ = false;
};

std::unique_ptr<FrontEnd> makeTtyFrontEnd();
// Loads the window front end's module (sdlloader.cpp); null with `error` set
// when it cannot.
std::unique_ptr<FrontEnd> makeSdlFrontEnd(std::string* error);

}  // namespace sim
