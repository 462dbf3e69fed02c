#pragma once
// The stand-in's skin values.

namespace sim {

constexpr int kDefaultFontSize = 20;

// Sets the skin's "fontsize"; a value <= 0 removes it, so that queryValue()
// answers with the caller's default.
void setFontSize(int size);

}  // namespace sim
