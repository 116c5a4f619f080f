#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bytes_read.h"
#include "dosfile/toolkit_error.h"
#include "search_test_support.h"

namespace orvante::testing {
namespace {

using namespace keys;

// Whether the screen shows the search dialog's prompt.
bool ShowsDialog(const Cells& c) {
    std::string prompt;
    for (int col = 11; col <= 30; ++col)
        prompt += static_cast<char>(c.At(6, col) & 0xFF);
    return prompt == " Enter Search Text: ";
}

// ---- What matches ----

struct MatchCase {
    const char* what;
    std::string line;  // line 3 of a 10-line file
    std::string typed;
    int16_t filter;
    int column;  // of the highlight in the window; 0: not found
};

TEST_F(SearchTest, MatchesWithoutRegardToTheCaseOfLettersAndAsTheWindowShowsTheLine) {
    const std::vector<MatchCase> cases = {
        {"lower finds upper", "xx THE yy", "the", 1, 4},
        {"lower finds mixed", "The end", "the", 1, 1},
        {"upper finds lower", "at the end", "THE", 1, 4},
        {"mixed finds lower", "at the end", "tHe", 1, 4},
        {"only a to z fold", "a [x] b", "{X}", 1, 0},
        // With the filter on, a byte with bit 7 set is the 7-bit character
        // the window shows ('d' 'a'+128 't' 'a'+128 shows "data").
        {"bit 7 cleared by the filter", "d\xE1t\xE1 end", "DATA", 1, 1},
        {"bit 7 on an upper-case letter", "\xC4\x41TA", "data", 1, 1},
        {"control characters are blanks", "one\x01two", "ONE TWO", 1, 1},
        // Without the filter, codes above 127 are compared exactly.
        {"no filter: bit 7 kept", "d\xE1t\xE1 end", "DATA", 0, 0},
        {"no filter: a code above 127 finds itself", "d\xE1t\xE1 end", "\xE1t", 0, 2},
        {"no filter: no case for codes above 127", "d\xE1t\xE1 end", "\xC1T", 0, 0},
        // Tabs are expanded first: the match counts in the line as shown.
        {"after a tab", "\tword", "WORD", 1, 9},
        {"across a tab's blanks", "ab\tcd", "B      C", 1, 2},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        pc.host.shots.clear();
        filter = c.filter;
        dir.Write("CASE.TXT", LinesWith(10, {{3, c.line}}));
        Search(c.typed);
        if (c.column == 0) Press(LetterA);  // the key that takes the not-found box down
        Open("CASE.TXT");
        if (c.column == 0) {
            EXPECT_NE(ShotShowing("Match not found!"), nullptr);
            EXPECT_EQ(PaintedRuns(), std::vector<Painted>{});
        } else {
            EXPECT_EQ(ShotShowing("Match not found!"), nullptr);
            EXPECT_EQ(PaintedRuns(), Highlight(3, c.column, static_cast<int>(c.typed.size())));
        }
        EXPECT_EQ(TopLine(), 1);
    }
}

// ---- Where a search starts and goes on ----

TEST_F(SearchTest, NewSearchStartsAtTheTopLineAndReachesLinesAboveOnlyAfterTheEnd) {
    dir.Write("ORDER.TXT", LinesWith(100, {{5, "needle five"},
                                           {19, "needle nineteen"},
                                           {25, "needle twenty-five"},
                                           {45, "needle forty-five"}}));
    Press(PgDn);  // lines 19 to 36
    Search("needle");
    Open("ORDER.TXT");
    // The top line first, although line 5 comes earlier in the file.
    EXPECT_EQ(TopLine(), 19);
    EXPECT_EQ(PaintedRuns(), Highlight(1, 1, 6));

    struct Step {
        int64_t top;
        int row;
    };
    // Inside the window: highlighted in place. Further down: the window
    // moves to put it on row 2. Then on from line 1, then round again.
    const std::vector<Step> steps = {{19, 7}, {44, 2}, {4, 2}, {4, 16}, {24, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE("top line " + std::to_string(step.top));
        SearchAgain();
        Resume();
        EXPECT_EQ(TopLine(), step.top);
        EXPECT_EQ(PaintedRuns(), Highlight(step.row, 1, 6));
        EXPECT_EQ(Row(step.row).substr(0, 6), "needle");
    }
}

TEST_F(SearchTest, ContinuedSearchLooksRightOfTheLastMatchInTheSameLineFirst) {
    dir.Write("SAME.TXT", LinesWith(30, {{4, "ab ab  ab"}, {9, "xab"}}));
    Search("AB");
    Open("SAME.TXT");
    EXPECT_EQ(PaintedRuns(), Highlight(4, 1, 2));
    for (const Painted& want :
         {Painted{4, 4, 2, 112}, Painted{4, 8, 2, 112}, Painted{9, 2, 2, 112}}) {
        SearchAgain();
        Resume();
        EXPECT_EQ(PaintedRuns(), std::vector<Painted>{want});
    }
}

TEST_F(SearchTest, OverlappingOccurrencesAreEachFound) {
    dir.Write("OVER.TXT", LinesWith(5, {{2, "aaa"}}));
    Search("aa");
    Open("OVER.TXT");
    EXPECT_EQ(PaintedRuns(), Highlight(2, 1, 2));
    SearchAgain();
    Resume();
    EXPECT_EQ(PaintedRuns(), Highlight(2, 2, 2));
}

TEST_F(SearchTest, TheOnlyOccurrenceIsFoundAgainAndTheWindowStays) {
    dir.Write("ONCE.TXT", LinesWith(100, {{60, "the one needle"}}));
    Search("needle");
    Open("ONCE.TXT");
    EXPECT_EQ(TopLine(), 59);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 9, 6));
    for (int again = 0; again < 2; ++again) {
        SearchAgain();
        Resume();
        EXPECT_EQ(ShotShowing("Match not found!"), nullptr);
        EXPECT_EQ(TopLine(), 59);
        EXPECT_EQ(PaintedRuns(), Highlight(2, 9, 6));
    }
}

TEST_F(SearchTest, MovingTheWindowBetweenTwoSearchesStartsANewOne) {
    dir.Write("MOVED.TXT", LinesWith(40, {{5, "needle"}, {10, "needle"}}));
    Search("needle");
    Open("MOVED.TXT");
    EXPECT_EQ(PaintedRuns(), Highlight(5, 1, 6));

    // Unmoved, the same text goes on to line 10.
    SearchAgain();
    Resume();
    EXPECT_EQ(PaintedRuns(), Highlight(10, 1, 6));

    // One line down: a new search from the new top line finds line 5 again.
    Press(Down);
    SearchAgain();
    Resume();
    EXPECT_EQ(TopLine(), 2);
    EXPECT_EQ(PaintedRuns(), Highlight(4, 1, 6));
}

TEST_F(SearchTest, TheSameLettersTypedInLowerCaseStartANewSearch) {
    dir.Write("RETYPE.TXT", LinesWith(40, {{5, "needle"}, {10, "needle"}}));
    Search("needle");
    Search("needle");  // not "NEEDLE", the text the search keeps
    Open("RETYPE.TXT");
    EXPECT_EQ(PaintedRuns(), Highlight(5, 1, 6));
}

TEST_F(SearchTest, SidewaysScrollingDoesNotStopASearchFromContinuing) {
    dir.Write("SIDE.TXT", LinesWith(40, {{5, "needle"}, {10, "needle"}}));
    Search("needle");
    Press(Right);
    Press(Left);
    SearchAgain();
    Open("SIDE.TXT");
    EXPECT_EQ(PaintedRuns(), Highlight(10, 1, 6));
}

// ---- Bringing the match into view ----

TEST_F(SearchTest, MatchBeyondTheWindowGoesToRowTwoOrToTheFilesFirstOrLastRow) {
    struct Case {
        int needleLine;
        bool fromTheEnd;  // End pressed first
        int64_t top;
        int row;
    };
    const std::vector<Case> cases = {
        {50, false, 49, 2},    // as a rule the second row
        {1, true, 1, 1},       // line 1 on the first row
        {100, false, 83, 18},  // the file's last line on the last row
        {98, false, 83, 16},   // near the end the window ends with the last line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("needle on line " + std::to_string(c.needleLine));
        dir.Write("PLACE.TXT", LinesWith(100, {{c.needleLine, "needle"}}));
        if (c.fromTheEnd) Press(End);
        Search("needle");
        Open("PLACE.TXT");
        EXPECT_EQ(TopLine(), c.top);
        EXPECT_EQ(PaintedRuns(), Highlight(c.row, 1, 6));
        EXPECT_EQ(Row(c.row), "needle");
        EXPECT_EQ(Row(1), c.top == c.needleLine ? "needle" : "Line " + std::to_string(c.top));
    }
}

TEST_F(SearchTest, MatchPastTheWindowsWidthScrollsItToTheMiddle) {
    std::string wide(99, '.');
    wide += "needle";
    dir.Write("WIDE.TXT", LinesWith(10, {{3, wide}}));
    Search("needle");
    Open("WIDE.TXT");
    EXPECT_EQ(V().LeftColumn, 62);
    EXPECT_EQ(PaintedRuns(), Highlight(3, 39, 6));
    EXPECT_EQ(Row(3), std::string(38, '.') + "needle");
    EXPECT_EQ(Row(1), "");  // "Line 1" lies left of column 62
}

TEST_F(SearchTest, MatchThatWouldEndInTheLastColumnScrollsToo) {
    struct Case {
        int position;
        int leftColumn;
        int column;
    };
    // 76 columns, a 6-character match: starting at 70 it still fits, at 71 it
    // would end in the last column.
    for (const Case& c : {Case{70, 1, 70}, Case{71, 33, 39}}) {
        SCOPED_TRACE("match at " + std::to_string(c.position));
        dir.Write(
            "EDGE.TXT",
            LinesWith(10, {{3, std::string(static_cast<size_t>(c.position - 1), '-') + "needle"}}));
        Search("needle");
        Open("EDGE.TXT");
        EXPECT_EQ(V().LeftColumn, c.leftColumn);
        EXPECT_EQ(PaintedRuns(), Highlight(3, c.column, 6));
    }
}

TEST_F(SearchTest, MatchLeftOfTheWindowBringsItBackToColumnOne) {
    std::string line(19, '-');
    line += "needle";
    line.resize(120, '-');
    dir.Write("LEFT.TXT", LinesWith(10, {{3, line}}));
    for (int i = 0; i < 29; ++i)
        Press(Right);
    Open("LEFT.TXT");
    ASSERT_EQ(V().LeftColumn, 30);
    Search("needle");
    Resume();
    EXPECT_EQ(V().LeftColumn, 1);
    EXPECT_EQ(PaintedRuns(), Highlight(3, 20, 6));
    EXPECT_EQ(Row(1), "Line 1");
}

TEST_F(SearchTest, FileShorterThanTheWindowHighlightsInPlace) {
    dir.Write("SIXTEEN.TXT", LinesWith(16, {{5, "a needle"}}));
    Open("SIXTEEN.TXT");
    const Cells before = Cells::Of(M());
    Search("needle");
    Resume();
    EXPECT_EQ(TopLine(), 1);
    EXPECT_EQ(PaintedRuns(), Highlight(5, 3, 6));
    // Only the highlight changed on the screen.
    Cells want = before;
    want.Attr(frameRow + 5, frameColumn + 3, frameRow + 5, frameColumn + 8, 112);
    EXPECT_EQ(FirstDifference(Cells::Of(M()), want), "");
}

TEST_F(SearchTest, HighlightStaysUntilTheNextKeyAndTheAttributeComesBack) {
    dir.Write("KEEP.TXT", LinesWith(100, {{30, "needle"}}));
    Search("needle");
    Press(F1);  // a key without a handler still redraws the text
    Open("KEEP.TXT");
    // While the viewer waited for F1, the first key after the dialog, the
    // match was highlighted...
    const std::vector<Cells>& shots = pc.host.shots;
    size_t after = shots.size();
    while (after > 0 && !ShowsDialog(shots[after - 1]))
        --after;
    ASSERT_GT(after, 0u);
    ASSERT_LT(after, shots.size());
    EXPECT_EQ(PaintedRuns(shots[after]), Highlight(2, 1, 6));
    // ...and after F1 it is gone, the window unmoved.
    EXPECT_EQ(PaintedRuns(), std::vector<Painted>{});
    EXPECT_EQ(TopLine(), 29);
    EXPECT_EQ(attr, windowAttr);  // the caller's variable is put back
}

// ---- The dialog ----

// The screen with the dialog drawn over it, the field offering text.
Cells WithDialog(Cells c, const std::string& offered) {
    DrawExpectedBox(c, 4, 10, 8, 70, kDoubleLine, 112);
    c.Attr(5, 71, 8, 72, 8);
    c.Attr(9, 12, 9, 72, 8);
    DrawExpectedBox(c, 5, 31, 7, 69, kSingleLine, 112);
    c.Text(6, 11, " Enter Search Text: ", 112);
    c.Text(6, 32, Padded(offered, 37), 112);
    return c;
}

TEST_F(SearchTest, DialogIsDrawnOverTheWindowAndOffersTheLastText) {
    dir.Write("DIALOG.TXT", LinesWith(100, {{30, "needle"}}));
    // Home moves the field's cursor, nothing else: the screen before the
    // Escape that follows it is the dialog as drawn.
    Press(F3);
    Press(Home);
    Press(Escape);  // the dialog's Escape: no search
    Search("needle");
    Press(F3);
    Press(Home);
    Press(Escape);
    Open("DIALOG.TXT");
    // The screens the user saw when pressing each key: the window, the
    // dialog (for F3's keys), the window again.
    const std::vector<Cells>& shots = pc.host.shots;
    ASSERT_GE(shots.size(), 4u);
    ASSERT_FALSE(ShowsDialog(shots[0]));
    size_t i = 1;
    ASSERT_TRUE(ShowsDialog(shots[i]));
    // The first time the field is blank.
    EXPECT_EQ(FirstDifference(shots[i], WithDialog(shots[0], "")), "");
    while (i < shots.size() && ShowsDialog(shots[i]))
        ++i;
    ASSERT_LT(i, shots.size());
    // Escape put back exactly what was there, and nothing was searched (the
    // first key moved the horizontal thumb to where it belongs, as any does).
    Cells restored = shots[0];
    for (int c = 1; c <= 80; ++c)
        restored.At(frameRow + height + 1, c) = shots[i].At(frameRow + height + 1, c);
    EXPECT_EQ(FirstDifference(shots[i], restored), "");
    // The last F3 offers the text as the search keeps it, in upper case,
    // over the window showing the match.
    size_t last = shots.size() - 1;
    while (last > 0 && !ShowsDialog(shots[last]))
        --last;
    size_t under = last;
    while (under > 0 && ShowsDialog(shots[under]))
        --under;
    ASSERT_GT(under, i);
    EXPECT_EQ(FirstDifference(shots[last], WithDialog(shots[under], "NEEDLE")), "");
    EXPECT_EQ(PaintedRuns(shots[under]), Highlight(2, 1, 6));
    EXPECT_FALSE(ShowsDialog(Cells::Of(M())));
    EXPECT_EQ(TopLine(), 29);
}

TEST_F(SearchTest, EnterOnABlankFieldSearchesNothing) {
    dir.Write("BLANK.TXT", LinesWith(100, {{30, "needle"}}));
    Search("needle");
    Press(Down);
    Press(F3);
    Press(AltC);
    Press(Enter);
    Open("BLANK.TXT");
    EXPECT_EQ(TopLine(), 30);
    EXPECT_EQ(S().SearchText, "NEEDLE");  // kept for the next F3
    EXPECT_EQ(ShotShowing("Match not found!"), nullptr);
}

TEST_F(SearchTest, TextWithLeadingBlanksIsSearchedWithThem) {
    dir.Write("LEAD.TXT", LinesWith(20, {{4, "xneedle"}, {8, "a needle"}}));
    Search(" needle");
    Open("LEAD.TXT");
    EXPECT_EQ(S().SearchText, " NEEDLE");
    EXPECT_EQ(PaintedRuns(), Highlight(8, 2, 7));
}

// ---- Not found ----

Cells WithNotFoundBox(Cells c) {
    DrawExpectedBox(c, 4, 30, 6, 49, kDoubleLine, 112);
    c.Text(5, 32, "Match not found!", 112);
    c.Attr(5, 50, 6, 51, 8);
    c.Attr(7, 32, 7, 51, 8);
    return c;
}

TEST_F(SearchTest, TextFoundNowhereShowsTheBoxUntilAKeyAndLeavesTheWindow) {
    dir.Write("NONE.TXT", LinesWith(100, {{10, "needle"}}));
    Press(PgDn);
    Press(PgDn);  // lines 37 to 54
    Open("NONE.TXT");
    const Cells before = Cells::Of(M());
    const int64_t lastFound = S().LastFoundNextLine;
    pc.host.shots.clear();
    Search("haystack");
    Press(Right);  // taken by the box, not by the viewer
    Resume();
    const Cells* box = ShotShowing("Match not found!");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(FirstDifference(*box, WithNotFoundBox(before)), "");
    EXPECT_EQ(FirstDifference(Cells::Of(M()), before), "");
    EXPECT_EQ(TopLine(), 37);
    EXPECT_EQ(V().LeftColumn, 1);
    EXPECT_EQ(S().LastFoundNextLine, lastFound);
    // It went once round the file: all of it is indexed now, and the search
    // stands just past its start line.
    EXPECT_EQ(V().Index.IndexComplete(), -1);
    EXPECT_EQ(S().SearchLine, 38);
}

TEST_F(SearchTest, TinyFilesAreSearchedOnceRoundToo) {
    struct Case {
        const char* what;
        std::string bytes;
        int row;  // of the match; 0: not found
    };
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"one line without its end", "a needle", 1},
        {"one line without its end, no match", "a haystack", 0},
        {"only line ends", "\r\n\r\n\r\n", 0},
        {"match on the last line, no line end after it", "one\r\ntwo\r\nneedle", 3},
        // A CR alone ends its line and keeps the byte after it: the window
        // shows "abc" and "needle", and so does the search.
        {"a line after a lone CR", "abc\rneedle\r\n", 2},
        {"lines after CR CR LF", "abc\r\r\nneedle", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc.host.shots.clear();
        dir.Write("TINY.TXT", c.bytes);
        Search("needle");
        if (c.row == 0) Press(LetterA);
        Open("TINY.TXT");
        EXPECT_EQ(ShotShowing("Match not found!") != nullptr, c.row == 0);
        EXPECT_EQ(PaintedRuns(),
                  c.row == 0 ? std::vector<Painted>{} : Highlight(c.row, c.row == 1 ? 3 : 1, 6));
        EXPECT_EQ(TopLine(), 1);
    }
}

TEST_F(SearchTest, CtrlZTheReaderDropsAtTheEndOfAPieceDoesNotSplitAMatch) {
    // 82 bytes to the Ctrl-Z: the first piece ends with it and the reader
    // drops it, so the window shows "needle" from position 79.
    dir.Write("CTRLZ.TXT", LinesWith(10, {{4, std::string(78, 'x') + "nee\x1A" + "dle"}}));
    Search("needle");
    Open("CTRLZ.TXT");
    EXPECT_EQ(V().LeftColumn, 41);
    EXPECT_EQ(PaintedRuns(), Highlight(4, 39, 6));
    EXPECT_EQ(Row(4), std::string(38, 'x') + "needle");
}

TEST_F(SearchTest, VeryLongLineIsSearchedAsFarAsItIsKept) {
    // 300,000 bytes, more than the search reads at once; the line is kept
    // to its first 32,767 characters, for the window and for the search.
    std::string line(300000, 'x');
    line.replace(29999, 6, "needle");
    line.replace(40000, 8, "haystack");
    dir.Write("HUGE.TXT", LinesWith(10, {{4, line}}));
    Search("needle");
    Search("haystack");
    Press(LetterA);
    Open("HUGE.TXT");
    EXPECT_NE(ShotShowing("Match not found!"), nullptr);
    // The window as the first search left it (its highlight went with the
    // next key, the second F3).
    EXPECT_EQ(V().LeftColumn, 30000 - 38);
    EXPECT_EQ(Row(4).substr(38, 6), "needle");
    EXPECT_EQ(PaintedRuns(), std::vector<Painted>{});
}

TEST_F(SearchTest, ExtendedKeyThatTakesTheBoxDownIsNotSeenByTheViewer) {
    dir.Write("EXT.TXT", LinesWith(100, {}));
    Search("haystack");
    Press(PgDn);
    Open("EXT.TXT");
    EXPECT_NE(ShotShowing("Match not found!"), nullptr);
    EXPECT_EQ(TopLine(), 1);
}

TEST_F(SearchTest, ContinuedSearchGivesUpWhenTheFileLostItsMatch) {
    dir.Write("SHRINK.TXT", LinesWith(30, {{5, "needle"}}));
    Search("needle");
    Open("SHRINK.TXT");
    ASSERT_EQ(PaintedRuns(), Highlight(5, 1, 6));
    std::filesystem::resize_file(dir.Path("SHRINK.TXT"), 8);  // "Line 1\r\n"
    SearchAgain();
    Press(LetterA);
    Resume();
    EXPECT_NE(ShotShowing("Match not found!"), nullptr);
}

// ---- A new file ----

TEST_F(SearchTest, NewFileNeverContinuesTheOldSearch) {
    const std::string text = LinesWith(40, {{5, "needle"}, {10, "needle"}});
    dir.Write("FIRST.TXT", text);
    dir.Write("SECOND.TXT", text);
    Search("needle");
    Open("FIRST.TXT");
    ASSERT_EQ(PaintedRuns(), Highlight(5, 1, 6));
    pc.host.shots.clear();
    // Same text, same window position, but another file: from the top again.
    SearchAgain();
    Open("SECOND.TXT");
    EXPECT_EQ(PaintedRuns(), Highlight(5, 1, 6));
    EXPECT_EQ(S().SearchText, "NEEDLE");
}

// ---- Reading the file on the way ----

TEST_F(SearchTest, SearchIndexesTheFileAsFarAsItReads) {
    dir.Write("LONG.TXT", LinesWith(80000, {{20000, "needle"}}));
    // Keys already waiting when the viewer starts, so that its idle indexer
    // has done little more than one step when the search begins.
    SearchTypedAhead("needle", {Enter, Escape});
    Start("LONG.TXT");
    EXPECT_EQ(TopLine(), 19999);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 1, 6));
    EXPECT_EQ(Row(1), "Line 19999");
    EXPECT_EQ(Row(18), "Line 20016");
    // Indexed up to the match and the window below it (give or take the
    // indexer's units, and one more idle unit before the Escape), not to the
    // end.
    EXPECT_GE(V().Index.IndexedCount(), 20017);
    EXPECT_LT(V().Index.IndexedCount(), 40000);
    EXPECT_EQ(V().Index.IndexComplete(), 0);
}

// The block the indexer reads is the block the search looks at: a search
// through a file not yet indexed reads each byte once, whether it finds its
// text near the end or goes round the whole file for nothing.
TEST_F(SearchTest, SearchThroughAFileNotYetIndexedReadsItOnce) {
    for (const bool found : {true, false}) {
        SCOPED_TRACE(found ? "found near the end" : "not found");
        std::string text;
        for (int k = 1; k <= 60000; ++k) {
            std::string line = "Line " + std::to_string(k) + (k % 7 == 0 ? "\twith a tab" : "");
            if (k == 59900 && found) line += " needle";
            line.resize(static_cast<size_t>(20 + k % 50), '.');
            text += line + (k % 3 == 0 ? "\n" : "\r\n");
        }
        const std::string file = found ? "FOUND.TXT" : "NOTFOUND.TXT";
        dir.Write(file, text);
        if (found) {
            SearchTypedAhead("needle", {Enter, Escape});
        } else {
            SearchTypedAhead("needle", {Enter, Escape, Escape});  // the box takes one
        }
        const uint64_t before = BytesReadSoFar();
        Start(file);
        const uint64_t read = BytesReadSoFar() - before;
        EXPECT_EQ(TopLine(), found ? 59899 : 1);
        // The file once, and a few of its lines again: the window's, and
        // the start line a search that went round looks at again, each read
        // through the handle's buffer of 64 KiB.
        EXPECT_GE(read, text.size());
        EXPECT_LE(read, text.size() + 80 * 1024);
    }
}

TEST_F(SearchTest, KeysPressedDuringTheSearchWaitForTheViewer) {
    dir.Write("AHEAD.TXT", LinesWith(5000, {{4000, "needle"}}));
    // Down and Escape are typed ahead, before the search has begun: it reads
    // no key, so the viewer gets them afterwards.
    SearchTypedAhead("needle", {Enter, Down, Escape});
    Start("AHEAD.TXT");
    EXPECT_EQ(TopLine(), 4000);
    EXPECT_EQ(Row(1), "needle");
    EXPECT_EQ(PaintedRuns(), std::vector<Painted>{});  // Down was the next key
}

TEST_F(SearchTest, StringSpaceRunningLowDuringASearchLeavesTheViewerWithCode14) {
    dir.Write("SPACE.TXT", LinesWith(40, {{30, std::string(200, 'x')}}));
    Open("SPACE.TXT");
    ASSERT_EQ(V().Index.IndexComplete(), -1);
    // Lines read through the table take their first piece unguarded; the
    // 200 characters of line 30 need more pieces, and the guard stops there.
    SetStringPoolSize(M(), 1000);
    Search("needle");
    Resume();
    EXPECT_EQ(DosErrorCode(M()), ToolkitError::OutOfStringSpace);
    EXPECT_EQ(ShotShowing("Match not found!"), nullptr);
    EXPECT_FALSE(ShowsDialog(Cells::Of(M())));  // taken down before the search
    EXPECT_EQ(Row(1), "Line 1");                // the window as it was
}

TEST_F(SearchTest, LongSearchShowsItsProgressAndTakesTheBoxDownBeforeTheMatch) {
    // Long enough for a few dozen blocks: the search passes over the lines of
    // a block at once and looks at its progress once a block.
    dir.Write("SLOW.TXT", LinesWith(600000, {{590000, "needle"}}));
    // The clock runs while the search works, as it does for a real user.
    std::vector<std::string> seen;
    pc.host.watch = [&](Machine& m) {
        const std::string row = RowText(m, 5, 30, 20);
        if (row.find("Searching") != std::string::npos) {
            if (seen.empty() || seen.back() != row) seen.push_back(row);
            EXPECT_EQ(CharAt(m, 4, 30), 201);
            EXPECT_EQ(AttrAt(m, 5, 32), 112);
        }
    };
    Open("SLOW.TXT");
    pc.host.microsPerLook = 100000;
    Search("needle");
    Resume();
    pc.host.microsPerLook = 0;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().substr(0, 15), "\xBA Searching... ");
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1], seen[i]) << "the share only grows";
    // Gone before the match was drawn: the window's rows under it show their
    // lines, and nothing but the match is painted (no box, no shadow).
    EXPECT_EQ(TopLine(), 589999);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 1, 6));
    EXPECT_EQ(Row(1), "Line 589999");
    EXPECT_EQ(Row(3), "Line 590001");
    EXPECT_EQ(Row(4), "Line 590002");
}

TEST_F(SearchTest, QuickSearchNeverShowsTheProgressBox) {
    dir.Write("QUICK.TXT", LinesWith(200, {{150, "needle"}}));
    bool shown = false;
    pc.host.watch = [&](Machine& m) {
        shown = shown || RowText(m, 5, 30, 20).find("Searching") != std::string::npos;
    };
    pc.host.microsPerLook = 1000;
    Search("needle");
    Open("QUICK.TXT");
    EXPECT_FALSE(shown);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 1, 6));
}

}  // namespace
}  // namespace orvante::testing

namespace orvante::testing {
namespace {

// A search through a file not yet indexed looks at the bytes the indexer has
// just read; the first lines of each unit lie in the bytes of the unit
// before too, which the next unit has overwritten by then. Lines of 64 bytes
// put a unit at 1,024 lines (the search reads the first 4,096 itself).
// Around the first lines of a few units further on, a line with the text's longest word but not the
// text comes first, so that the search must look at the bytes after it again: the match five lines
// on is found.
TEST_F(SearchTest, MatchesAroundTheIndexersUnitsAreFound) {
    for (const int unitStart : {5120, 6144, 7168}) {
        for (int needle = unitStart; needle <= unitStart + 150; needle += 25) {
            std::string text;
            for (int k = 1; k <= 12000; ++k) {
                std::string line = "Line " + std::to_string(k);
                if (k == needle - 5) line = "needle y " + line;
                if (k == needle) line = "needle x " + line;
                line.resize(62, '.');
                text += line + "\r\n";
            }
            const std::string file = "N" + std::to_string(needle) + ".TXT";
            dir.Write(file, text);
            // Keys already waiting, so that mostly the search indexes.
            SearchTypedAhead("needle x", {Enter, Escape});
            Start(file);
            EXPECT_EQ(TopLine(), needle - 1) << file;
            EXPECT_EQ(Row(2).substr(0, 14), "needle x Line ") << file;
            EXPECT_EQ(V().Index.IndexComplete(), 0) << file;
        }
    }
}

}  // namespace
}  // namespace orvante::testing
