#include "simreset.h"

#include "services.h"
#include "skin.h"
#include "testing.h"

namespace testing_support {

void resetHost() {
    sim::resetServices();
    sim::resetToolkit();
}

void setFontSize(int size) { sim::setFontSize(size); }

}  // namespace testing_support
