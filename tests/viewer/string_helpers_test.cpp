/*
 * Checks the string helpers with literal inputs and exact results. The match counter runs through
 * a table, while the rotations and character filters change their strings in place and are
 * compared afterwards. Bytes above 127 and embedded zero bytes appear on purpose, since the
 * helpers must treat text as raw bytes.
 */
#include "viewer/string_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvante {
namespace {

struct CountCase {
    std::string text, pattern;
    int32_t expected;
};

TEST(CountOccurrences, CountsNonOverlappingMatchesWithQuestionMarkWildcard) {
    // Counting resumes after a whole match, so "aaa" holds "aa" once, not twice. An empty text or
    // pattern counts 0, and case matters.
    const std::vector<CountCase> cases = {
        {"aaaa", "aa", 2},      {"abc", "?", 3},     {"ab", "abc", 0},  {"", "a", 0},
        {"a", "", 0},           {"aXc", "a?c", 1},   {"A", "a", 0},     {"aaa", "aa", 1},
        {"a\tb\t\tc", "\t", 3}, {"xabxab", "ab", 2}, {"abab", "?b", 2}, {"\x80\x80", "\x80", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountOccurrences(c.text, c.pattern), c.expected)
            << "'" << c.pattern << "' in '" << c.text << "'";
    }
}

TEST(ArrayRotate, UpMovesTheRunUpAndTheFirstToTheEnd) {
    std::vector<std::string> a = {"unused", "P", "Q", "R", "S"};
    // The count is the number of moves, not of elements: 3 moves involve four strings. The subspan
    // keeps element 0 out of reach.
    ArrayRotateUp(std::span<std::string>(a).subspan(1), 3);
    EXPECT_EQ(a, (std::vector<std::string>{"unused", "Q", "R", "S", "P"}));
}

TEST(ArrayRotate, DownInsertsNewTextAndHandsBackTheLast) {
    std::vector<std::string> a = {"unused", "P", "Q", "R", "S"};
    std::string newText = "N";
    ArrayRotateDown(std::span<std::string>(a).subspan(1), newText, 3);
    EXPECT_EQ(a, (std::vector<std::string>{"unused", "N", "P", "Q", "R"}));
    EXPECT_EQ(newText, "S");
}

TEST(ArrayRotate, CountBelowOneChangesNothing) {
    std::vector<std::string> a = {"P", "Q"};
    std::string newText = "N";
    ArrayRotateDown(a, newText, 0);
    ArrayRotateUp(a, 0);
    ArrayRotateUp(a, -3);
    EXPECT_EQ(a, (std::vector<std::string>{"P", "Q"}));
    EXPECT_EQ(newText, "N");
}

TEST(ArrayRotate, ExchangesWholeStringsWithoutCopyingTheirCharacters) {
    std::vector<std::string> a = {std::string(1000, 'x'), std::string(1000, 'y')};
    // At 1000 characters the text lies outside the string object, so an exchange carries this
    // pointer along; a short string's could change.
    const char* storage = a[0].data();
    ArrayRotateUp(a, 1);
    EXPECT_EQ(a[1].data(), storage);
}

TEST(CharacterFilters, StripHighBitsClearsBitSevenOnly) {
    // Split so that the hex escape doesn't swallow the "a". 0xC8 becomes 0x48 "H", 0x8D becomes
    // 0x0D.
    std::string s =
        "\xC8\x8D"
        "a\x7F";
    StripHighBits(s);
    EXPECT_EQ(s, std::string("H\r"
                             "a\x7F"));
}

TEST(CharacterFilters, ReplaceControlCharsBlanksCodesBelow32Only) {
    // The explicit length 9 keeps the bytes after the embedded zero.
    std::string s(
        "\t\r\n"
        "\0"
        "A\x1F\x7F\x80\xFF",
        9);
    ReplaceControlChars(s, "");
    EXPECT_EQ(s, std::string("    A \x7F\x80\xFF"));
    std::string t("a\tb", 3);
    // Only the first replacement character is used, so the length stays 3.
    ReplaceControlChars(t, "#!");
    EXPECT_EQ(t, "a#b");
    std::string empty;
    ReplaceControlChars(empty, "");
    EXPECT_TRUE(empty.empty());
}

TEST(SmallHelpers, MaxIntAndStringLength) {
    EXPECT_EQ(MaxInt(-1, 0), 0);
    EXPECT_EQ(MaxInt(5, 5), 5);
    // 2^40 would not survive a 32-bit parameter or result.
    EXPECT_EQ(MaxInt(int64_t{1} << 40, 3), int64_t{1} << 40);
    EXPECT_EQ(StringLength(std::string(300, 'a')), 300);
    EXPECT_EQ(StringLength(""), 0);
}

}  // namespace
}  // namespace orvante
