#include "emessagebox.h"

#include <algorithm>
#include <string>

#include "ebutton.h"
#include "eskin.h"
#include "services/trace.h"
#include "toolkit/skin.h"

namespace {

constexpr int kScreenWidth = 720;  // the box's PAL screen
constexpr int kScreenHeight = 576;
constexpr int kBoxWidth = 420;
constexpr int kButtonWidth = 90;
constexpr int kMargin = 10;

struct ButtonKind {
    int flag;
    const char* text;
};
constexpr ButtonKind kButtons[] = {{eMessageBox::btOK, "OK"},
                                   {eMessageBox::btCancel, "Cancel"},
                                   {eMessageBox::btYes, "Yes"},
                                   {eMessageBox::btNo, "No"}};

int lineCount(const eString& s) {
    return 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

// The box is centred on the screen: the text's lines, then one row of buttons.
// Pressing a button closes the box with the button's flag as exec()'s result;
// exit closes it with -1 (eWindow's own handling). The timeout is not used.
eMessageBox::eMessageBox(eString message, eString caption, int flags, int def, int /*timeout*/)
    : message_(std::move(message)), flags_(flags), default_(def) {
    setClassName("eMessageBox");
    setText(caption);
    sim::traceEvent("{\"ev\":\"messagebox\",\"text\":" + sim::jsonQuote(message_) +
                    ",\"caption\":" + sim::jsonQuote(caption) + ",\"flags\":" + std::to_string(flags) + "}");

    const int row = eSkin::getActive()->queryValue("fontsize", sim::kDefaultFontSize) + 10;
    const int height = kMargin + lineCount(message_) * row + kMargin + row + kMargin;
    cmove(ePoint((kScreenWidth - kBoxWidth) / 2, (kScreenHeight - height) / 2));
    cresize(eSize(kBoxWidth, height));

    int x = kMargin;
    eButton* defaultButton = nullptr;
    for (const ButtonKind& kind : kButtons) {
        if (!(flags & kind.flag)) continue;
        auto* b = new eButton(this);
        b->setText(kind.text);
        b->move(ePoint(x, height - kMargin - row));
        b->resize(eSize(kButtonWidth, row));
        b->loadDeco();
        b->selected.connect(sigc::bind(sigc::mem_fun(*this, &eMessageBox::close), kind.flag));
        if (kind.flag == def) defaultButton = b;
        x += kButtonWidth + kMargin;
    }
    // Without a matching default the focus rule picks the first button at show().
    if (defaultButton) setFocus(defaultButton);
}

eMessageBox::~eMessageBox() = default;
