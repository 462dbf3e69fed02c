/*
 * Works out the text from the current focus on each call and stores nothing; without a focus it is
 * empty.
 */
#include "toolkit/statustext.h"

#include "etextinputfield.h"

namespace sim {

std::string statusText(const eWidget* statusBar) {
    const eWidget* focus = statusBar->getFocus();
    if (!focus) return std::string();
    if (auto field = dynamic_cast<const eTextInputField*>(focus); field && field->isEditing())
        return field->editHelpText;
    return focus->getHelpText();
}

}  // namespace sim
