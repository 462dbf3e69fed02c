/*
 * Looks values up in a parsed Json tree and writes them back as text. Lookups that find nothing
 * return one shared null value, so a chain of them can run through missing members without a check
 * at each step. text() calls itself for nested values and keeps the written order, so objects
 * whose members differ in order give different texts.
 */
#include "json_reader.h"

#include <cmath>
#include <cstdio>

namespace testing_support {
namespace {
const Json& nullJson() {
    // Static because callers receive a reference that must stay valid.
    static const Json null;
    return null;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
}  // namespace

const Json& Json::operator[](std::size_t index) const {
    // An object also has items, but an index does not reach them.
    return type_ == Type::Array && index < items_.size() ? items_[index] : nullJson();
}

bool Json::has(const std::string& key) const {
    for (const std::string& k : keys_)
        if (k == key) return true;
    return false;
}

const Json& Json::operator[](const std::string& key) const {
    // With a repeated key the first member is found.
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return items_[i];
    return nullJson();
}

std::vector<std::string> Json::strings() const {
    std::vector<std::string> out;
    for (const Json& item : items_) out.push_back(item.asString());
    return out;
}

std::string Json::text() const {
    switch (type_) {
        case Type::Null:
            return "null";
        case Type::Bool:
            return bool_ ? "true" : "false";
        case Type::Number: {
            // Whole numbers print without a fraction, 3.0 as "3"; the limit keeps the cast within
            // long long's range.
            if (std::floor(number_) == number_ && std::fabs(number_) < 1e15)
                return std::to_string(static_cast<long long>(number_));
            char buf[32];
            // Seventeen digits bring a double back exactly, so 0.1 prints as 0.10000000000000001.
            std::snprintf(buf, sizeof buf, "%.17g", number_);
            return buf;
        }
        case Type::String:
            return quoted(string_);
        case Type::Array:
        case Type::Object: {
            const bool isObject = type_ == Type::Object;
            std::string out(1, isObject ? '{' : '[');
            for (size_t i = 0; i < items_.size(); ++i) {
                if (i) out += ',';
                if (isObject) out += quoted(keys_[i]) + ":";
                out += items_[i].text();
            }
            return out + (isObject ? '}' : ']');
        }
    }
    return "null";
}

}  // namespace testing_support
