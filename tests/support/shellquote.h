#pragma once
// Writing a command line for eConsoleAppContainer from an argument vector.
#include <string>
#include <vector>

namespace testing_support {

// `arg` as exactly one argument for the container's command-line splitting
// (and for a POSIX shell): wrapped in single quotes, each ' inside written as '\''.
std::string shellQuote(const std::string& arg);

// The arguments, each quoted, joined by blanks.
std::string commandLine(const std::vector<std::string>& argv);

}  // namespace testing_support
