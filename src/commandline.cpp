/*
 * Builds the decoder's command line, quoting the file name always and the command only when
 * needed.
 */
#include "commandline.h"

#include <cstring>

namespace cmdline {

eString quote(const eString& arg) {
    eString out;
    out.reserve(arg.size() + 2);
    out += '\'';
    for (char c : arg) {
        // Nothing can be escaped inside single quotes, so the quoting closes, adds an escaped
        // quote and reopens: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

namespace {

bool needsQuoting(const char* s) {
    // An empty word would vanish from the line unless quoted.
    if (!*s) return true;
    static const char plain[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,:@%=";
    return std::strspn(s, plain) != std::strlen(s);
}

}  // namespace

eString decoderCommand(const char* command, const eString& file) {
    eString line = needsQuoting(command) ? quote(command) : eString(command);
    line += " -j ";
    line += quote(file);
    return line;
}

}  // namespace cmdline
