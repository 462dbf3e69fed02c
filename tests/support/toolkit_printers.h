#pragma once
// How a failing test prints the toolkit's strings. GoogleTest prints a class
// it does not know that has begin() and end() as a container of its
// elements, an eString as { 'S' (83, 0x53), ... }: it is printed as the
// std::string it is. Every source of the suites has this before its first
// line (tests/CMakeLists.txt), so that all of them print an eString alike.
#include <gtest/gtest-printers.h>

#include <ostream>
#include <string>

#include "estring.h"

inline void PrintTo(const eString& s, std::ostream* os) {
    *os << ::testing::PrintToString(static_cast<const std::string&>(s));
}
