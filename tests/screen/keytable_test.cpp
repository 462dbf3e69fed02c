// One table of keys: the README shows it, the ? list is made from it, and the
// letters it names are the ones the front ends map.
#include "screen/keytable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "screen/textfit.h"

namespace {

// A README that cannot be opened gives an empty string here, which the first test asserts against
// before it searches the text.
std::string readme() {
    std::ifstream in(SOURCE_DIR "/README.md");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(KeyTable, TheReadmeShowsTheTableTheKeyListIsMadeFrom) {
    const std::string text = readme();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find(sim::keyTableMarkdown()), std::string::npos)
        << "README's Keys table differs from the key list; it should read:\n"
        << sim::keyTableMarkdown();
}

TEST(KeyTable, TheKeyListFitsAnEightyByTwentyFourTerminalAndSaysEveryCell) {
    const std::vector<std::string> lines = sim::keyListLines(76);  // 80 less the box's margins
    EXPECT_LE(lines.size(), 22u);                                  // 24 less the box's frame
    std::string all;
    for (const std::string& l : lines) {
        EXPECT_LE(sim::cellCount(l), 76) << l;
        // The blank keeps the last word of one line from running into the first word of the next,
        // which could pass for a word the list does not show.
        all += l + ' ';
    }
    for (const sim::KeyRow& r : sim::keyTable())
        for (const char* cell : {r.keyboard, r.remote, r.player, r.setup})
            for (const std::string& word : sim::wrapWords(cell, 1000)) {
                // Cells are looked up word by word, since a cell that the list breaks over two
                // lines would not be found whole.
                std::istringstream words(word);
                std::string w;
                while (words >> w) EXPECT_NE(all.find(w), std::string::npos) << w << " of " << r.keyboard;
            }
}

TEST(KeyTable, TypedLettersAreTheRemoteKeysTheTableNames) {
    for (const sim::KeyRow& r : sim::keyTable()) {
        if (!r.letter) continue;
        // The letter has to follow another key in its cell: for 'r' the search is for ", r", so a
        // cell holding the letter alone fails.
        EXPECT_NE(std::string(r.keyboard).find(std::string(", ") + r.letter), std::string::npos)
            << r.keyboard;
        EXPECT_EQ(sim::remoteKeyForTyped(std::string(1, r.letter)), r.letterKey) << r.letter;
        EXPECT_EQ(std::string(r.remote), sim::keyName(r.letterKey));
    }
    EXPECT_EQ(sim::remoteKeyForTyped("7"), sim::RemoteKey::digit7);
    // An unknown letter, a capital, an empty string and a character of two UTF-8 bytes must all
    // give no remote key.
    for (const char* nothing : {"x", "Q", "?", "", "\xc3\xa4"}) EXPECT_FALSE(sim::remoteKeyForTyped(nothing));
}

}  // namespace
