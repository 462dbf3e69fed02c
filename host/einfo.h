#pragma once
#include "estring.h"

// The value of `key` in a text file of "key=value" lines, or an empty string
// when the file or the key is missing. The first exact match wins; failing
// that, the first match ignoring ASCII case. A trailing CR is dropped.
eString getInfo(const char* file, const char* key);
