#include "setup.h"

#include "settings.h"
#include "vorbisplay.h"

const char* const aboutText =
    "Tonfara\n"
    "Release 1.0\n"
    "\n"
    "Plays the Ogg Vorbis files of a music directory,\n"
    "one at a time or the whole directory as a playlist.";

namespace {

// Each step makes its widgets in the order the dialog has always had: the
// focus moves through them in creation order, and the dump lists them so.

void placeDialog(eWindow* dialog) {
    dialog->cmove(ePoint(170, 180));
    dialog->cresize(eSize(330, 220));
    dialog->setText(" Setup");
}

// The "Path:" label and the field that edits the music directory.
eTextInputField* addPathField(eWindow* dialog, int h, const eString& path) {
    eLabel* label = new eLabel(dialog, 0, 0, "eLabel");
    label->move(ePoint(10, 10));
    label->resize(eSize(60, h));
    label->setText("Path:");

    eTextInputField* field = new eTextInputField(dialog, nullptr, nullptr, "eNumber");
    field->move(ePoint(65, 10));
    field->resize(eSize(255, h));
    field->maxChars = 50;
    field->setText(path);
    field->setHelpText("Press OK to edit");
    field->editHelpText = "Entering Path (Yellow a>A)";
    field->loadDeco();
    return field;
}

// A check box for one of the settings' flags, in the row at `y`.
eCheckbox* addFlag(eWindow* dialog, const eString& flag, const char* text, int y, int h, const char* help) {
    eCheckbox* box = new eCheckbox(dialog, settings::flagOn(flag) ? 1 : 0, 1, false, "eCheckBox");
    box->setText(text);
    box->move(ePoint(10, y));
    box->resize(eSize(330, h));
    box->setHelpText(help);
    return box;
}

// A button of the bottom row, pressed also by the remote's `colour` key.
eButton* addColourButton(eWindow* dialog, int x, int h, const char* help, const char* colour,
                         const char* text) {
    eButton* button = new eButton(dialog, nullptr, 1, "eButton");
    button->move(ePoint(x, dialog->getClientRect().height() - 80));
    button->resize(eSize(130, h));
    button->setHelpText(help);
    button->setShortcut(colour);
    button->setShortcutPixmap(colour);
    button->loadDeco();
    button->setText(text);
    return button;
}

// The line under the buttons that shows the focused widget's help text.
void addStatusBar(eWindow* dialog) {
    eStatusBar* status = new eStatusBar(dialog, "eStatusBar");
    status->move(ePoint(10, dialog->getClientRect().height() - 30));
    status->resize(eSize(dialog->getClientRect().width() - 20, 30));
    status->loadDeco();
}

}  // namespace

setup::setup(int fontsize, eString path, eString mini, eString background) : eWindow(0) {
    const int h = fontsize + 10;  // one line of the skin's font
    placeDialog(this);
    pathInput = addPathField(this, h, path);
    miniBox = addFlag(this, mini, "use small window", 50, h, "activated minimum window");
    backgroundBox =
        addFlag(this, background, "background-picture [mvi]", 90, h, "activated Picture by next start");
    addColourButton(this, 10, h, "save changes and return", "green", "save")
        ->selected.connect(SigC::slot(*this, &setup::saveconf));
    addColourButton(this, 190, h, "show current Info's", "blue", "About...")
        ->selected.connect(SigC::slot(*this, &setup::about));
    addStatusBar(this);
}

setup::~setup() = default;

void setup::saveconf() {
    eString why;
    if (!settings::write(miniBox->isChecked() ? "1" : "0", backgroundBox->isChecked() ? "1" : "0",
                         pathInput->getText(), &why)) {
        // Said once, so that they are not silently lost; the dialog closes all the same.
        hide();
        eMessageBox box("The settings could not be saved:\n" + why, "ERROR",
                        eMessageBox::iconError | eMessageBox::btOK, eMessageBox::btOK, 0);
        box.show();
        box.exec();
        box.hide();
    }
    close(0);
}

void setup::about() {
    hide();
    eMessageBox box(aboutText, "About...", eMessageBox::btOK, eMessageBox::btOK, 0);
    box.show();
    box.exec();
    box.hide();
    show();
}

void vorbisplay::setupload() {
    endTrack();  // no kill first
    cancelNext();
    hide();
    setup dialog(fontsize, path, mini, background);
    dialog.show();
    dialog.exec();
    dialog.hide();
    loadconf();
    loadliste();
    show();
}
