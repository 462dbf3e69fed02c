#pragma once
// Writing a command line for eConsoleAppContainer from an argument vector.
#include <string>
#include <vector>

namespace testing_support {

// The arguments, each quoted with sim::shellQuote, joined by blanks.
std::string commandLine(const std::vector<std::string>& argv);

}  // namespace testing_support
