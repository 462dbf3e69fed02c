#include "estring.h"

#include <gtest/gtest.h>

#include <vector>

TEST(EString, UpperTouchesOnlyAsciiLetters) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"track.ogg", "TRACK.OGG"},
        {"Mixed Case 09_-.mvi", "MIXED CASE 09_-.MVI"},
        {"\xc3\xa4rger.Ogg", "\xc3\xa4RGER.OGG"},  // UTF-8 bytes are left alone
        {"a\0b", "A"},                             // the literal stops at the NUL
    };
    for (const Case& c : cases) {
        eString s(c.in);
        EXPECT_EQ(&s.upper(), &s);
        EXPECT_EQ(s, c.out) << c.in;
    }
    eString withNul("a\0b", 3);
    EXPECT_EQ(withNul.upper(), std::string("A\0B", 3));
}

TEST(EString, SprintfReplacesTheContentsAtAnyLength) {
    eString s("old contents");
    s.sprintf("%s/%d", "dir", 42);
    EXPECT_EQ(s, "dir/42");

    const std::string longPath(5000, 'x');
    s.sprintf("%s", longPath.c_str());
    EXPECT_EQ(s, longPath);

    // Formatting the string into itself reads the old contents before replacing them.
    s = "abc";
    s.sprintf("[%s]", s.c_str());
    EXPECT_EQ(s, "[abc]");

    s.sprintf("%s", "");
    EXPECT_TRUE(s.empty());
}

// A failing comparison names an eString as a string, not as its characters.
TEST(EString, PrintsAsTheTextItHolds) {
    EXPECT_EQ(::testing::PrintToString(eString("Side \"A\"\n")), "\"Side \\\"A\\\"\\n\"");
    EXPECT_EQ(::testing::PrintToString(std::vector<eString>{"a.ogg", ""}), "{ \"a.ogg\", \"\" }");
}
