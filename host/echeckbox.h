#pragma once
#include "ebutton.h"

// A check box; OK toggles it.
class eCheckbox : public eButton {
public:
    explicit eCheckbox(eWidget* parent, int checked = 0, int takefocus = 1, bool swapTxtPixmap = false,
                       const char* deco = "eCheckBox");
    ~eCheckbox() override;

    int isChecked() const { return checked_; }

    // Stand-in only, not the box's host: what OK on the box does to it, and its report.
    void setCheck(int checked);
    sigc::signal<void(int)> checked;

private:
    int checked_;
};
