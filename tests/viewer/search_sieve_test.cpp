#include "viewer/search_sieve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "viewer/line_preparation.h"
#include "viewer/search.h"
#include "viewer/styled_line.h"

namespace orvante {
namespace {

// Whether the search finds text in the line as read: prepared, upper-cased.
bool ShownLineHolds(std::string raw, const std::string& text, int16_t filter,
                    FileText fileText = FileText::Bytes) {
    PrepareLine(raw, filter, fileText);
    std::string shown;
    UpperCaseInto(raw, shown, fileText);
    return shown.find(text) != std::string::npos;
}

TEST(SearchSieve, NeverTurnsAwayALineThatHoldsTheText) {
    // Bytes that fold, lose bit 7, turn blank or widen: letters of the texts
    // in both cases and with bit 7, tabs (also with bit 7), control
    // characters, character 0.
    const std::string alphabet =
        std::string("nNeEdDaA .x\t\x01\x7F") + '\0' + "\xCE\xE5\xC4\x89\x8E\xEE\xA0";
    const std::vector<std::string> texts = {"N",  "NE",   "NEED",  "E N", "D  A",
                                            " N", "NNNN", "A.XNE", "\xCE"};
    std::mt19937 random(12345);
    int held = 0, turnedAway = 0;
    for (int i = 0; i < 40000; ++i) {
        std::string raw(random() % 40, ' ');
        for (char& c : raw)
            c = alphabet[random() % alphabet.size()];
        const std::string& text = texts[random() % texts.size()];
        const int16_t filter = static_cast<int16_t>(random() % 2);
        const bool holds = ShownLineHolds(raw, text, filter);
        const SearchSieve sieve(text, filter, FileText::Bytes);
        const bool may = sieve.MayHold(raw);
        ASSERT_TRUE(may || !holds)
            << "text \"" << text << "\" filter " << filter << " line of " << raw.size();
        held += holds;
        turnedAway += !may;
    }
    // The cases are not all one way or the other.
    EXPECT_GT(held, 1000);
    EXPECT_GT(turnedAway, 1000);
}

// Lines with colour sequences, other escapes and overstrike among the
// letters: a line that shows the text has a place where the sieve's pair
// shows together or parted, and what it shows may hold the run.
TEST(SearchSieve, FindsThePairInEveryLineWhoseSequencesShowTheText) {
    const std::vector<std::string> pieces = {"n",
                                             "N",
                                             "e",
                                             "E",
                                             "d",
                                             "a",
                                             " ",
                                             "_",
                                             "\b",
                                             "\x1b[31m",
                                             "\x1b[0m",
                                             "\x1b[K",
                                             "\x1b]8;;ne\x07",
                                             "\x1b]8;;\x1b\\",
                                             "\x1b(B",
                                             "\x1b[3",
                                             "\x1b[38;5;208m",
                                             "\x1b",
                                             "\t"};
    const std::vector<std::string> texts = {"N", "NE", "NEED", "E N", "DEAN", "NNN"};
    std::mt19937 random(2027);
    int held = 0, passedOver = 0;
    for (int i = 0; i < 40000; ++i) {
        std::string raw;
        const int count = static_cast<int>(random() % 24);
        for (int k = 0; k < count; ++k)
            raw += pieces[random() % pieces.size()];
        const std::string& text = texts[random() % texts.size()];
        const bool holds = ShownLineHolds(raw, text, 1);
        const SearchSieve sieve(text, 1, FileText::Bytes);
        const bool pair = sieve.FindPartedPair(raw.data(), raw.size(), 0) < raw.size();
        std::string shown;
        ShownBytes(raw, FileText::Bytes, shown);
        ASSERT_TRUE((pair && sieve.MayHold(shown)) || !holds)
            << "text \"" << text << "\" line " << ::testing::PrintToString(raw);
        held += holds;
        passedOver += !pair;
    }
    EXPECT_GT(held, 1000);
    EXPECT_GT(passedOver, 1000);
}

// A colour change after the pair's first character, as after nearly every
// coloured word, is looked at closer only where what shows after it may be
// the pair's second character.
TEST(SearchSieve, PassesOverAColourChangeThatPartsNoPair) {
    struct Case {
        const char* raw;
        size_t found;  // where the finder stops; 99 for none
    } cases[] = {
        {"\x1b[31mN\x1b[0m word", 99},
        {"\x1b[31mN\x1b[0m\x1b[KE", 5},
        {"N\x1b]8;;x\x1b\\E", 0},
        {"N\x1b[0m", 0},       // the bytes end in a sequence: looked at closer
        {"N\x1b\x01E", 0},     // a lone ESC
        {"N\x1b[0m\bE", 0},    // a BS after the sequence
        {"N\x1b[3\r\nE", 99},  // a sequence the line's end breaks
    };
    const SearchSieve sieve("NE", 1, FileText::Bytes);
    for (const Case& c : cases) {
        const std::string raw = c.raw;
        SCOPED_TRACE(::testing::PrintToString(raw));
        const size_t at = sieve.FindPartedPair(raw.data(), raw.size(), 0);
        EXPECT_EQ(at == raw.size() ? 99 : at, c.found);
    }
}

// In a UTF-8 file: lines of characters the texts hold in both cases, their
// look-alikes, characters several things show as, and stray bytes; texts of
// the code page's characters, upper-cased as the search does.
TEST(SearchSieve, NeverTurnsAwayAUTF8LineThatHoldsTheText) {
    const std::vector<std::string> pieces = {"\xC3\xA9",
                                             "\xC3\x89",
                                             "\xC3\xA4",
                                             "\xC3\x84",
                                             "\xC3\xA2",
                                             "\xC3\x82",
                                             "\xC2\xBD",
                                             "\xE2\x94\x80",
                                             "\xE6\x97\xA5",
                                             "\xE2\x96\xA0",
                                             "\xE2\x98\xBA",
                                             "\xE2\x8C\x82",
                                             "\xC2\xA0",
                                             "\xC2\x85",
                                             "\x01",
                                             "\x7F",
                                             "\xC3",
                                             "\xA9",
                                             "\x89",
                                             "e",
                                             "E",
                                             "a",
                                             " ",
                                             "\t"};
    const std::string letters = "eEa \x82\x90\x84\x8E\x83\xAB\xC4\xFE\x01\x7F\xFF";
    std::mt19937 random(2024);
    int held = 0, turnedAway = 0;
    for (int i = 0; i < 40000; ++i) {
        std::string raw;
        for (size_t n = random() % 16; n > 0; --n)
            raw += pieces[random() % pieces.size()];
        std::string typed;
        for (size_t n = 1 + random() % 3; n > 0; --n)
            typed += letters[random() % letters.size()];
        if (typed.find_first_not_of(' ') == std::string::npos) continue;
        std::string text;
        UpperCaseInto(typed, text, FileText::Utf8);
        const int16_t filter = static_cast<int16_t>(random() % 2);
        const bool holds = ShownLineHolds(raw, text, filter, FileText::Utf8);
        const bool may = SearchSieve(text, filter, FileText::Utf8).MayHold(raw);
        ASSERT_TRUE(may || !holds) << "a line of " << raw.size() << " bytes, filter " << filter;
        held += holds;
        turnedAway += !may;
    }
    EXPECT_GT(held, 1000);
    EXPECT_GT(turnedAway, 1000);
}

TEST(SearchSieve, FindsTheRunWhereverItLiesAndOnlyThere) {
    struct Case {
        std::string line;
        std::string text;
        int16_t filter;
        bool may;
    };
    const std::vector<Case> cases = {
        {"needle", "NEEDLE", 1, true},
        {"xxxxxxxneedle", "NEEDLE", 1, true},  // across an eight-byte word
        {"xxxxxxxxxxxxxxxxneedle", "NEEDLE", 1, true},
        {"xxxxxxxxxxxxxxxxneedl", "NEEDLE", 1, false},  // cut at the end
        {"nEeDlE", "NEEDLE", 1, true},
        {"\xEE\xE5\xE5\xE4\xEC\xE5", "NEEDLE", 1, true},   // bit 7 on every byte
        {"\xEE\xE5\xE5\xE4\xEC\xE5", "NEEDLE", 0, false},  // kept without the filter
        {"a n", "N", 1, true},
        {"ab", "B", 1, true},
        {"a", "AB", 1, false},
        {"", "A", 1, false},
        {"the end", "THE END", 1, true},
        {"{x}", "[X]", 1, false},       // only a to z fold
        {"at\tthe", "T THE", 1, true},  // a tab shows as blanks
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchSieve(c.text, c.filter, FileText::Bytes).MayHold(c.line), c.may)
            << "\"" << c.line << "\" for \"" << c.text << "\" filter " << c.filter;
    }
}

TEST(UpperCaseInto, InAUTF8FileTheAccentedPairsToo) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string upper;
    UpperCaseInto(all, upper, FileText::Utf8);
    // é É, ä Ä, ö Ö, ü Ü, å Å, æ Æ, ç Ç, ñ Ñ
    const std::map<int, int> pairs = {{130, 144}, {132, 142}, {148, 153}, {129, 154},
                                      {134, 143}, {145, 146}, {135, 128}, {164, 165}};
    for (int b = 0; b < 256; ++b) {
        const auto pair = pairs.find(b);
        const int want = b >= 'a' && b <= 'z'  ? b - 'a' + 'A'
                         : pair != pairs.end() ? pair->second
                                               : b;
        EXPECT_EQ(static_cast<unsigned char>(upper[static_cast<size_t>(b)]), want) << "byte " << b;
    }
}

TEST(UpperCaseInto, ChangesOnlyAToZ) {
    std::string all;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b)
            all += static_cast<char>(b);
    }
    // At every offset, so that each byte passes through every place of an
    // eight-byte word and through the tail.
    for (size_t from = 0; from < 16; ++from) {
        const std::string text = all.substr(from);
        std::string upper = "stale contents";
        UpperCaseInto(text, upper, FileText::Bytes);
        ASSERT_EQ(upper.size(), text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            const unsigned char want = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
            ASSERT_EQ(static_cast<unsigned char>(upper[i]), want) << "byte " << int{c};
        }
    }
}

}  // namespace
}  // namespace orvante
