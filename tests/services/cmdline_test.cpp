// Splitting command lines, and the tests' quoting of arguments for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/splitcommandline.h"
#include "quotedcommand.h"

namespace {

using Args = std::vector<std::string>;

// Checks sim::splitCommandLine from two sides. A table pairs raw lines with the exact argument
// lists they must give, and a round trip lets testing_support::commandLine quote awkward strings
// that the splitter must then return unchanged. The table pins down the splitter on its own, so
// when only the round trip fails, the quoting is the first place to look.
struct SplitCase {
    // Printed when a case fails: the whole table shares one EXPECT, so the line number alone would
    // not tell the cases apart.
    const char* what;
    std::string line;
    Args expected;
};

TEST(SplitCommandLine, FollowsTheShellQuotingRulesAndNothingElse) {
    const std::vector<SplitCase> cases = {
        {"empty line", "", {}},
        {"blanks only", " \t  ", {}},
        {"runs of blanks, leading and trailing", "  a \t\t b  ", {"a", "b"}},
        {"single quotes keep blanks", "'a b' c", {"a b", "c"}},
        {"single quotes keep everything", "'a\"b\\c$d`e'", {"a\"b\\c$d`e"}},
        {"double quotes keep blanks", "\"a  b\"", {"a  b"}},
        {"double quotes: backslash escapes $ ` \" \\", "\"\\$\\`\\\"\\\\\"", {"$`\"\\"}},
        {"double quotes: other backslashes stay", "\"\\a\\'\"", {"\\a\\'"}},
        {"double quotes: backslash-newline goes", "\"a\\\nb\"", {"ab"}},
        {"double quotes: single quote is plain", "\"it's\"", {"it's"}},
        {"backslash escapes a blank", "a\\ b", {"a b"}},
        {"backslash escapes a quote", "\\'a\\\"", {"'a\""}},
        {"backslash escapes a backslash", "a\\\\b", {"a\\b"}},
        {"backslash before a plain byte", "\\a", {"a"}},
        {"backslash-newline joins", "a\\\nb", {"ab"}},
        {"backslash-newline between words", "a \\\nb", {"a", "b"}},
        {"trailing backslash is plain", "a\\", {"a\\"}},
        {"dollar is plain", "$HOME ${X}", {"$HOME", "${X}"}},
        {"backtick is plain", "`id` $(id)", {"`id`", "$(id)"}},
        {"separators are plain", "a;b|c&&d", {"a;b|c&&d"}},
        {"redirections are plain", "<in >out 2>&1", {"<in", ">out", "2>&1"}},
        {"glob is plain", "* ?.ogg [ab]", {"*", "?.ogg", "[ab]"}},
        {"comment sign is plain", "a #b", {"a", "#b"}},
        {"tilde is plain", "~ ~/x", {"~", "~/x"}},
        {"unquoted newline is a plain byte", "a\nb c", {"a\nb", "c"}},
        {"non-UTF-8 bytes pass", "\xff\xfe \x80 '\xc3('", {"\xff\xfe", "\x80", "\xc3("}},
        {"empty single-quoted argument", "''", {""}},
        {"empty double-quoted argument", "\"\"", {""}},
        {"empty arguments among others", "a '' \"\" b", {"a", "", "", "b"}},
        {"quotes join with their neighbours", "a'b'\"c\"d\\ e", {"abcd e"}},
        {"empty quotes inside a word add nothing", "a''b", {"ab"}},
        {"quoted single quote", "'a'\\''b'", {"a'b"}},
        {"unterminated single quote runs to the end", "x 'a b", {"x", "a b"}},
        {"unterminated double quote runs to the end", "x \"a \\\" b", {"x", "a \" b"}},
        {"unterminated empty quote is an argument", "x '", {"x", ""}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(sim::splitCommandLine(c.line), c.expected) << c.what;
}

TEST(ShellQuote, EveryStringComesBackAsOneArgument) {
    std::string everyByte;
    // Starts at 1 because a NUL would end a C string argument. The counter is an int so that it
    // can reach 256; an unsigned char would wrap from 255 to 0 and loop forever.
    for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
    const std::vector<std::string> hostile = {
        "",
        " ",
        "'",
        "''",
        "\"",
        "\\",
        "\\'",
        "'\\''",
        "a b\tc\nd",
        "$HOME `id` $(id) ${X}",
        "a;b|c&d<e>f",
        "*.ogg ?[ab]",
        "\xff\xfe\x80 \xc3",
        "/music/It's a \"song\" \\ (live).ogg",
        "trailing backslash\\",
        "\\\n",
        everyByte,
        everyByte + everyByte,
    };
    for (const std::string& s : hostile) {
        // The string goes last, where a trailing backslash or an open quote has nothing after it
        // to hide behind. For the empty string, lost quotes would show as two arguments instead of
        // three.
        const std::string line = testing_support::commandLine({"cmd", "-j", s});
        EXPECT_EQ(sim::splitCommandLine(line), (Args{"cmd", "-j", s})) << "quoted: " << line;
    }
}

}  // namespace
