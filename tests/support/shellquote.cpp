/*
 * Quoting each argument before joining keeps blanks inside it from splitting it, and an empty
 * argument survives as ''.
 */
#include "shellquote.h"

namespace testing_support {

std::string shellQuote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) {
        // With the quote closed, escaped and reopened, it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string commandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& a : argv) line += (line.empty() ? "" : " ") + shellQuote(a);
    return line;
}

}  // namespace testing_support
