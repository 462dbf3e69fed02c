// A music folder filled from whatever a USB stick brought: names with every
// byte but "/" and NUL, names of 255 bytes, paths just under and over 1023
// bytes, line feeds, leading dashes, shell syntax. The scan lists them all,
// and every one played reaches the decoder as exactly one argument holding
// the full path's bytes; nothing else is run.
#include <algorithm>
#include <iterator>
#include <map>

#include "faultfixture.h"

namespace fault {
namespace {

std::vector<std::string> hostileNames(std::size_t folderLength) {
    std::vector<std::string> names;
    for (int b = 1; b < 256; ++b)
        if (b != '/') names.push_back(std::string(1, static_cast<char>(b)) + ".ogg");
    std::string low, high;
    for (int b = 1; b < 128; ++b)
        if (b != '/') low += static_cast<char>(b);
    for (int b = 128; b < 256; ++b) high += static_cast<char>(b);
    names.push_back(low + ".ogg");
    names.push_back(high + ".ogg");

    names.push_back(std::string(251, 'a') + ".ogg");  // 255 bytes, the longest a name can be
    std::string quoting;
    while (quoting.size() < 251) quoting += "' \"\\$`;|&*?\n";
    names.push_back(quoting.substr(0, 251) + ".ogg");

    // Full paths of 1021 to 1026 bytes.
    for (std::size_t total = 1021; total <= 1026; ++total)
        names.push_back("p" + std::string(total - folderLength - 1 - 5, 'n') + ".ogg");

    for (const char* n :
         {"a\nb.ogg", "\n\n.ogg", "-j.ogg", "--help.ogg", "- x.ogg", "-rf .ogg", "$(echo x).ogg",
          "`echo x`.ogg", "a;echo x;.ogg", "'\\''.ogg", "caf\xc3\xa9 \xe2\x82\xac.ogg"})
        names.push_back(n);
    return names;
}

// Length of the valid UTF-8 sequence at s[i], 0 when there is none.
std::size_t utf8Length(const std::string& s, std::size_t i) {
    const auto at = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = at(i);
    const auto cont = [&](std::size_t k) { return (at(k) & 0xC0) == 0x80; };
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return at(i + 1) >= lo && at(i + 1) <= hi && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return at(i + 1) >= lo && at(i + 1) <= hi && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

// A name as a dump shows it once read back: valid UTF-8 as it is, every other
// byte as the code point of the same number.
std::string asShown(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        if (const std::size_t n = utf8Length(name, i)) {
            out.append(name, i, n);
            i += n;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(name[i++]);
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

TEST_F(FaultTest, HostileNamesReachTheDecoderWhole) {
    // A folder whose own path is 800 bytes, made of names short enough to create.
    std::string folder = music;
    while (folder.size() < 800) {
        const std::size_t left = 800 - folder.size();  // "/" and the segment
        std::size_t segment = std::min<std::size_t>(left - 1, 200);
        if (left - 1 - segment == 1) --segment;  // never a last segment of nothing
        folder += "/" + std::string(segment, 'd');
        root.mkdirs(folder.substr(root.dir().size() + 1));
    }
    ASSERT_EQ(folder.size(), 800u);
    root.writeSettings("0", "0", folder);
    const std::vector<std::string> names = hostileNames(folder.size());
    for (const std::string& name : names) root.write(folder.substr(root.dir().size()) + "/" + name, "x");

    Boxsim box(root, withDecoder("hold"));
    started(box);
    const auto d = box.dump();
    ASSERT_TRUE(d);
    const auto lists = children(*d, "eListBox");
    ASSERT_EQ(lists.size(), 1u);
    std::vector<std::string> listed = lists[0]["entries"].strings();
    std::vector<std::string> expected;
    for (const std::string& name : names) expected.push_back(asShown(name));
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> lost, extra;
    std::set_difference(expected.begin(), expected.end(), listed.begin(), listed.end(),
                        std::back_inserter(lost));
    std::set_difference(listed.begin(), listed.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(lost.empty() && extra.empty()) << "the scan lost " << ::testing::PrintToString(lost)
                                               << " and made up " << ::testing::PrintToString(extra);

    // ">>" once for every entry visits the whole list (it wraps). Each press
    // waits for its decoder to have started: the next one ends it, and one
    // ended before it could write its log would be missed.
    for (std::size_t i = 0; i < names.size(); ++i) {
        box.sendSteps("blue");
        ASSERT_TRUE(eventually([&] { return decoderLog().starts.size() == i + 1; }))
            << "no decoder started for press " << i + 1 << "\n"
            << box.err();
    }
    box.sendSteps("exit");
    expectSettled(box);
    expectClosesCleanly(box);

    std::map<std::string, int> played;
    for (const DecoderStart& s : decoderLog().starts) {
        ASSERT_EQ(s.argv.size(), 3u) << "split into more arguments: " << s.argv.back();
        EXPECT_EQ(s.argv[0], root.path("/bin/vorbis"));
        EXPECT_EQ(s.argv[1], "-j");
        ++played[s.argv[2]];
    }
    std::map<std::string, int> wanted;
    for (const std::string& name : names) wanted[folder + "/" + name] = 1;
    EXPECT_TRUE(played == wanted) << played.size() << " distinct paths played of " << wanted.size();
    // The host started nothing but the decoder: one spawn a press.
    EXPECT_EQ(box.events("spawn").size(), names.size());
}

}  // namespace
}  // namespace fault
