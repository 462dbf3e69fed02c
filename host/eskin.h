#pragma once
#include "estring.h"

// The active skin's values.
class eSkin {
public:
    static eSkin* getActive();
    // The named value, or `def` when the skin has none.
    int queryValue(const eString& name, int def) const;
};
