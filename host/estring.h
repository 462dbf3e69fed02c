#pragma once
// The host's string class: a std::string with the two extras the plug-ins use.
#include <string>

class eString : public std::string {
public:
    eString() = default;
    eString(const char* s) : std::string(s ? s : "") {}
    eString(const char* s, size_type n) : std::string(s, n) {}
    eString(const std::string& s) : std::string(s) {}
    eString(std::string&& s) : std::string(std::move(s)) {}

    // Upper-cases the ASCII letters in place; other bytes are left alone.
    eString& upper();
    // Replaces the contents with the printf-style formatted text.
    eString& sprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};
