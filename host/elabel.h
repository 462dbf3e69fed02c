#pragma once
#include "ewidget.h"

// A line of text.
class eLabel : public eWidget {
public:
    explicit eLabel(eWidget* parent, int flags = 0, int takefocus = 0, const char* deco = "eLabel");
    ~eLabel() override;

    // Stand-in only, not the box's host: the flags it was made with, for the dump.
    int getFlags() const { return flags_; }

private:
    int flags_;
};
