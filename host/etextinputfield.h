#pragma once
#include "ebutton.h"

class eStatusBar;

// A one-line text field edited on the remote. OK starts and ends editing; while
// editing, typed characters insert at the cursor, backspace removes the one
// before it, left/right move the cursor and yellow toggles the case of the
// character before the cursor.
class eTextInputField : public eButton {
public:
    explicit eTextInputField(eWidget* parent, eLabel* descr = nullptr, eStatusBar* helpwidget = nullptr,
                             const char* deco = "eNumber");
    ~eTextInputField() override;

    // How many characters typing may bring the text to (0: no bound). A longer
    // text given with setText is kept whole; typing just adds nothing to it.
    int maxChars = 0;
    // Help text shown in the status bar while the field is being edited.
    eString editHelpText;

    // Stand-in only, not the box's host: the editing state, and the remote-level
    // editing operations the key dispatch calls.
    bool isEditing() const { return editing_; }
    unsigned cursorPosition() const { return cursor_; }
    void beginEditing();
    void endEditing();
    void insertText(const eString& chars);
    void deleteBackward();
    void moveCursor(int delta);
    void toggleCase();

private:
    bool editing_ = false;
    unsigned cursor_ = 0;
};
