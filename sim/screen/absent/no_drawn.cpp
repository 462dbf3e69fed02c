// boxsim without the drawn screen (BOXSIM_SCREEN=OFF), for the foreign test
// builds whose machines lack cairo, pango, SDL2 and libmpeg2: headless runs,
// dumps and traces work as ever, and the terminal front end where ncursesw is
// there (BOXSIM_TTY, no_tty.cpp otherwise); the window and snapshots report
// why not.
#include "screen/frontend.h"
#include "screen/render.h"  // absent/include/: the cairo-free declaration

namespace sim {

namespace {
const char* const kLeftOut = "this boxsim is built without the drawn screen (BOXSIM_SCREEN=OFF)";
}

std::unique_ptr<FrontEnd> makeSdlFrontEnd(std::string* error) {
    if (error) *error = kLeftOut;
    return nullptr;
}

bool drawsSnapshots(std::string* why) {
    if (why) *why = "built without the drawn screen";
    return false;
}

bool writeSnapshot(const std::string&, std::string* error) {
    if (error) *error = kLeftOut;
    return false;
}

}  // namespace sim
