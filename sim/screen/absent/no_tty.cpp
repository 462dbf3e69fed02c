// boxsim without its terminal front end: neither the drawn screen nor
// ncursesw is built for this machine (BOXSIM_SCREEN and BOXSIM_TTY off).
#include "screen/frontend.h"

namespace sim {

namespace {

class AbsentFrontEnd : public FrontEnd {
public:
    bool start(KeyScript&, std::string* error) override {
        if (error) *error = "built without the drawn screen or the terminal (BOXSIM_TTY=OFF)";
        return false;
    }
    void stop() override {}
    void showMessage(const std::string&) override {}
    void showKeyList() override {}
};

}  // namespace

std::unique_ptr<FrontEnd> makeTtyFrontEnd() {
    return std::make_unique<AbsentFrontEnd>();
}

}  // namespace sim
