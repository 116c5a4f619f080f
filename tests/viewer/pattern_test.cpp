// The pattern itself: what it takes for a capital, the plain text every
// match must hold (which lets the search pass over lines unread), and the
// matches it walks in a line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "viewer/pattern.h"

namespace orvante::testing {
namespace {

TEST(Pattern, ACapitalIsALetterOfTheTextNotOfAnEscape) {
    struct Case {
        const char* pattern;
        bool capital;
    };
    const std::vector<Case> cases = {
        {"needle", false}, {"Needle", true},     {"\\W\\S\\D\\B", false}, {"a\\Sb", false},
        {"[A-Z]", true},   {"\\\\A", true},      {"caf\x82", false},      {"CAF\x90", true},
        {"\x90", true},    {"x{2}[0-9]", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoldsCapital(c.pattern), c.capital) << c.pattern;
}

TEST(Pattern, RequiredLiteralIsTheLongestRunEveryMatchHolds) {
    struct Case {
        const char* pattern;
        const char* literal;
    };
    const std::vector<Case> cases = {
        {"needle", "needle"},
        {"ne+dle", "dle"},    // the e is there once at least, then anything more
        {"colou?r", "colo"},  // an optional letter leaves the run
        {"ab*c", "a"},
        {"x{2}yz", "yz"},    // a count leaves its letter out
        {"a{,}bc", "bc"},    // a brace that counts nothing is no letter
        {"a\\.b", "a.b"},    // an escaped sign is itself
        {"\\d+abc", "abc"},  // an escape's letters are none of the text
        {"\\x41bc", ""},     // nor its code (bc follows it in the code's digits)
        {"\\x{41}bc", "bc"},
        {"[abc]+def", "def"},
        {"[]x]yz", "yz"},       // a ] first is one of the class
        {"(ab|cd)efg", "efg"},  // alternatives inside a group
        {"(?:ab)+cd", "cd"},
        {"ab|cd", ""},       // an alternative at the top: nothing sure
        {"(?i)abc", ""},     // options change how the rest reads
        {"a\\Qb|c\\E", ""},  // quoting
        {"ab*?cd", "cd"},    // lazy
        {"abc++d", "abc"},   // possessive
        {"^start.*end$", "start"},
        {"x*", ""},
        {"^$", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RequiredLiteral(c.pattern), c.literal) << c.pattern;
}

// Every line a pattern matches holds the text it requires: on random lines
// of few letters, so that the patterns match often.
TEST(Pattern, EveryMatchedLineHoldsTheRequiredText) {
    const std::vector<std::string> patterns = {
        "ab+c",       "a(bc)*d",   "b{2}ca",   "ab?c",        "a\\.b", "[ab]+cab",
        "(?:ab)+cd",  "a(b|c)d",   "ab{0,2}c", "(a|b)c(d)?a", "ca*?b", "abc++d",
        "c[^a]{2}ab", "(?=ab)abc", "a\\b.c",   "(ab)\\1c",    "d.c.b",
    };
    std::mt19937 random(7);
    std::vector<std::string> lines;
    for (int k = 0; k < 4000; ++k) {
        std::string line;
        for (size_t n = random() % 14; n > 0; --n)
            line += "abcd. "[random() % 6];
        lines.push_back(line);
    }
    for (const std::string& text : patterns) {
        PatternError error;
        // A capital-free pattern matches without regard to case: the text it
        // requires is upper-cased for the sieve, so compare upper-cased.
        const auto pattern = Pattern::Compile(text, LetterCase::Smart, FileText::Bytes, error);
        ASSERT_NE(pattern, nullptr) << text << ": " << error.message;
        const std::string& required = pattern->RequiredText();
        int matched = 0;
        for (const std::string& line : lines) {
            if (!pattern->FindFrom(line, 0)) continue;
            ++matched;
            std::string upper = line;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_NE(upper.find(required), std::string::npos)
                << "/" << text << "/ requires \"" << required << "\" but matches \"" << line
                << "\"";
        }
        EXPECT_GT(matched, 0) << text;  // the lines put the pattern to the test
    }
}

TEST(Pattern, TheMatchesOfALineAreWalkedFromItsStart) {
    PatternError error;
    const auto pattern = Pattern::Compile("x*", LetterCase::Smart, FileText::Bytes, error);
    ASSERT_NE(pattern, nullptr);
    // Nothing at 0, xx at 1, nothing at 3 and at the end.
    const std::string line = "axxb";
    std::vector<PatternMatch> walked;
    for (size_t from = 0; const auto m = pattern->FindFrom(line, from);)
        walked.push_back(*m), from = m->start + (m->length > 0 ? m->length : 1);
    const std::vector<PatternMatch> want = {{0, 0}, {1, 2}, {3, 0}, {4, 0}};
    EXPECT_EQ(walked, want);
    // Backward: the last of those that starts before the place.
    EXPECT_EQ(pattern->FindLastBefore(line, 5), (PatternMatch{4, 0}));
    EXPECT_EQ(pattern->FindLastBefore(line, 3), (PatternMatch{1, 2}));
    EXPECT_EQ(pattern->FindLastBefore(line, 1), (PatternMatch{0, 0}));
    EXPECT_FALSE(pattern->FindLastBefore(line, 0));
    // Not the overlapping x that a look from 2 would find.
    EXPECT_EQ(pattern->FindLastBefore(line, 2), (PatternMatch{1, 2}));
}

TEST(Pattern, AccentedLettersFoldOnlyInAUtf8File) {
    PatternError error;
    // é (130) and É (144) in the code page.
    const auto utf8 = Pattern::Compile("caf\x82", LetterCase::Smart, FileText::Utf8, error);
    const auto bytes = Pattern::Compile("caf\x82", LetterCase::Smart, FileText::Bytes, error);
    ASSERT_NE(utf8, nullptr);
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(utf8->FindFrom("CAF\x90", 0));
    EXPECT_TRUE(utf8->FindFrom("Caf\x82", 0));
    EXPECT_FALSE(bytes->FindFrom("CAF\x90", 0));
    EXPECT_TRUE(bytes->FindFrom("CAF\x82", 0));
    const auto capital = Pattern::Compile("\x90", LetterCase::Smart, FileText::Utf8, error);
    ASSERT_NE(capital, nullptr);
    EXPECT_FALSE(capital->IgnoresCase());
    EXPECT_FALSE(capital->FindFrom("\x82", 0));
}

TEST(Pattern, APatternThatDoesNotCompileSaysWhyAndWhere) {
    PatternError error;
    EXPECT_EQ(Pattern::Compile("ab(c", LetterCase::Smart, FileText::Bytes, error), nullptr);
    EXPECT_EQ(error.message, "missing closing parenthesis");
    EXPECT_EQ(error.offset, 4u);
}

}  // namespace
}  // namespace orvante::testing
