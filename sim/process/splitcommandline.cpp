#include "process/splitcommandline.h"

namespace sim {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Inside double quotes a backslash escapes only these (POSIX sh).
bool escapableInDoubleQuotes(char c) {
    return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n';
}

}  // namespace

std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    std::string word;
    bool inWord = false;  // true once a byte or a quote began the current argument
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
        const char c = line[i];
        if (isBlank(c)) {
            if (inWord) args.push_back(std::move(word));
            word.clear();
            inWord = false;
            ++i;
        } else if (c == '\'') {
            inWord = true;
            const size_t close = line.find('\'', i + 1);
            const size_t end = close == std::string::npos ? n : close;
            word.append(line, i + 1, end - i - 1);
            i = close == std::string::npos ? n : close + 1;
        } else if (c == '"') {
            inWord = true;
            for (++i; i < n && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < n && escapableInDoubleQuotes(line[i + 1])) {
                    ++i;
                    if (line[i] == '\n') continue;  // line continuation: both bytes go
                }
                word += line[i];
            }
            ++i;  // the closing quote, or past the end
        } else if (c == '\\' && i + 1 < n) {
            if (line[i + 1] != '\n') {  // backslash-newline is a line continuation
                inWord = true;
                word += line[i + 1];
            }
            i += 2;
        } else {
            // Everything else, a trailing backslash included, is a plain byte.
            inWord = true;
            word += c;
            ++i;
        }
    }
    if (inWord) args.push_back(std::move(word));
    return args;
}

std::string shellQuote(const std::string& arg) {
    std::string out;
    out.reserve(arg.size() + 2);
    out += '\'';
    for (char c : arg) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

}  // namespace sim
