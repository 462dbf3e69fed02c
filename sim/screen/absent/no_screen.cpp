// boxsim without the drawn screen, for the foreign test builds whose machines
// lack cairo, pango, SDL2 and libmpeg2 (BOXSIM_SCREEN=OFF): headless runs,
// dumps and traces work as ever; front ends and snapshots report why not.
#include "screen/frontend.h"
#include "screen/render.h"  // absent/include/: the cairo-free declaration

namespace sim {

namespace {

const char* const kLeftOut = "this boxsim is built without the drawn screen (BOXSIM_SCREEN=OFF)";

class AbsentFrontEnd : public FrontEnd {
public:
    bool start(KeyScript&, std::string* error) override {
        if (error) *error = kLeftOut;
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
std::unique_ptr<FrontEnd> makeSdlFrontEnd(std::string* error) {
    if (error) *error = kLeftOut;
    return nullptr;
}

void followVideoPlane() {}

bool writeSnapshot(const std::string&, std::string* error) {
    if (error) *error = kLeftOut;
    return false;
}

}  // namespace sim
