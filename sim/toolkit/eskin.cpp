#include "eskin.h"

#include "toolkit/changecount.h"
#include "toolkit/skin.h"

namespace {

int& fontSize() {
    static int size = sim::kDefaultFontSize;
    return size;
}

}  // namespace

namespace sim {

void setFontSize(int size) {
    sim::noteChange();
    fontSize() = size;
}

}  // namespace sim

eSkin* eSkin::getActive() {
    static eSkin skin;
    return &skin;
}

// The stand-in's skin holds one value, "fontsize"; every other name is unset.
int eSkin::queryValue(const eString& name, int def) const {
    if (name == "fontsize" && fontSize() > 0) return fontSize();
    return def;
}
