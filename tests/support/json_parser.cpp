/*
 * Turns JSON text into a Json tree by recursive descent, with one cursor shared by all the steps.
 * Each step starts at the cursor, moves it past what it accepts and returns false on an error,
 * which its callers pass straight up. value() picks the step from the first character, and
 * object() and array() call it again for their contents. Because the cursor stays where parsing
 * stopped, the error message can give an offset.
 */
#include <cstdlib>

#include "json_reader.h"

namespace testing_support {

// Recursive descent over the text; stops at the first error.
class JsonParser {
public:
    // Keeps a reference, so the text must outlive the parser.
    explicit JsonParser(const std::string& text) : s_(text) {}

    bool parseDocument(Json* out, std::string* error) {
        // Blanks may follow the value, but nothing else: "1 x" fails at offset 2.
        const bool ok = value(*out, 0) && (skipBlanks(), at_ == s_.size() || fail("text after the value"));
        if (!ok && error) *error = error_ + " at offset " + std::to_string(at_);
        return ok;
    }

private:
    // Bounds the recursion, and so the stack used. The outermost value has depth 0, so 65 arrays
    // inside one another parse and a 66th fails.
    static constexpr int kMaxDepth = 64;

    bool fail(const char* what) {
        // The first message wins: a caller may report a broader error on the way up without hiding
        // the precise one.
        if (error_.empty()) error_ = what;
        return false;
    }
    void skipBlanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }
    bool literal(const char* word) {
        const std::string w = word;
        // compare() takes no more than the text left, so a cut-off "tru" is a mismatch and not a
        // read past the end.
        if (s_.compare(at_, w.size(), w) != 0) return fail("unknown literal");
        at_ += w.size();
        return true;
    }

    bool value(Json& out, int depth) {
        if (depth > kMaxDepth) return fail("nested too deeply");
        skipBlanks();
        if (at_ >= s_.size()) return fail("value missing");
        switch (s_[at_]) {
            case '{':
                return object(out, depth);
            case '[':
                return array(out, depth);
            case '"':
                out.type_ = Json::Type::String;
                return string(out.string_);
            case 't':
                out.type_ = Json::Type::Bool;
                out.bool_ = true;
                return literal("true");
            case 'f':
                out.type_ = Json::Type::Bool;
                out.bool_ = false;
                return literal("false");
            case 'n':
                out.type_ = Json::Type::Null;
                return literal("null");
            default:
                // Whatever starts no other kind of value ends here, so a stray character is
                // reported as "not a value".
                return number(out);
        }
    }

    bool object(Json& out, int depth) {
        out.type_ = Json::Type::Object;
        ++at_;  // '{'
        skipBlanks();
        if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
        for (;;) {
            skipBlanks();
            std::string key;
            // If string() itself failed, its own message is already set and stays.
            if (at_ >= s_.size() || s_[at_] != '"' || !string(key)) return fail("member name missing");
            skipBlanks();
            if (at_ >= s_.size() || s_[at_] != ':') return fail("':' missing");
            ++at_;
            Json member;
            if (!value(member, depth + 1)) return false;
            // Key and value are added together, and only once the value has parsed, which keeps
            // the two lists parallel. A repeated key is stored again.
            out.keys_.push_back(std::move(key));
            out.items_.push_back(std::move(member));
            if (!separator('}')) return false;
            // separator() has just consumed a character, so the one before the cursor tells
            // whether the object ended or a comma was read. After a comma the loop demands another
            // member, so {"a":1,} is refused.
            if (s_[at_ - 1] == '}') return true;
        }
    }

    bool array(Json& out, int depth) {
        out.type_ = Json::Type::Array;
        ++at_;  // '['
        skipBlanks();
        if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
        for (;;) {
            Json item;
            if (!value(item, depth + 1)) return false;
            out.items_.push_back(std::move(item));
            if (!separator(']')) return false;
            if (s_[at_ - 1] == ']') return true;
        }
    }

    // After a member or item: ',' to go on or `close` to end; both are consumed.
    bool separator(char close) {
        skipBlanks();
        if (at_ < s_.size() && (s_[at_] == ',' || s_[at_] == close)) return ++at_, true;
        return fail("',' or end of container missing");
    }

    bool number(Json& out) {
        const size_t start = at_;
        if (at_ < s_.size() && s_[at_] == '-') ++at_;
        const auto digits = [&] {
            const size_t from = at_;
            while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
            return at_ > from;
        };
        if (!digits()) return fail("not a value");
        if (at_ < s_.size() && s_[at_] == '.') {
            ++at_;
            if (!digits()) return fail("digits missing after '.'");
        }
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
            ++at_;
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
            if (!digits()) return fail("digits missing in exponent");
        }
        out.type_ = Json::Type::Number;
        // The scan above has fixed where the number ends, so strtod sees just those characters and
        // none of the other forms it knows, such as "inf" or hex.
        out.number_ = std::strtod(s_.substr(start, at_ - start).c_str(), nullptr);
        return true;
    }

    // Reads four hex digits, the first being the highest: "00e9" builds up 0, 0, 0xE, 0xE9.
    bool hex4(unsigned& cp) {
        if (at_ + 4 > s_.size()) return fail("short \\u escape");
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[at_++];
            cp <<= 4;
            if (c >= '0' && c <= '9')
                cp |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                cp |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                cp |= static_cast<unsigned>(c - 'A' + 10);
            else
                return fail("bad \\u escape");
        }
        return true;
    }

    // The lead byte tells the length and each later byte carries six bits. 0xE9 takes two: 0xC0 |
    // 3 and 0x80 | 0x29, that is C3 A9.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool string(std::string& out) {
        ++at_;  // '"'
        while (at_ < s_.size()) {
            const char c = s_[at_++];
            if (c == '"') return true;
            // Without the cast, bytes of UTF-8 text from 0x80 up would be negative where char is
            // signed and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the loop and is reported as an unterminated
            // string.
            if (at_ >= s_.size()) break;
            const char e = s_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp;
                    if (!hex4(cp)) return false;
                    // Characters above 0xFFFF are written as two escapes, a high half and then a
                    // low one; either alone is an error.
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low;
                        if (s_.compare(at_, 2, "\\u") != 0) return fail("lone surrogate");
                        at_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail("lone surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail("lone surrogate");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    return fail("unknown escape");
            }
        }
        return fail("unterminated string");
    }

    const std::string& s_;
    size_t at_ = 0;
    std::string error_;
};

bool Json::parse(const std::string& text, Json* out, std::string* error) {
    // Parsing into a local leaves *out untouched on failure. `error` may be null, `out` may not.
    Json parsed;
    JsonParser parser(text);
    if (!parser.parseDocument(&parsed, error)) return false;
    *out = std::move(parsed);
    return true;
}

}  // namespace testing_support
