#pragma once
// The stand-in's command-line rules for eConsoleAppContainer. Arguments are
// separated by unquoted blanks (space, tab); single quotes, double quotes and
// backslash quote as in a POSIX shell; nothing else is special: no variables,
// globbing, command substitution, redirection or command separators.
#include <string>
#include <vector>

namespace sim {

// The arguments of `line`, bytes passed through unchanged. An unterminated
// quote runs to the end of the line; a quoted empty string is an argument.
std::vector<std::string> splitCommandLine(const std::string& line);

// `arg` as exactly one argument for splitCommandLine (and for a POSIX shell):
// wrapped in single quotes, each ' inside written as '\''.
std::string shellQuote(const std::string& arg);

}  // namespace sim
