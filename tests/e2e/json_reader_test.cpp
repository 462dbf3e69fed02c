// The reader the other tests trust: what it gets wrong they would get wrong too.
#include "json_reader.h"

#include <gtest/gtest.h>

namespace {

using testing_support::Json;

TEST(JsonReader, ReadsValuesInWrittenOrder) {
    Json v;
    std::string error;
    ASSERT_TRUE(
        Json::parse(R"( {"b":[1,-2.5,true,null],"a":{"s":"x\"\\\/\n\u00e9\ud83c\udfb5"}} )", &v, &error))
        << error;
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(v["b"].size(), 4u);
    EXPECT_EQ(v["b"][0].asInt(), 1);
    EXPECT_EQ(v["b"][1].asNumber(), -2.5);
    EXPECT_TRUE(v["b"][2].asBool());
    EXPECT_TRUE(v["b"][3].isNull());
    EXPECT_EQ(v["a"]["s"].asString(), "x\"\\/\n\xc3\xa9\xf0\x9f\x8e\xb5");
    // A missing key reads as null too, so has() is what tells it from a written null.
    EXPECT_FALSE(v.has("c"));
    EXPECT_TRUE(v["c"].isNull());
    EXPECT_EQ(v["b"].text(), "[1,-2.5,true,null]");
}

TEST(JsonReader, RejectsBrokenText) {
    // Among these are a trailing comma, a missing colon, a lone high surrogate, a raw line feed
    // inside a string, text after a complete value and a leading zero.
    for (const char* text :
         {"", "{", "[1,]", "{\"a\" 1}", "\"open", "tru", "{\"a\":1} x", "\"\\ud800\"", "\"a\nb\"", "01x"}) {
        Json v;
        std::string error;
        EXPECT_FALSE(Json::parse(text, &v, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
