#pragma once
// A titled top-level window. cmove/cresize place it by its client area; its
// own eventHandler closes it on the cancel action (the remote's exit key).
#include "ewidget.h"

class eWindow : public eWidget {
public:
    explicit eWindow(int takefocus = 0);
    ~eWindow() override;

    void cmove(const ePoint& pos);
    void cresize(const eSize& size);
    // The client area in screen coordinates.
    eRect getClientRect() const;

    int eventHandler(const eWidgetEvent& event) override;
};
