#include "viewer/line_preparation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvante {
namespace {

std::string Bytes(const char* s, size_t n) {
    return std::string(s, n);
}

struct TabCase {
    std::string text, expected;
};

TEST(ExpandTabs, AdvancesToTheNextMultipleOfTheTabWidth) {
    const std::vector<TabCase> cases = {
        {"\tx", std::string(8, ' ') + "x"},
        {"abc\td", "abc     d"},
        {"abc\t\td", "abc" + std::string(13, ' ') + "d"},
        {"abcdefgh\ti", "abcdefgh" + std::string(8, ' ') + "i"},
        {"abcdefg\th", "abcdefg h"},
        {"a\t", "a       "},
        {"\t\t\t", std::string(24, ' ')},
        // A line with a tab ends at its first character 0.
        {Bytes("ab\0c\td", 6), "ab"},
        {Bytes("a\tb\0cd", 6), "a       b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandTabs(c.text, 8), c.expected) << c.text;
}

TEST(ExpandTabs, LineWithoutTabsComesBackUntouchedWithItsCharacterZero) {
    EXPECT_EQ(ExpandTabs(Bytes("ab\0cd", 5), 8), Bytes("ab\0cd", 5));
    // Long enough to live on the heap: the same storage comes back, no copy.
    std::string longLine(200, 'z');
    const char* storage = longLine.data();
    EXPECT_EQ(ExpandTabs(std::move(longLine), 8).data(), storage);
}

TEST(ExpandTabs, ManyTabsStayLinear) {
    // 30,000 tabs: a shifting expansion would move gigabytes; this returns at once.
    const std::string text(30000, '\t');
    EXPECT_EQ(ExpandTabs(text, 8).size(), 240000u);
}

struct PrepareCase {
    std::string raw;
    int16_t filter;
    std::string expected;
};

TEST(PrepareLine, TabsFirstThenTheFilter) {
    const std::vector<PrepareCase> cases = {
        {"", 1, ""},
        {"plain", 1, "plain"},
        {"a\tb", 1, "a       b"},
        // A tab with bit 7 set is one blank: the filter runs after expansion.
        {"a\x89"
         "b",
         1, "a b"},
        {"\xE4\xE1\xF4\xE1", 1, "data"},
        {"\x80\x9F\x01\x1F\x7F", 1, "    \x7F"},
        {Bytes("x\0y", 3), 1, "x y"},
        // Without the filter control characters reach the screen unchanged.
        {"\x01\x1B\xE4", 0, "\x01\x1B\xE4"},
        {"a\tb\x01", 0, "a       b\x01"},
    };
    for (const auto& c : cases) {
        std::string line = c.raw;
        PrepareLine(line, c.filter, FileText::Bytes);
        EXPECT_EQ(line, c.expected) << "filter " << c.filter << " raw '" << c.raw << "'";
    }
}

TEST(PrepareLine, KeepsTheFirst32767PreparedCharacters) {
    std::string line = "\t" + std::string(40000, 'q');
    PrepareLine(line, 1, FileText::Bytes);
    ASSERT_EQ(line.size(), 32767u);
    EXPECT_EQ(line.substr(0, 9), "        q");
    EXPECT_EQ(line.back(), 'q');
}

TEST(PreparedLength, AgreesWithPrepareLine) {
    const std::vector<std::string> raws = {
        "",
        "abc",
        "abc\td",
        "\t\t",
        Bytes("ab\0c\td", 6),
        Bytes("ab\0cd", 5),
        "\xFF\x89\t\x01",
        std::string(33000, 'w'),
        std::string(5000, '\t'),
    };
    for (const auto& raw : raws) {
        std::string prepared = raw;
        PrepareLine(prepared, 1, FileText::Bytes);
        EXPECT_EQ(PreparedLength(raw, FileText::Bytes), static_cast<int32_t>(prepared.size()))
            << raw.size();
    }
}

// A UTF-8 line whose characters are ASCII and é shows as the byte-by-byte
// preparation of the same line with é as code page 437's one byte for it,
// and with the filter its control characters as blanks: printable ASCII
// taken eight bytes at a time shows as a character at a time.
TEST(PrepareLine, AsciiInAUtf8LineShowsAsByteByByte) {
    const std::string e = "\xC3\xA9";
    const std::string text = "The quick brown fox jumps over the lazy dog 0123456789 ~!";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"printable", text},
        {"one byte short of a word", text.substr(0, 15)},
        {"a tab in each word", "a\tbcdefgh\tijklmnopq\trstuvwxyz\t"},
        {"control characters", "abcdefg\x01hijklmn\x1Bopq\x7Frstuvwx\x1Fyz"},
        {"a character 0 without a tab", Bytes("abcdefghij\0klmnopqrstu", 22)},
        {"a character 0 after a tab", Bytes("ab\tcdefghij\0klmnopqrstu", 24)},
        {"a character 0 before a tab", Bytes("abcdefghij\0klmnop\tqrstu", 24)},
        {"é amid ASCII", "abc" + e + "defghijkl" + e + e + "mnopqrstuvwxyz" + e},
        {"é and a tab", "abcdefghijklmn" + e + "\topqrstuvwxyz\t" + e + "A"},
        {"é at each offset of a word",
         [&] {
             std::string s;
             for (int k = 0; k < 9; ++k)
                 s += std::string(static_cast<size_t>(k), 'x') + e;
             return s + "0123456789abcdef";
         }()},
        {"cut at 32,767", std::string(32770, 'q')},
        {"cut with tabs", "\t" + std::string(32763, 'q') + "\tabcdefghij"},
        {"cut after é", e + std::string(40000, 'r')},
    };
    for (const auto& [what, raw] : cases) {
        SCOPED_TRACE(what);
        std::string asBytes = raw;
        for (size_t at = 0; (at = asBytes.find(e, at)) != std::string::npos; ++at)
            asBytes.replace(at, e.size(), "\x82");
        PrepareLine(asBytes, 0, FileText::Bytes);
        for (const int16_t filter : {0, 1}) {
            std::string expected = asBytes;
            if (filter != 0)
                for (char& c : expected)
                    if (static_cast<uint8_t>(c) < 32) c = ' ';
            std::string line = raw;
            PrepareLine(line, filter, FileText::Utf8);
            EXPECT_EQ(line, expected) << "filter " << filter;
            EXPECT_EQ(PreparedLength(raw, FileText::Utf8), static_cast<int32_t>(expected.size()));
        }
    }
}

}  // namespace
}  // namespace orvante
