#include "estatusbar.h"

eStatusBar::eStatusBar(eWidget* parent, const char* deco) : eLabel(parent, 0, 0, deco) {
    setClassName("eStatusBar");
}

eStatusBar::~eStatusBar() = default;

#include "etextinputfield.h"
#include "toolkit/statustext.h"

namespace sim {

std::string statusText(const eWidget* statusBar) {
    const eWidget* focus = statusBar->getFocus();
    if (!focus) return std::string();
    if (auto field = dynamic_cast<const eTextInputField*>(focus); field && field->isEditing())
        return field->editHelpText;
    return focus->getHelpText();
}

}  // namespace sim
