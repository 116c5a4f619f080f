// The search in a UTF-8 file: the text typed in the code page is found
// where the window shows it, accented capitals and small letters alike, and
// placed and highlighted by characters.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "search_test_support.h"

namespace orvante::testing {
namespace {

using namespace keys;

std::string Repeat(const std::string& s, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += s;
    return out;
}

struct Utf8MatchCase {
    const char* what;
    std::string line;   // UTF-8, line 3 of a UTF-8 file of 10 lines
    std::string typed;  // in the code page, as the terminal host delivers it
    int column;         // of the highlight in the window; 0: not found
    int length;         // of the highlight, in cells
};

TEST_F(SearchTest, TypedAccentedTextIsFoundAsTheWindowShowsIt) {
    const std::vector<Utf8MatchCase> cases = {
        {"small letters find capitals", "Le CAF\xC3\x89 noir", "caf\x82", 4, 4},
        {"capitals find small letters", "un caf\xC3\xA9", "CAF\x90", 4, 4},
        {"every pair", "\xC3\x84\xC3\x96\xC3\x9C\xC3\x85\xC3\x86\xC3\x87\xC3\x91\xC3\x89",
         "\x84\x94\x81\x86\x91\x87\xA4\x82", 1, 8},
        {"a letter with no capital finds itself", "\xC3\xA2me", "\x83me", 1, 3},
        {"a capital the code page lacks is a placeholder", "\xC3\x82me", "\x83me", 0, 0},
        {"one half", "1\xC2\xBD cups", "\xAB", 2, 1},
        {"box drawing", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90", "\xC4\xC4", 2, 2},
        {"columns count characters", "\xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9", "CAF\x82", 4, 4},
        {"the placeholder finds what the code page lacks", "x\xE6\x97\xA5", "\xFE", 2, 1},
        // The keyboard types a letter the code page lacks as the placeholder.
        {"a Czech word with an r caron",
         "soubor vytvo\xC5\x99"
         "en",
         "VYTVO\xFE"
         "EN",
         8, 8},
        {"a capital A acute", "od MR\xC3\x81KA", "mr\xFEka", 4, 5},
        {"German",
         "die Gr\xC3\xB6\xC3\x9F"
         "e",
         "GR\x94\xE1"
         "E",
         5, 5},
    };
    for (const Utf8MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        pc.host.shots.clear();
        dir.Write("CASE.TXT", LinesWith(10, {{1, "na\xC3\xAFve"}, {3, c.line}}));
        Search(c.typed);
        if (c.column == 0) Press(LetterA);  // takes the not-found box down
        Open("CASE.TXT");
        EXPECT_EQ(V().Text, FileText::Utf8);
        if (c.column == 0) {
            EXPECT_NE(ShotShowing("Match not found!"), nullptr);
            EXPECT_EQ(PaintedRuns(), std::vector<Painted>{});
        } else {
            EXPECT_EQ(ShotShowing("Match not found!"), nullptr);
            EXPECT_EQ(PaintedRuns(), Highlight(3, c.column, c.length));
        }
    }
}

// In a file that is not UTF-8 an é typed is compared with the filtered
// bytes, where no character is above 127.
TEST_F(SearchTest, AccentedTextIsNotFoundInALatin1File) {
    dir.Write("LATIN1.TXT", LinesWith(10, {{3, "un caf\xE9"}}));
    Search("caf\x82");
    Press(LetterA);
    Open("LATIN1.TXT");
    EXPECT_EQ(V().Text, FileText::Bytes);
    EXPECT_NE(ShotShowing("Match not found!"), nullptr);
}

// 95 characters of three bytes each before the match: by characters it
// starts at 97 and is shown from column 59, in the window's middle column.
TEST_F(SearchTest, AMatchPastTheWindowsWidthIsPlacedByCharacters) {
    const std::string sun = "\xE6\x97\xA5";
    dir.Write("WIDE.TXT", LinesWith(10, {{3, Repeat(sun, 95) + " na\xC3\xAFve"}}));
    Search("na\x8Bve");
    Open("WIDE.TXT");
    EXPECT_EQ(V().LeftColumn, 59);
    EXPECT_EQ(PaintedRuns(), Highlight(3, 39, 5));
    EXPECT_EQ(Row(3), std::string(37, '\xFE') + " na\x8Bve");
}

// The file is decided from its first 64 KiB; a match far past them, where
// the search's sieve looks for the bytes of the text, is found all the same.
TEST_F(SearchTest, AMatchPastTheFirst64KiBIsFound) {
    std::map<int, std::string> lines{{1, "\xC3\xA9t\xC3\xA9"}, {1500, "plus d'\xC3\xA9t\xC3\xA9s"}};
    for (int k = 2; k < 1500; ++k)
        lines[k] = std::string(60, 'x');
    dir.Write("FAR.TXT", LinesWith(1600, lines));
    Press(Down);  // past line 1's match
    Search("\x90T\x90S");
    Open("FAR.TXT");
    EXPECT_EQ(TopLine(), 1499);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 8, 4));
    EXPECT_EQ(Row(2), "plus d'\x82t\x82s");
}

}  // namespace
}  // namespace orvante::testing
