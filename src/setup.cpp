#include "setup.h"

#include "settings.h"
#include "vorbisplay.h"

const char* const aboutText =
    "Tonfara\n"
    "Release 1.0\n"
    "\n"
    "Plays the Ogg Vorbis files of a music directory,\n"
    "one at a time or the whole directory as a playlist.";

setup::setup(int fontsize, eString path, eString mini, eString background) : eWindow(0) {
    const int miniState = settings::flagOn(mini) ? 1 : 0;
    const int backgroundState = settings::flagOn(background) ? 1 : 0;

    cmove(ePoint(170, 180));
    cresize(eSize(330, 220));
    setText(" Setup");
    const int h = fontsize + 10;
    const auto clientWidth = [this] { return getClientRect().width(); };
    const auto clientHeight = [this] { return getClientRect().height(); };

    eLabel* label = new eLabel(this, 0, 0, "eLabel");
    label->move(ePoint(10, 10));
    label->resize(eSize(60, h));
    label->setText("Path:");

    pathInput = new eTextInputField(this, nullptr, nullptr, "eNumber");
    pathInput->move(ePoint(65, 10));
    pathInput->resize(eSize(255, h));
    pathInput->maxChars = 50;
    pathInput->setText(path);
    pathInput->setHelpText("Press OK to edit");
    pathInput->editHelpText = "Entering Path (Yellow a>A)";
    pathInput->loadDeco();

    miniBox = new eCheckbox(this, miniState, 1, false, "eCheckBox");
    miniBox->setText("use small window");
    miniBox->move(ePoint(10, 50));
    miniBox->resize(eSize(330, h));
    miniBox->setHelpText("activated minimum window");

    backgroundBox = new eCheckbox(this, backgroundState, 1, false, "eCheckBox");
    backgroundBox->setText("background-picture [mvi]");
    backgroundBox->move(ePoint(10, 90));
    backgroundBox->resize(eSize(330, h));
    backgroundBox->setHelpText("activated Picture by next start");

    eButton* save = new eButton(this, nullptr, 1, "eButton");
    save->move(ePoint(10, clientHeight() - 80));
    save->resize(eSize(130, h));
    save->setHelpText("save changes and return");
    save->setShortcut("green");
    save->setShortcutPixmap("green");
    save->loadDeco();
    save->setText("save");
    save->selected.connect(SigC::slot(*this, &setup::saveconf));

    eButton* info = new eButton(this, nullptr, 1, "eButton");
    info->move(ePoint(190, clientHeight() - 80));
    info->resize(eSize(130, h));
    info->setHelpText("show current Info's");
    info->setShortcut("blue");
    info->setShortcutPixmap("blue");
    info->loadDeco();
    info->setText("About...");
    info->selected.connect(SigC::slot(*this, &setup::about));

    eStatusBar* status = new eStatusBar(this, "eStatusBar");
    status->move(ePoint(10, clientHeight() - 30));
    status->resize(eSize(clientWidth() - 20, 30));
    status->loadDeco();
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
