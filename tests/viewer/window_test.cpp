#include <gtest/gtest.h>

#include "dosfile/toolkit_error.h"
#include "screen/console.h"
#include "viewer/window_frame.h"
#include "viewer_fixture.h"

namespace orvante::testing {
namespace {

using namespace keys;

std::string DoubleLine(int n) {
    return std::string(static_cast<size_t>(n), '\xCD');
}

TEST(TopBorder, TitleCentredAndLabelFromTheThirdCharacter) {
    struct Case {
        std::string name;
        int16_t width;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // 78 characters: the title from position (78 - 9 - 4) \ 2 = 32.
        {"ORVA4.DOC", 76,
         "\xC9\xCD[F3-Search]" + DoubleLine(18) + "[ ORVA4.DOC ]" + DoubleLine(33) + "\xBB"},
        // The title, but no room for the label (length not above name + 17).
        {"ORVA4.DOC", 20, "\xC9\xCD\xCD[ ORVA4.DOC ]" + DoubleLine(5) + "\xBB"},
        // Neither (name + 6 not below the length).
        {"ABCDEFGHIJKL", 8, "\xC9" + DoubleLine(8) + "\xBB"},
        // Both, overlapping: the label covers the title's start.
        {"ABCDEFGHIJ", 28, "\xC9\xCD[F3-Search]EFGHIJ ]" + DoubleLine(8) + "\xBB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComposeTopBorder(c.name, c.width), c.expected) << c.name << " " << c.width;
    }
}

TEST_F(ViewerTest, WholeWindowAsDrawnOverWhatWasThere) {
    dir.Write("shown.txt", "first line\r\n\tsecond\r\n");
    name = "  shown.txt ";
    pc.host.Key(Escape);
    mode = 1;
    Locate(M(), 3, 2);
    ViewFile(M(), name, width, height, attr, filter, mode);
    EXPECT_EQ(name, "SHOWN.TXT");  // trimmed and upper-cased in the caller's string
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(attr, 0x1E);

    Cells want;
    WindowPicture window;
    window.topBorder =
        "\xC9\xCD[F3-Search]" + DoubleLine(18) + "[ SHOWN.TXT ]" + DoubleLine(33) + "\xBB";
    window.lines = {"first line", "        second"};
    // The longest line is 14: (74 x 1) \ 14 = 5 after the first key.
    window.hThumb = 5;
    window.DrawOn(want);
    const Cells got = Cells::Of(M());
    EXPECT_EQ(FirstDifference(got, want), "");
    // Bars in blue on brown, the window's colours exchanged; corners in the window's.
    EXPECT_EQ(AttrAt(M(), 4, 79), 0x61);
    EXPECT_EQ(AttrAt(M(), 22, 2), 0x1E);
    EXPECT_EQ(AttrAt(M(), 22, 79), 0x1E);
}

TEST_F(ViewerTest, EscapeInModeZeroPutsBackEveryCellUnderTheFrame) {
    // A screen of varied cells first.
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            PokeCell(M(), r, c, static_cast<uint16_t>((r * 7 + c) << 8 | ('A' + (r + c) % 26)));
        }
    }
    const Cells before = Cells::Of(M());
    dir.Write("RESTORE.TXT", NumberedLines(50));
    View("RESTORE.TXT", {PgDn, Right, End}, 0);
    EXPECT_EQ(FirstDifference(Cells::Of(M()), before), "");
    EXPECT_EQ(V().Handle, -1);
    EXPECT_TRUE(V().WindowLines.empty());
    EXPECT_EQ(V().Index.KnownLines(), 0);
}

TEST_F(ViewerTest, ModeOneThenThreeResumesTheSameLinesAndColumn) {
    dir.Write("RESUME.TXT", NumberedLines(60));
    View("RESUME.TXT", {PgDn, Right, Right});
    const auto rows = AllRows();
    EXPECT_EQ(rows.front(), "ne 19");
    // Something else draws over the window meanwhile.
    Locate(M(), 5, 5);
    PrintText(M(), "XXXXXXXXXXXXXXXX", LineEnd::No);
    pc.host.Key(Escape);
    Run("RESUME.TXT", 3);
    EXPECT_EQ(AllRows(), rows);
    EXPECT_EQ(mode, 3);
    // Any mode above 5 acts as 3.
    pc.host.Key(Down), pc.host.Key(Escape);
    Run("RESUME.TXT", 9);
    EXPECT_EQ(Rows(1).front(), "ne 20");
    EXPECT_EQ(mode, 3);
}

TEST_F(ViewerTest, ModeFiveClosesWithoutShowingAnything) {
    const Cells before = Cells::Of(M());
    dir.Write("CLOSE.TXT", NumberedLines(30));
    View("CLOSE.TXT", {Down});
    ASSERT_NE(V().Handle, -1);
    Run("CLOSE.TXT", 5);  // no key is read
    EXPECT_EQ(FirstDifference(Cells::Of(M()), before), "");
    EXPECT_EQ(V().Handle, -1);
    EXPECT_TRUE(V().TopBorder.empty());
    // Closing again, with nothing open, is harmless.
    Run("CLOSE.TXT", 5);
    EXPECT_EQ(FirstDifference(Cells::Of(M()), before), "");
}

TEST_F(ViewerTest, ModeTwoDrawsTheFrameAgainAtTheCursor) {
    dir.Write("FRAME.TXT", NumberedLines(30));
    View("FRAME.TXT", {Down});
    ClearScreen(M());
    pc.host.Key(Escape);
    Run("FRAME.TXT", 2);  // Run puts the cursor back on the corner
    EXPECT_EQ(CharAt(M(), 3, 2), 0xC9);
    EXPECT_EQ(CharAt(M(), 22, 79), 0xBC);
    EXPECT_EQ(Rows(1).front(), "Line 2");
}

TEST_F(ViewerTest, FileThatCannotBeOpenedLeavesTheFrameAndTheCode) {
    View("MISSING.TXT", {});
    EXPECT_EQ(DosErrorCode(M()), ToolkitError::FileNotFound);
    EXPECT_EQ(name, "MISSING.TXT");
    EXPECT_EQ(V().Handle, -1);
    EXPECT_EQ(CharAt(M(), 3, 2), 0xC9);
    EXPECT_FALSE(pc.host.ScriptDone());  // the key loop never ran
}

TEST_F(ViewerTest, LowStringSpaceStopsWithCodeFourteenAndModeFiveStillCloses) {
    const Cells before = Cells::Of(M());
    dir.Write("GUARD.TXT", NumberedLines(30));
    SetStringPoolSize(M(), 2047);
    View("GUARD.TXT", {});
    EXPECT_EQ(DosErrorCode(M()), ToolkitError{14});
    EXPECT_NE(V().Handle, -1);           // the file stays open
    EXPECT_EQ(CharAt(M(), 3, 2), 0xC9);  // and the window on the screen
    EXPECT_FALSE(pc.host.ScriptDone());  // no key was read
    Run("GUARD.TXT", 5);
    EXPECT_EQ(V().Handle, -1);
    EXPECT_EQ(FirstDifference(Cells::Of(M()), before), "");
}

TEST_F(ViewerTest, TheGuardStopsAPagingKeyToo) {
    dir.Write("GUARD2.TXT", NumberedLines(60));
    View("GUARD2.TXT", {PgDn});
    EXPECT_EQ(Rows(1).front(), "Line 19");
    // Space runs low while the window is open: the next read stops the viewer.
    SetStringPoolSize(M(), 100);
    pc.host.Key(PgDn), pc.host.Key(Escape);
    Run("GUARD2.TXT", 3);
    EXPECT_EQ(DosErrorCode(M()), ToolkitError::OutOfStringSpace);
    // Left in the middle of the page: nothing moved, the Escape is not taken.
    EXPECT_EQ(V().NextLine, 37);
    EXPECT_EQ(Rows(1).front(), "Line 19");
    EXPECT_NE(V().Handle, -1);
}

struct FilterCase {
    const char* what;
    std::string raw;
    int16_t filter;
    std::string shown;
};

TEST_F(ViewerTest, TabsAndTheFilterAsTheWindowShowsThem) {
    const std::vector<FilterCase> cases = {
        {"tab stops", "abc\td\t\te", 1, "abc     d               e"},
        {"high bits cleared", "\xE4\xE1\xF4\xE1", 1, "data"},
        {"controls as blanks",
         "a\x01\x1B"
         "b\x7F",
         1, "a  b\x7F"},
        {"filter off", "a\x01\xE4", 0, "a\x01\xE4"},
        {"tab with bit 7",
         "a\x89"
         "b",
         1, "a b"},
    };
    for (const auto& c : cases) {
        HeadlessPc fresh;
        ASSERT_TRUE(fresh.machine.Files().SetCurrentHostDirectory(dir.Path()));
        dir.Write("FILTER.TXT", c.raw + "\r\n");
        fresh.host.Key(Escape);
        std::string file = "FILTER.TXT";
        int16_t a = 0x1E, m = 1;
        Locate(fresh.machine, 3, 2);
        ViewFile(fresh.machine, file, 76, 18, a, c.filter, m);
        EXPECT_EQ(RowText(fresh.machine, 4, 3, static_cast<int>(c.shown.size())), c.shown)
            << c.what;
    }
}

TEST_F(ViewerTest, ATruncatedFileEndsWhereItNowEnds) {
    dir.Write("SHRINK.TXT", NumberedLines(100));
    View("SHRINK.TXT", {});
    dir.Write("SHRINK.TXT", NumberedLines(10));  // shorter now, same file
    pc.host.Key(PgDn), pc.host.Key(PgDn), pc.host.Key(End), pc.host.Key(Home), pc.host.Key(Escape);
    Run("SHRINK.TXT", 3);
    EXPECT_EQ(Rows(10), LinesFromTo(1, 10));
}

TEST_F(ViewerTest, AFileDeletedWhileViewedStaysReadableUntilEscape) {
    const Cells before = Cells::Of(M());
    dir.Write("GONE.TXT", NumberedLines(100));
    View("GONE.TXT", {});
    std::filesystem::remove(dir.Path("GONE.TXT"));
    pc.host.Key(PgDn), pc.host.Key(End), pc.host.Key(Escape);
    Run("GONE.TXT", 3);
    EXPECT_EQ(AllRows(), LinesFromTo(83, 100));
    Run("GONE.TXT", 5);
    EXPECT_EQ(FirstDifference(Cells::Of(M()), before), "");
}

TEST_F(ViewerTest, ASmallWindowElsewhereOnTheScreen) {
    frameRow = 10, frameColumn = 30, width = 20, height = 5;
    dir.Write("SMALL.TXT", NumberedLines(12));
    View("SMALL.TXT", {PgDn, Down});
    EXPECT_EQ(Rows(5), LinesFromTo(7, 11));
    EXPECT_EQ(CharAt(M(), 10, 30), 0xC9);
    EXPECT_EQ(CharAt(M(), 16, 51), 0xBC);
    EXPECT_EQ(CharAt(M(), 11, 51), 24);
    EXPECT_EQ(CharAt(M(), 15, 51), 25);
}

}  // namespace
}  // namespace orvante::testing
