#pragma once
#include "elabel.h"

// A button: OK on the focused button, or its colour key, presses it.
class eButton : public eLabel {
public:
    explicit eButton(eWidget* parent, eLabel* descr = nullptr, int takefocus = 1,
                     const char* deco = "eButton");
    ~eButton() override;

    // Emitted when the button is pressed.
    sigc::signal<void()> selected;

    // Stand-in only, not the box's host: presses the button, as the remote would.
    void press();
};
