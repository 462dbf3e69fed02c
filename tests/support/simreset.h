#pragma once
// Puts the stand-in host back to its start state between tests: no timers or
// watches, font size 20, live decoder and framebuffer as at power-on, empty trace.

namespace testing_support {

void resetHost();
void setFontSize(int size);

}  // namespace testing_support
