// The pattern search as the user sees it: the window's cells after / and ?,
// n and N, the dialog, the boxes for a bad pattern and for no match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/side_processors.h"
#include "search_test_support.h"
#include "viewer/pager_keys.h"
#include "viewer/paging.h"
#include "viewer/pattern_search.h"
#include "viewer/segment_indexer.h"
#include "viewer/tail_paging.h"
#include "viewer/window_frame.h"

namespace orvante::testing {
namespace {

using namespace keys;

// The program's window on a file, searched by calling the searches as the
// viewer's keys do, with the redraw the key loop makes before each key.
class PatternSearchTest : public SearchTest {
protected:
    void TearDown() override { CloseWindow(M(), V()); }

    void Show(const std::string& file) {
        name = file;
        attr = windowAttr;
        Locate(M(), frameRow, frameColumn);
        SetUpWindow(M(), V(), name, width, height, attr, filter);
        DrawFrame(M(), V(), attr);
        ASSERT_TRUE(OpenAndReadFirstPage(M(), V(), name));
        RedrawText(M(), V(), attr);
    }
    PatternOutcome Find(const std::string& pattern,
                        SearchDirection direction = SearchDirection::Forward) {
        RedrawText(M(), V(), attr);
        return SearchPattern(M(), V(), attr, pattern, direction);
    }
    PatternOutcome Again(bool reverse = false) {
        RedrawText(M(), V(), attr);
        return RepeatPatternSearch(M(), V(), attr, reverse);
    }
    void Dialog(SearchDirection direction) {
        RedrawText(M(), V(), attr);
        SearchPatternFromDialog(M(), V(), attr, direction);
    }
    // Text from a row of a screen the host kept.
    static std::string TextOf(const Cells& shot, int row, int from, int to) {
        std::string text;
        for (int c = from; c <= to; ++c)
            text += static_cast<char>(shot.At(row, c) & 0xFF);
        return text;
    }
};

// ---- What matches ----

struct MatchCase {
    const char* what;
    std::string line;  // line 3 of a 10-line file
    const char* pattern;
    LetterCase rule;
    int column;  // of the highlight in the window; 0: not found
    int length;
};

TEST_F(PatternSearchTest, MatchesTheLineAsTheWindowShowsItWithCaseAsThePatternSays) {
    const std::vector<MatchCase> cases = {
        {"small letters match any case", "xx NEEDLE yy", "needle", LetterCase::Smart, 4, 6},
        {"a capital makes case count", "xx needle yy", "Needle", LetterCase::Smart, 0, 0},
        {"a capital finds itself", "needle Needle", "Needle", LetterCase::Smart, 8, 6},
        {"an escape's letter is no capital", "XX NEEDLE", "\\W+NEE", LetterCase::Smart, 3, 4},
        {"-I ignores case whatever the pattern", "xx needle", "NeEdLe", LetterCase::Ignore, 4, 6},
        {"a match as long as it runs", "a neeeedle b", "ne+dle", LetterCase::Smart, 3, 8},
        {"alternatives", "one two three", "thr|tw", LetterCase::Smart, 5, 2},
        {"the whole line", "whole line here", "^w.*$", LetterCase::Smart, 1, 15},
        {"a tab's blanks", "ab\tcd", "b {6}c", LetterCase::Smart, 2, 8},
        {"no tab is left to match", "ab\tcd", "\\t", LetterCase::Smart, 0, 0},
        {"a control character is a blank", "one\x01two", "one two", LetterCase::Smart, 1, 7},
        {"bit 7 cleared by the filter", "d\xE1t\xE1 end", "^data", LetterCase::Smart, 1, 4},
        {"a bracket class", "id 4711 ok", "[0-9]{3,}", LetterCase::Smart, 4, 4},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        pc.host.shots.clear();
        dir.Write("CASE.TXT", LinesWith(10, {{3, c.line}}));
        SetLetterCase(M(), c.rule);
        Show("CASE.TXT");
        if (c.column == 0) Press(LetterA);  // the key that takes the not-found box down
        const PatternOutcome outcome = Find(c.pattern);
        if (c.column == 0) {
            EXPECT_EQ(outcome, PatternOutcome::NotFound);
            EXPECT_NE(ShotShowing("Match not found!"), nullptr);
            EXPECT_EQ(PaintedRuns(), std::vector<Painted>{});
        } else {
            EXPECT_EQ(outcome, PatternOutcome::Found);
            EXPECT_EQ(PaintedRuns(), Highlight(3, c.column, c.length));
        }
        EXPECT_EQ(TopLine(), 1);
        CloseWindow(M(), V());
    }
}

TEST_F(PatternSearchTest, ACtrlZTheReaderDropsBringsItsNeighboursTogether) {
    // The reader's first piece of the line ends with the Ctrl-Z, which it
    // drops: the window shows the x right before "needle".
    dir.Write("CTRLZ.TXT", LinesWith(60, {{20, std::string(81, 'x') + "\x1A" + "needle"}}));
    Show("CTRLZ.TXT");
    ASSERT_EQ(Find("xneedle"), PatternOutcome::Found);
    EXPECT_EQ(TopLine(), 19);
    EXPECT_EQ(V().LeftColumn, 81 - 38);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 39, 7));
}

TEST_F(PatternSearchTest, UTF8LinesMatchByTheCharactersTheyShow) {
    // Columns count characters: 日本 are two, é one.
    dir.Write("UTF8.TXT", LinesWith(10, {{2, "\xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9 CAF\xC3\x89"}}));
    struct Case {
        const char* pattern;  // in the code page, as the dialog hands it over
        int column, length;
    };
    const std::vector<Case> cases = {
        {"caf.", 4, 4},
        {"caf\x82", 4, 4},       // é without regard to case
        {"\x90", 12, 1},         // É is a capital: only itself
        {"\xFE\xFE caf", 1, 6},  // what the code page lacks shows as its placeholder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        Show("UTF8.TXT");
        ASSERT_EQ(Find(c.pattern), PatternOutcome::Found);
        EXPECT_EQ(PaintedRuns(), Highlight(2, c.column, c.length));
        CloseWindow(M(), V());
    }
}

// ---- Where a match is shown ----

TEST_F(PatternSearchTest, AMatchPastTheWindowsRightEdgeScrollsTheWindowSideways) {
    dir.Write("WIDE.TXT", LinesWith(60, {{3, std::string(99, '.') + "needle"},
                                         {30, std::string(19, '.') + "needle"}}));
    Show("WIDE.TXT");
    ASSERT_EQ(Find("ne+dle"), PatternOutcome::Found);
    // Position 100 with the 76-column window: from column 62 on, the match
    // in the window's column 39.
    EXPECT_EQ(V().LeftColumn, 62);
    EXPECT_EQ(PaintedRuns(), Highlight(3, 39, 6));
    EXPECT_EQ(Row(3).substr(38, 6), "needle");
    // Position 20 is left of the window: back to column 1.
    ASSERT_EQ(Again(), PatternOutcome::Found);
    EXPECT_EQ(V().LeftColumn, 1);
    EXPECT_EQ(TopLine(), 29);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 20, 6));
}

TEST_F(PatternSearchTest, OnlyTheCharactersTheViewerKeepsOfALongLineAreSearched) {
    std::string line(40000, 'a');
    line.replace(32700, 6, "needle");
    line.replace(33000, 6, "pastit");
    dir.Write("LONG.TXT", LinesWith(5, {{2, line}}));
    Show("LONG.TXT");
    ASSERT_EQ(Find("n[e]edle"), PatternOutcome::Found);
    EXPECT_EQ(V().LeftColumn, 32701 - 38);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 39, 6));
    // What lies past the first 32,767 characters is not shown, nor found.
    Press(LetterA);
    EXPECT_EQ(Find("pastit"), PatternOutcome::NotFound);
    // The window's last kept character ends the line for $.
    ASSERT_EQ(Find("a$"), PatternOutcome::Found);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 32767 - V().LeftColumn + 1, 1));
}

TEST_F(PatternSearchTest, AMatchOfNothingBringsItsLineIntoViewAndPaintsNoCell) {
    dir.Write("EMPTY.TXT", LinesWith(60, {{40, ""}, {41, ""}}));
    Show("EMPTY.TXT");
    ASSERT_EQ(Find("^$"), PatternOutcome::Found);
    EXPECT_EQ(TopLine(), 39);
    EXPECT_EQ(PaintedRuns(), std::vector<Painted>{});
    ASSERT_EQ(Again(), PatternOutcome::Found);  // the next empty line, in the window
    EXPECT_EQ(TopLine(), 39);
    EXPECT_EQ(PatternSearchStateOf(M()).MatchLine, 41);
    // ^ matches at every line's start: n goes a line at a time.
    ASSERT_EQ(Find("^"), PatternOutcome::Found);
    EXPECT_EQ(PatternSearchStateOf(M()).MatchLine, 39);
    ASSERT_EQ(Again(), PatternOutcome::Found);
    EXPECT_EQ(PatternSearchStateOf(M()).MatchLine, 40);
    // x* matches nothing at each place before it matches the x.
    ASSERT_EQ(Find("x*"), PatternOutcome::Found);
    ASSERT_EQ(Again(), PatternOutcome::Found);
    const PatternSearchState& s = PatternSearchStateOf(M());
    EXPECT_EQ(s.MatchLine, 39);
    EXPECT_EQ(s.MatchStart, 1u);
    EXPECT_EQ(s.MatchLength, 0u);
}

// ---- Forward, backward, round the file ----

TEST_F(PatternSearchTest, ForwardAndBackwardGoRoundTheFileAndNAndNTurnBack) {
    dir.Write("ORDER.TXT", LinesWith(100, {{5, "needle five"},
                                           {25, "needle twenty-five"},
                                           {45, "needle forty-five"},
                                           {95, "needle ninety-five"}}));
    Show("ORDER.TXT");
    PageDown(M(), V());  // lines 19 to 36
    struct Step {
        char key;  // '/', '?', 'n', 'N'
        int64_t line;
        int64_t top;
        int row;
    };
    const std::vector<Step> steps = {
        {'/', 25, 19, 7},  // in the window: highlighted in place
        // Line 95 is on the last page, which ends with the file's last line.
        {'n', 45, 44, 2},
        {'n', 95, 83, 13},
        {'n', 5, 4, 2},     // round the end
        {'N', 95, 83, 13},  // back round the start
        {'?', 45, 44, 2},   // from the line above the top one
        {'n', 25, 24, 2},
        {'n', 5, 4, 2},
        {'n', 95, 83, 13},  // round the start
        {'N', 5, 4, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(1, step.key) + " to line " + std::to_string(step.line));
        const PatternOutcome outcome = step.key == '/' ? Find("needle [a-z]+")
                                       : step.key == '?'
                                           ? Find("needle [a-z]+", SearchDirection::Backward)
                                           : Again(step.key == 'N');
        ASSERT_EQ(outcome, PatternOutcome::Found);
        EXPECT_EQ(PatternSearchStateOf(M()).MatchLine, step.line);
        EXPECT_EQ(TopLine(), step.top);
        EXPECT_EQ(Row(step.row).substr(0, 6), "needle");
        EXPECT_EQ(PaintedRuns().size(), 1u);
    }
}

TEST_F(PatternSearchTest, NGoesOnFromTheWindowOnceTheWindowHasMoved) {
    dir.Write("MOVED.TXT", LinesWith(100, {{30, "mark"}, {31, "mark"}, {70, "mark"}}));
    Show("MOVED.TXT");
    ASSERT_EQ(Find("mark"), PatternOutcome::Found);
    EXPECT_EQ(PatternSearchStateOf(M()).MatchLine, 30);
    // Moved past line 31: n starts at the window's top line, as / does.
    for (int k = 0; k < 3; ++k)
        LineDown(M(), V());
    ASSERT_EQ(TopLine(), 32);
    ASSERT_EQ(Again(), PatternOutcome::Found);
    EXPECT_EQ(PatternSearchStateOf(M()).MatchLine, 70);
}

TEST_F(PatternSearchTest, NInAnotherFileStartsAtItsWindowNotAtTheOldMatch) {
    // The match on line 5 leaves the first page where it is, the window in
    // the next file opens on the same page: only the file tells them apart.
    const std::string text = LinesWith(40, {{5, "mark five"}, {10, "mark ten"}});
    dir.Write("A.TXT", text);
    dir.Write("B.TXT", text);
    Show("A.TXT");
    ASSERT_EQ(Find("mark"), PatternOutcome::Found);
    ASSERT_EQ(PatternSearchStateOf(M()).MatchLine, 5);
    CloseWindow(M(), V());
    Show("B.TXT");
    ASSERT_EQ(Again(), PatternOutcome::Found);
    EXPECT_EQ(PatternSearchStateOf(M()).MatchLine, 5);
    EXPECT_EQ(PaintedRuns(), Highlight(5, 1, 4));
}

TEST_F(PatternSearchTest, APatternFoundNowhereSaysSoAsF3DoesAndLeavesTheWindow) {
    dir.Write("NONE.TXT", NumberedLines(50));
    Show("NONE.TXT");
    PageDown(M(), V());
    RedrawText(M(), V(), attr);
    const Cells before = Cells::Of(M());
    for (const SearchDirection direction : {SearchDirection::Forward, SearchDirection::Backward}) {
        pc.host.shots.clear();
        Press(LetterA);
        EXPECT_EQ(Find("Line 6[0-9]", direction), PatternOutcome::NotFound);
        const Cells* shot = ShotShowing("Match not found!");
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(TextOf(*shot, 5, 32, 47), "Match not found!");
        EXPECT_EQ(shot->At(5, 32) >> 8, 112);
        EXPECT_EQ(FirstDifference(Cells::Of(M()), before), "");
        EXPECT_EQ(TopLine(), 19);
    }
}

TEST_F(PatternSearchTest, EscapeStopsASearchThatTakesLongOverEachLineOfOneBlock) {
    // Lines a backtracking pattern takes long over, all in one block: the
    // keyboard is looked at between them, not only once a block.
    std::string text;
    for (int k = 0; k < 5000; ++k)
        text += std::string(20, 'a') + "c\r\n";
    dir.Write("SLOW.TXT", text);
    Show("SLOW.TXT");
    const Cells before = Cells::Of(M());
    pc.host.microsPerLook = 100000;  // the clock runs as during real work
    pc.host.KeyAt(0, Escape);
    EXPECT_EQ(Find("(a|aa)+$"), PatternOutcome::Stopped);
    EXPECT_EQ(FirstDifference(Cells::Of(M()), before), "");
    EXPECT_EQ(TopLine(), 1);
}

// ---- The dialog and the error box ----

TEST_F(PatternSearchTest, TheDialogHasItsOwnTitleAndUpRecallsTheLastPattern) {
    dir.Write("DIALOG.TXT", LinesWith(40, {{20, "first ab12"}, {30, "second ab34"}}));
    Show("DIALOG.TXT");
    const Cells before = Cells::Of(M());
    Type("ab[0-9]+");
    Press(Enter);
    Dialog(SearchDirection::Forward);
    ASSERT_EQ(pc.host.shots.size(), 9u);  // one screen a key
    const Cells& first = pc.host.shots.front();
    EXPECT_EQ(TextOf(first, 4, 32, 47), " Search Forward ");
    EXPECT_EQ(TextOf(first, 6, 11, 30), " Regular Expression:");
    EXPECT_EQ(TextOf(first, 6, 32, 68), std::string(37, ' '));  // empty, not the last text
    EXPECT_EQ(first.At(6, 32) >> 8, 112);
    EXPECT_EQ(TextOf(pc.host.shots.back(), 6, 32, 39), "ab[0-9]+");
    EXPECT_EQ(PatternSearchStateOf(M()).MatchLine, 20);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 7, 4));

    // Backward: Up puts the last pattern into the empty field.
    pc.host.shots.clear();
    Press(Up);
    Press(Enter);
    Dialog(SearchDirection::Backward);
    ASSERT_EQ(pc.host.shots.size(), 2u);
    EXPECT_EQ(TextOf(pc.host.shots[0], 4, 32, 48), " Search Backward ");
    EXPECT_EQ(TextOf(pc.host.shots[1], 6, 32, 39), "ab[0-9]+");
    EXPECT_EQ(PatternSearchStateOf(M()).MatchLine, 30);  // round the start

    // Escape: nothing searched, the screen as it was.
    Show("DIALOG.TXT");
    Type("second");
    Press(Escape);
    Dialog(SearchDirection::Forward);
    EXPECT_EQ(FirstDifference(Cells::Of(M()), before), "");
}

TEST_F(PatternSearchTest, APatternThatDoesNotCompileIsShownInTheLibrarysWordsAndNotSearched) {
    dir.Write("BAD.TXT", LinesWith(40, {{30, "ab(c"}}));
    Show("BAD.TXT");
    const Cells before = Cells::Of(M());
    struct Case {
        const char* pattern;
        const char* words;
        const char* where;
    };
    const std::vector<Case> cases = {
        {"ab(c", "missing closing parenthesis", "at character 5 of the pattern"},
        {"*x", "quantifier does not follow a repeatable item", "at character 1 of the pattern"},
        {"[z-a]", "range out of order in character class", "at character 4 of the pattern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        pc.host.shots.clear();
        Press(LetterA);
        EXPECT_EQ(Find(c.pattern), PatternOutcome::BadPattern);
        ASSERT_EQ(pc.host.shots.size(), 1u);
        std::string screen;
        for (int r = 4; r <= 7; ++r)
            screen += TextOf(pc.host.shots[0], r, 1, 80) + "\n";
        EXPECT_NE(screen.find(c.words), std::string::npos) << screen;
        EXPECT_NE(screen.find(c.where), std::string::npos) << screen;
        // Nothing searched: the window is where it was, the box gone.
        EXPECT_EQ(FirstDifference(Cells::Of(M()), before), "");
        EXPECT_EQ(TopLine(), 1);
    }
}

}  // namespace
}  // namespace orvante::testing

namespace orvante::testing {
namespace {

// ---- The keys of a pager start ----

class PatternKeysTest : public SearchTest {
protected:
    void Typed(char c) { Press(Keystroke{static_cast<uint8_t>(c), 0}); }
};

TEST_F(PatternKeysTest, SlashAndQuestionMarkSearchAndNAndNGoOnInAPagerStart) {
    dir.Write("KEYS.TXT", LinesWith(100, {{25, "code 4711 here"}, {45, "and code 815"}}));
    SetPagerKeys(M(), true);
    Typed('/');
    Type("code [0-9]+");
    Press(Enter);
    Open("KEYS.TXT");
    EXPECT_EQ(TopLine(), 24);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 1, 9));

    struct Step {
        std::vector<Keystroke> keys;
        int64_t top;
        Painted highlight;
    };
    const Keystroke n{'n', 0}, shiftN{'N', 0}, question{'?', 0};
    const std::vector<Step> steps = {
        {{n}, 44, {2, 5, 8, 112}},
        {{shiftN}, 24, {2, 1, 9, 112}},
        // ? from the line above the top one, Up recalling the pattern:
        // round the start to the last match.
        {{question, Up, Enter}, 44, {2, 5, 8, 112}},
        {{n}, 24, {2, 1, 9, 112}},  // n goes on backward
    };
    for (const Step& step : steps) {
        for (const Keystroke k : step.keys)
            Press(k);
        Resume();
        EXPECT_EQ(TopLine(), step.top);
        EXPECT_EQ(PaintedRuns(), std::vector<Painted>{step.highlight});
    }
}

TEST_F(PatternKeysTest, QuestionMarkOnTheTailEndShowedWaitsForTheLineNumbers) {
    // End shows the last page from the file's end before the index gets
    // there; ? typed at once searches from the line above that page, once
    // its lines have their numbers.
    dir.Write("TAIL.TXT", LinesWith(200000, {{100, "mark here"}, {199995, "mark below"}}));
    M().Processors().SetWorkers(0);
    SetSegmentSizes(M(), 16 * 1024, 0);
    SetTailSizes(M(), 4096, 0);
    SetPagerKeys(M(), true);
    pc.host.KeyAt(0, End);
    for (const char c : std::string("?mark"))
        pc.host.KeyAt(0, {static_cast<uint8_t>(c), 0});
    pc.host.KeyAt(0, Enter);
    pc.host.KeyAt(0, Escape);
    Start("TAIL.TXT");
    EXPECT_FALSE(V().Tail.Shown());
    EXPECT_EQ(PatternSearchStateOf(M()).MatchLine, 100);
    EXPECT_EQ(TopLine(), 99);
    EXPECT_EQ(PaintedRuns(), Highlight(2, 1, 4));
}

TEST_F(PatternKeysTest, TheBareStartsViewerAnswersNoneOfThem) {
    dir.Write("BARE.TXT", LinesWith(100, {{25, "code 4711 here"}}));
    SetPagerKeys(M(), false);
    for (const char c : std::string("/code?n"))
        Typed(c);
    Press(Enter);
    Typed('N');
    Open("BARE.TXT");
    EXPECT_EQ(TopLine(), 1);
    EXPECT_EQ(PaintedRuns(), std::vector<Painted>{});
    EXPECT_EQ(PatternSearchStateOf(M()).LastPattern, "");
}

}  // namespace
}  // namespace orvante::testing
