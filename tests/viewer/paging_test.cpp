#include <gtest/gtest.h>

#include "viewer_fixture.h"

namespace orvante::testing {
namespace {

using namespace keys;

TEST_F(ViewerTest, EmptyFileShowsABlankWindowWhateverTheKeys) {
    dir.Write("EMPTY.TXT", "");
    View("EMPTY.TXT", {});
    EXPECT_EQ(AllRows(), WithBlankRows({}, 18));
    // The read that meets the end of the file counts as one empty line.
    EXPECT_EQ(V().NextLine, 2);
    EXPECT_EQ(V().Index.IndexedCount(), 2);
    EXPECT_EQ(V().Index.IndexComplete(), -1);

    pc.host.Key(Down), pc.host.Key(Up), pc.host.Key(PgDn), pc.host.Key(PgUp);
    pc.host.Key(Home), pc.host.Key(End), pc.host.Key(Escape);
    Run("EMPTY.TXT", 3);
    EXPECT_EQ(AllRows(), WithBlankRows({}, 18));
}

TEST_F(ViewerTest, FileShorterThanTheWindowStaysPut) {
    dir.Write("SHORT.TXT", NumberedLines(5));
    const auto expected = WithBlankRows(LinesFromTo(1, 5), 18);
    View("SHORT.TXT", {});
    EXPECT_EQ(AllRows(), expected);
    for (const Keystroke key : {Down, PgDn, Up, PgUp, Home, End}) {
        pc.host.Key(key), pc.host.Key(Escape);
        Run("SHORT.TXT", 3);
        EXPECT_EQ(AllRows(), expected) << "after scan code " << int{key.scan};
    }
}

TEST_F(ViewerTest, FileOfExactlyTheWindowsHeightDoesNotMoveDown) {
    dir.Write("EXACT.TXT", NumberedLines(18));
    View("EXACT.TXT", {Down, PgDn, Down});
    EXPECT_EQ(AllRows(), LinesFromTo(1, 18));
}

TEST_F(ViewerTest, OneLineMoreThanTheWindowScrollsOnceThenStops) {
    dir.Write("ONEMORE.TXT", NumberedLines(19));
    View("ONEMORE.TXT", {Down});
    EXPECT_EQ(AllRows(), LinesFromTo(2, 19));
    pc.host.Key(Down), pc.host.Key(Escape);
    Run("ONEMORE.TXT", 3);
    EXPECT_EQ(AllRows(), LinesFromTo(2, 19));
    pc.host.Key(Up), pc.host.Key(Escape);
    Run("ONEMORE.TXT", 3);
    EXPECT_EQ(AllRows(), LinesFromTo(1, 18));
    pc.host.Key(Up), pc.host.Key(Escape);  // at the top already
    Run("ONEMORE.TXT", 3);
    EXPECT_EQ(AllRows(), LinesFromTo(1, 18));
}

TEST_F(ViewerTest, PageDownTwiceInTwoAndAHalfWindowsOverlapsTheLastPage) {
    dir.Write("HALF.TXT", NumberedLines(45));
    View("HALF.TXT", {PgDn});
    EXPECT_EQ(AllRows(), LinesFromTo(19, 36));
    struct Step {
        Keystroke key;
        int first, last;
    };
    const Step steps[] = {
        {PgDn, 28, 45},  // the last 18 lines, overlapping the page before
        {PgDn, 28, 45},  // nothing further
        {PgUp, 10, 27},
        {PgUp, 1, 18},
        {PgUp, 1, 18},
        {Down, 2, 19},
        {Down, 3, 20},
        {PgUp, 1, 18},  // from a top line between 2 and the height: line 1 to the
                        // top
        {End, 28, 45},
        {Up, 27, 44},
        {Home, 1, 18},
    };
    for (const Step& s : steps) {
        pc.host.Key(s.key), pc.host.Key(Escape);
        Run("HALF.TXT", 3);
        EXPECT_EQ(AllRows(), LinesFromTo(s.first, s.last)) << "scan code " << int{s.key.scan};
        EXPECT_EQ(V().NextLine, s.last + 1);
    }
}

TEST_F(ViewerTest, EndReachesTheLastOfTwentyThousandLines) {
    dir.Write("BIG.TXT", NumberedLines(20000));
    View("BIG.TXT", {End});
    EXPECT_EQ(AllRows(), LinesFromTo(19983, 20000));
    EXPECT_EQ(V().Index.IndexedCount(), 20001);
    pc.host.Key(Down), pc.host.Key(PgDn), pc.host.Key(Escape);
    Run("BIG.TXT", 3);
    EXPECT_EQ(AllRows(), LinesFromTo(19983, 20000));
    pc.host.Key(Up), pc.host.Key(Escape);
    Run("BIG.TXT", 3);
    EXPECT_EQ(AllRows(), LinesFromTo(19982, 19999));
}

TEST_F(ViewerTest, NoLineLimitBeyondTheOldSixteenThousand) {
    dir.Write("LONGER.TXT", NumberedLines(16400));
    View("LONGER.TXT", {End, Up});
    EXPECT_EQ(AllRows(), LinesFromTo(16382, 16399));
    pc.host.Key(Down), pc.host.Key(Escape);
    Run("LONGER.TXT", 3);
    EXPECT_EQ(Rows(18).back(), "Line 16400");
}

struct LineEndCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> shown;
};

TEST_F(ViewerTest, LineEndsUnixDosAndMixedAllGiveTheSameLines) {
    const std::vector<LineEndCase> cases = {
        {"dos", "one\r\ntwo\r\n\r\nfour\r\n", {"one", "two", "", "four"}},
        {"unix", "one\ntwo\n\nfour\n", {"one", "two", "", "four"}},
        {"mixed", "one\ntwo\r\n\nfour\r\n", {"one", "two", "", "four"}},
        {"no final line end", "one\r\ntwo", {"one", "two"}},
        // A Ctrl-Z that ends a piece is dropped; the next line starts right
        // after the line end, not one byte early.
        {"ctrl-z before the line end", "one\x1A\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
    };
    for (const auto& c : cases) {
        HeadlessPc fresh;
        ASSERT_TRUE(fresh.machine.Files().SetCurrentHostDirectory(dir.Path()));
        dir.Write("ENDS.TXT", c.bytes);
        // Down then Up reads every line again through the recorded starts.
        for (int i = 0; i < 30; ++i)
            fresh.host.Key(Down);
        fresh.host.Key(End), fresh.host.Key(Home), fresh.host.Key(Escape);
        std::string file = "ENDS.TXT";
        int16_t a = 0x1E, m = 1;
        Locate(fresh.machine, 3, 2);
        ViewFile(fresh.machine, file, 76, 18, a, 1, m);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            std::string row = RowText(fresh.machine, 4 + static_cast<int>(i), 3, 76);
            row.erase(row.find_last_not_of(' ') + 1);
            EXPECT_EQ(row, c.shown[i]) << c.what << ", row " << i + 1;
        }
    }
}

TEST_F(ViewerTest, LinesReadThroughTheIndexMatchTheFirstReading) {
    // A Ctrl-Z before a line end, then many lines: the starts recorded for
    // lines far below must be exact for End and Up to show them right.
    std::string bytes = "z\x1A\r\n";
    bytes += NumberedLines(60, "\n");
    dir.Write("CTRLZ.TXT", bytes);
    View("CTRLZ.TXT", {End, Up, Up});
    EXPECT_EQ(AllRows(), LinesFromTo(41, 58));
}

TEST_F(ViewerTest, DownRightAfterTheIndexerReadTheLastLineIsNotLost) {
    // Keys waiting in the BIOS buffer before the viewer starts are read
    // between two units of indexing, whatever position the indexer left.
    dir.Write("TWENTY.TXT", NumberedLines(20));
    M().Keyboard().Store(Down);
    M().Keyboard().Store(Down);
    M().Keyboard().Store(Escape);
    Run("TWENTY.TXT", 1);
    EXPECT_EQ(AllRows(), LinesFromTo(3, 20));
}

TEST_F(ViewerTest, PagingBeforeTheIndexIsCompleteLeavesTheVerticalThumbOnItsFirstCell) {
    // Lines of 1,000 bytes: each unit of idle indexing reads some 64 lines,
    // so thirteen pages down are well ahead of a complete index.
    std::string bytes;
    for (int k = 1; k <= 1000; ++k)
        bytes += Padded("Line " + std::to_string(k), 1000) + "\r\n";
    dir.Write("WIDE.TXT", bytes);
    for (int i = 0; i < 13; ++i)
        M().Keyboard().Store(PgDn);
    M().Keyboard().Store(Escape);
    Run("WIDE.TXT", 1);
    EXPECT_EQ(AllRows(), LinesFromTo(235, 252));
    EXPECT_EQ(V().Index.IndexComplete(), 0);
    EXPECT_EQ(VerticalThumb(), 0);
    // Once the index is complete, the next key moves the thumb.
    pc.host.Key(Down), pc.host.Key(Escape);
    Run("WIDE.TXT", 3);
    EXPECT_EQ(V().Index.IndexComplete(), -1);
    EXPECT_EQ(V().Index.IndexedCount(), 1001);
    EXPECT_EQ(VerticalThumb(), (236 * 16) / 1001);
}

TEST_F(ViewerTest, OrdinaryKeysAreIgnored) {
    dir.Write("KEYS.TXT", NumberedLines(40));
    View("KEYS.TXT", {LetterA, Enter, F1, Down});
    EXPECT_EQ(AllRows(), LinesFromTo(2, 19));
}

}  // namespace
}  // namespace orvante::testing
