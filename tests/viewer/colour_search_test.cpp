// The search in text with colour sequences and overstrike: it finds what
// the window shows, places the match in shown characters and highlights it
// over whatever colours it stood in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_test_support.h"

namespace orvante::testing {
namespace {

using namespace keys;

constexpr int kBrightRed = 0x1C, kHighlight = 112;

struct ColourMatchCase {
    const char* what;
    std::string line;  // line 3 of a 10-line file
    std::string typed;
    bool found;
    std::vector<Painted> painted;  // the highlight and the colours beside it
};

TEST_F(SearchTest, FindsTheTextTheWindowShows) {
    const std::vector<ColourMatchCase> cases = {
        {"a word split by colour changes", "\x1b[31mHEL\x1b[1;32mLO\x1b[0m world", "hello", true,
         Highlight(3, 1, 5)},
        {"a word split by an erase sequence", "hel\x1b[Klo", "hello", true, Highlight(3, 1, 5)},
        {"columns count shown characters",
         "\x1b[1;31mERROR\x1b[0m: disk full",
         "disk",
         true,
         {{3, 1, 5, kBrightRed}, {3, 8, 4, kHighlight}}},
        {"a man page's bold word", "N\bNA\bAM\bME\bE", "name", true, Highlight(3, 1, 4)},
        {"an underlined word", "see _\bf_\bi_\bl_\be", "file", true, Highlight(3, 5, 4)},
        {"a hyperlink's text", "\x1b]8;;http://example.com/\x1b\\site\x1b]8;;\x1b\\", "site", true,
         Highlight(3, 1, 4)},
        {"a sequence's own letters", "\x1b[31mred\x1b[0m", "31m", false, {{3, 1, 3, 0x14}}},
        {"a reset's letters", "a\x1b[0mb", "[0M", false, {}},
        {"a hyperlink's address",
         "\x1b]8;;http://example.com/\x1b\\site\x1b]8;;\x1b\\",
         "example",
         false,
         {}},
        {"the letter an overstrike hides", "a\bb", "a", false, {}},
    };
    for (const ColourMatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        pc.host.shots.clear();
        dir.Write("CASE.TXT", LinesWith(10, {{3, c.line}}));
        Search(c.typed);
        if (!c.found) Press(LetterA);  // takes the not-found box down
        Open("CASE.TXT");
        EXPECT_EQ(ShotShowing("Match not found!") == nullptr, c.found);
        EXPECT_EQ(PaintedRuns(), c.painted);
    }
}

TEST_F(SearchTest, TheHighlightCoversColoursAndTheyComeBackAfterTheNextKey) {
    dir.Write("COLOURS.TXT", LinesWith(10, {{3, "go \x1b[41mon\x1b[42mward\x1b[0m now"}}));
    Search("onward");
    Open("COLOURS.TXT");
    EXPECT_EQ(PaintedRuns(), Highlight(3, 4, 6));
    Press(Left);
    Resume();
    EXPECT_EQ(PaintedRuns(), (std::vector<Painted>{{3, 4, 2, 0x4E}, {3, 6, 4, 0x2E}}));
}

TEST_F(SearchTest, APlacementSidewaysCountsShownCharacters) {
    // 120 shown characters before the word, in 360 bytes of colour.
    std::string line;
    for (int k = 0; k < 40; ++k)
        line += "\x1b[3" + std::to_string(k % 8) + "mab\x1b[0m.";
    line += "target";
    dir.Write("WIDE.TXT", LinesWith(10, {{3, line}}));
    Search("target");
    Open("WIDE.TXT");
    // The match at 121 starts in the window's middle column: 121 - 76 / 2.
    EXPECT_EQ(V().LeftColumn, 83);
    EXPECT_EQ(PaintedRuns().back(), (Painted{3, 39, 6, kHighlight}));
}

// A coloured log, each line with colour sequences, longer than the reads
// the first page and the idle indexer make: the search looks at blocks of
// it it has not indexed.
std::string ColouredLog(int lines, int special, const std::string& specialText) {
    std::string s;
    for (int k = 1; k <= lines; ++k) {
        s += "\x1b[32m2027-01-04\x1b[0m \x1b[1;34minfo\x1b[0m ";
        s += k == special ? specialText : "request " + std::to_string(k) + " served";
        s += "\n";
    }
    return s;
}

TEST_F(SearchTest, FindsASplitWordFarInAColouredLog) {
    dir.Write("LOG.TXT", ColouredLog(20000, 15000, "dis\x1b[31mk fu\x1b[0mll"));
    Search("disk full");
    Open("LOG.TXT");
    EXPECT_EQ(TopLine(), 14999);
    EXPECT_EQ(Row(2).substr(0, 26), "2027-01-04 info disk full");
    EXPECT_EQ(ShotShowing("Match not found!"), nullptr);
}

TEST_F(SearchTest, NeverFindsTheSequencesOfAColouredLog) {
    dir.Write("LOG.TXT", ColouredLog(20000, 0, ""));
    Search("34m");
    Press(LetterA);
    Open("LOG.TXT");
    EXPECT_NE(ShotShowing("Match not found!"), nullptr);
    EXPECT_EQ(TopLine(), 1);
}

TEST_F(SearchTest, ALineShownWithSequencesPastTheFirst64KiBMakesTheSearchLookAtWhatBlocksShow) {
    // Plain for its first 64 KiB and more; the coloured lines at its end,
    // which End shows.
    std::string file;
    for (int k = 0; k < 1200; ++k)
        file += std::string(68, 'x') + "\r\n";
    file += "a dis\x1b[31mk fu\x1b[0mll\r\n";
    for (int k = 0; k < 5; ++k)
        file += "\x1b[32mcoloured\x1b[0m\r\n";
    dir.Write("LATE.TXT", file);
    Press(End);
    Press(Home);
    Search("disk full");
    Open("LATE.TXT");
    EXPECT_TRUE(V().SequencesSeen);
    EXPECT_EQ(ShotShowing("Match not found!"), nullptr);
    // The match on line 1,201, in the last page.
    EXPECT_EQ(TopLine(), 1189);
    EXPECT_EQ(S().SearchLine, 1201);
}

}  // namespace
}  // namespace orvante::testing
