/*
 * Quotes each argument and joins them with single blanks; an empty vector gives an empty line.
 */
#include "quotedcommand.h"

#include "process/splitcommandline.h"

namespace testing_support {

std::string commandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& a : argv) line += (line.empty() ? "" : " ") + sim::shellQuote(a);
    return line;
}

}  // namespace testing_support
