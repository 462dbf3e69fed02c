#pragma once
#include "ewindow.h"

// A modal box with a text, a caption and the buttons its flags ask for.
class eMessageBox : public eWindow {
public:
    enum {
        btOK = 1,
        btCancel = 2,
        btYes = 4,
        btNo = 8,
        btMax = 15,
        iconInfo = 16,
        iconWarning = 32,
        iconQuestion = 64,
        iconError = 128
    };

    eMessageBox(eString message, eString caption, int flags = btOK, int def = btOK, int timeout = 0);
    ~eMessageBox() override;

    const eString& getMessage() const { return message_; }
    int getFlags() const { return flags_; }
    int getDefaultButton() const { return default_; }

private:
    eString message_;
    int flags_;
    int default_;
};
