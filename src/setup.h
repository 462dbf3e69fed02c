#pragma once
// The setup dialog: the music directory, the small-window flag and the
// background-picture flag, saved to the settings file; and the About box.
#include "host.h"

class setup : public eWindow {
public:
    eTextInputField* pathInput;
    eCheckbox* miniBox;
    eCheckbox* backgroundBox;

    setup(int fontsize, eString path, eString mini, eString background);
    ~setup() override;

    void saveconf();
    void about();
};

// The About box's text: the program's title and release, then what it is.
extern const char* const aboutText;
