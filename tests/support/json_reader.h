#pragma once
// A small JSON reader for the lines boxsim writes (dumps and trace events).
// It keeps the members of an object in the order they were written, so a test
// can check the order of a dump's windows and children as well as their values.
#include <string>
#include <vector>

namespace testing_support {

class Json {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    // Parses one complete JSON text. On failure returns false and tells where.
    static bool parse(const std::string& text, Json* out, std::string* error);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    // Values of the wrong type read as false, 0 or "": a test comparing them
    // with what it expects fails all the same, with the value in its message.
    bool asBool() const { return type_ == Type::Bool && bool_; }
    double asNumber() const { return type_ == Type::Number ? number_ : 0; }
    int asInt() const { return static_cast<int>(asNumber()); }
    const std::string& asString() const { return string_; }

    // Arrays: the items; objects: the values in written order.
    const std::vector<Json>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    const Json& operator[](std::size_t index) const;
    // Keeps v[0] from reading as a null key.
    const Json& operator[](int index) const {
        return index < 0 ? (*this)[items_.size()] : (*this)[std::size_t(index)];
    }

    // Objects. A missing member reads as null; has() tells the two apart.
    bool has(const std::string& key) const;
    const Json& operator[](const std::string& key) const;
    const std::vector<std::string>& keys() const { return keys_; }
    const Json& operator[](const char* key) const { return (*this)[std::string(key)]; }

    // The strings of an array of strings (other items read as "").
    std::vector<std::string> strings() const;
    // Compact JSON text of the value, for messages and whole-value comparisons.
    std::string text() const;

private:
    friend class JsonParser;
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<std::string> keys_;  // objects only, parallel to items_
    std::vector<Json> items_;
};

}  // namespace testing_support
