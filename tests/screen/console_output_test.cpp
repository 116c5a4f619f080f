/*
 * Checks the text console by its effect on screen memory and on two cursors. Locate, SetColor and
 * the print functions share state in the machine: the current colours, the console position that
 * CursorRow and CursorColumn report, and the BIOS cursor, which Locate moves and printing leaves
 * alone. Printing scrolls a viewport of rows 1 to 24; row 25 can be printed on after Locate but
 * stays out of the scrolling. Many tests fill or mark rows first, because a change or a scroll
 * shows only against known content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_test_support.h"

namespace orvante {
namespace {

using console_test::CursorHidden;
using console_test::CursorShape;
using console_test::ExitCodeOf;
using console_test::FillScreen;
using console_test::MarkedRow;
using console_test::MarkRow;
using console_test::RowContaining;

std::string Repeat(size_t n, char c) {
    return std::string(n, c);
}

struct Cursor {
    int row, column;
};
// Gives the BIOS cursor of page 0 in the console's numbering from 1. It can differ from CursorRow
// and CursorColumn once text has been printed.
Cursor BiosCursor(Machine& pc) {
    const CursorInfo info = pc.Video().GetCursor(0);
    return {info.row + 1, info.column + 1};
}

// --- Start, clearing and colours ---------------------------------------------

TEST(ConsoleStart, TakesTheBiosCursorAndHidesItKeepingItsLines) {
    HeadlessPc pc;
    // The BIOS counts from 0 after the page number, so 4, 9 is row 5, column 10.
    pc.machine.Video().SetCursorPosition(0, 4, 9);
    PrintText(pc.machine, "A", LineEnd::No);
    EXPECT_EQ(CharAt(pc.machine, 5, 10), 'A');
    EXPECT_TRUE(CursorHidden(pc.machine));
    // 1F1Fh keeps the scan line bits of both bytes and drops the flag that hides the cursor, so
    // only the shape is compared.
    EXPECT_EQ(CursorShape(pc.machine) & 0x1F1F, 0x0607);
}

TEST(ClearScreen, BlanksAllTwentyFiveRowsInTheCurrentColoursAndHomesTheCursor) {
    HeadlessPc pc;
    FillScreen(pc.machine, 'x', 0x4E);
    Locate(pc.machine, 12, 40);
    SetColor(pc.machine, 14, 1);
    ClearScreen(pc.machine);
    // 14 on 1 is attribute 1Eh, and 20h is the blank. Row 25 is included here, unlike the clearing
    // by a form feed.
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(CellAt(pc.machine, row, column), 0x1E20) << row << "," << column;
    PrintText(pc.machine, "Q", LineEnd::No);
    EXPECT_EQ(CharAt(pc.machine, 1, 1), 'Q');
}

struct ColorCase {
    int16_t foreground, background;
    uint8_t attribute;
};

void ExpectAttributes(MachineConfig config, const std::vector<ColorCase>& cases) {
    for (const ColorCase& c : cases) {
        // A new machine for each pair, so that no colour is carried over from the case before.
        HeadlessPc pc(config);
        SetColor(pc.machine, c.foreground, c.background);
        Locate(pc.machine, 3, 3);
        PrintText(pc.machine, "#", LineEnd::No);
        EXPECT_EQ(AttrAt(pc.machine, 3, 3), c.attribute)
            << "SetColor " << c.foreground << " on " << c.background;
    }
}

TEST(SetColor, ColourNumbersBecomeAttributesWithoutBrightBackgrounds) {
    // The background keeps its low three bits and goes to bits 4 to 6, so 11 becomes 3 and gives
    // 30h. A foreground of 16 or more sets bit 7: 20 is 16 + 4, and on 1 it gives 80h + 10h + 04h
    // = 94h.
    ExpectAttributes({}, {{7, 0, 0x07},
                          {15, 1, 0x1F},
                          {0, 11, 0x30},
                          {0, 3, 0x30},
                          {0, 8, 0x00},
                          {0, 9, 0x10},
                          {11, 9, 0x1B},
                          {4, 0, 0x04},
                          {16, 0, 0x80},  // 16 to 31 blink
                          {20, 1, 0x94},
                          {31, 15, 0xFF}});
}

TEST(SetColor, OnMonochromeOnlyBlackOnWhiteKeepsItsBackground) {
    MachineConfig mono;
    mono.adapter = DisplayAdapter::Mda;
    // The background survives as 7 only if the foreground's low three bits are 0 and the
    // background's are 7: 16 on 7 gives 80h + 70h = F0h, while 1 on 7 falls back to 01h.
    ExpectAttributes(mono, {{0, 7, 0x70},
                            {0, 15, 0x70},
                            {8, 7, 0x78},
                            {16, 7, 0xF0},
                            {1, 7, 0x01},
                            {7, 1, 0x07},
                            {0, 1, 0x00},
                            {15, 0, 0x0F}});
}

TEST(SetColor, AnOmittedColourKeepsItsValue) {
    HeadlessPc pc;
    SetColor(pc.machine, 14, 1);
    // Only the background changes: 1Eh becomes 4Eh. The later call replaces only the foreground,
    // giving 42h, and the a keeps the attribute it was printed with.
    SetColor(pc.machine, std::nullopt, 4);
    PrintText(pc.machine, "a", LineEnd::No);
    SetColor(pc.machine, 2);
    PrintText(pc.machine, "b", LineEnd::No);
    EXPECT_EQ(AttrAt(pc.machine, 1, 1), 0x4E);
    EXPECT_EQ(AttrAt(pc.machine, 1, 2), 0x42);
}

TEST(SetColor, OutOfRangeColoursAreIllegalFunctionCalls) {
    // Each pair goes one step outside a range, 0 to 31 for the foreground or 0 to 15 for the
    // background.
    const std::vector<std::pair<int16_t, int16_t>> bad = {{32, 0}, {0, 16}, {-1, 0}, {7, -1}};
    for (const auto& colours : bad) {
        const int16_t foreground = colours.first, background = colours.second;
        HeadlessPc pc;
        // The answer must be queued before the call, which shows the error and then waits for a
        // key.
        console_test::AnswerClosingPrompt(pc.host);
        const auto code = ExitCodeOf([&] { SetColor(pc.machine, foreground, background); });
        EXPECT_EQ(code, 255) << foreground << " on " << background;
        EXPECT_NE(RowContaining(pc.machine, "Illegal function call in module "), 0);
    }
}

// --- Locate ------------------------------------------------------------------

TEST(Locate, MovesTheConsoleAndTheBiosCursor) {
    HeadlessPc pc;
    Locate(pc.machine, 25, 80);
    EXPECT_EQ(BiosCursor(pc.machine).row, 25);
    EXPECT_EQ(BiosCursor(pc.machine).column, 80);
    Locate(pc.machine, 7);  // the column stays
    EXPECT_EQ(BiosCursor(pc.machine).row, 7);
    EXPECT_EQ(BiosCursor(pc.machine).column, 80);
    Locate(pc.machine, std::nullopt, 3);
    PrintText(pc.machine, "Z", LineEnd::No);
    EXPECT_EQ(CharAt(pc.machine, 7, 3), 'Z');
}

TEST(Locate, CursorFlagShowsAndHidesTheStartShape) {
    HeadlessPc pc;
    Locate(pc.machine, std::nullopt, std::nullopt, 1);
    EXPECT_EQ(CursorShape(pc.machine), 0x0607);
    Locate(pc.machine, std::nullopt, std::nullopt, 0);
    EXPECT_TRUE(CursorHidden(pc.machine));
}

TEST(Locate, OutOfRangeArgumentsAreIllegalFunctionCalls) {
    struct Case {
        std::optional<int16_t> row, column, cursor;
    };
    // One argument is wrong in each case; the last leaves row and column out, so the cursor flag 2
    // alone causes the error.
    const std::vector<Case> bad = {{0, 1, {}}, {26, 1, {}}, {1, 0, {}}, {1, 81, {}}, {{}, {}, 2}};
    for (const Case& c : bad) {
        HeadlessPc pc;
        console_test::AnswerClosingPrompt(pc.host);
        const auto code = ExitCodeOf([&] { Locate(pc.machine, c.row, c.column, c.cursor); });
        EXPECT_EQ(code, 255) << c.row.value_or(-1) << "," << c.column.value_or(-1);
    }
}

TEST(PrintText, LeavesTheBiosCursorWhereLocatePutIt) {
    HeadlessPc pc;
    Locate(pc.machine, 4, 10);
    PrintText(pc.machine, "some text", LineEnd::Yes);
    PrintText(pc.machine, "more", LineEnd::No);
    // Not even the line end has moved it; only the console's own position went on.
    EXPECT_EQ(BiosCursor(pc.machine).row, 4);
    EXPECT_EQ(BiosCursor(pc.machine).column, 10);
}

// --- The printing rules -------------------------------------------------------

TEST(PrintText, TextThatDoesNotFitInTheRowStartsOnTheNextOne) {
    struct Case {
        int column;
        size_t length;
        int expectRow, expectColumn;  // where the text starts
    };
    // From column 30 there are 80 - 30 + 1 = 51 columns left, so 51 characters stay and 52 start
    // on the next row. Text longer than a row still moves when it starts past column 1, as 256
    // characters at column 2 do.
    const std::vector<Case> cases = {
        {30, 60, 11, 1},   // would not fit: a new row first
        {30, 51, 10, 30},  // exactly the 51 columns left
        {30, 52, 11, 1},  {1, 80, 10, 1},
        {1, 200, 10, 1},  // from column 1 no line end, the text runs on
        {2, 256, 11, 1},
    };
    for (const Case& c : cases) {
        HeadlessPc pc;
        Locate(pc.machine, 10, static_cast<int16_t>(c.column));
        PrintText(pc.machine, Repeat(c.length, 'w'), LineEnd::No);
        EXPECT_EQ(CharAt(pc.machine, c.expectRow, c.expectColumn), 'w')
            << c.length << " at " << c.column;
        if (c.expectColumn > 1) {
            EXPECT_EQ(CharAt(pc.machine, c.expectRow, c.expectColumn - 1), ' ');
        }
        // The row left behind must not hold the first part of the text.
        if (c.expectRow == 11) {
            EXPECT_EQ(CharAt(pc.machine, 10, c.column), ' ') << c.length << " at " << c.column;
        }
    }
}

TEST(PrintText, TheMoveToTheNextRowWaitsForTheNextCharacter) {
    HeadlessPc pc;
    Locate(pc.machine, 10, 1);
    PrintText(pc.machine, Repeat(80, 'a'), LineEnd::No);
    // The reported position already names row 11, column 1, before any character goes there.
    EXPECT_EQ(CursorRow(pc.machine), 11);
    EXPECT_EQ(CursorColumn(pc.machine), 1);
    EXPECT_EQ(RowText(pc.machine, 11), Repeat(80, ' '));
    PrintText(pc.machine, "b", LineEnd::No);
    EXPECT_EQ(CharAt(pc.machine, 11, 1), 'b');
    // 80 characters with a line end leave no empty row.
    Locate(pc.machine, 15, 1);
    PrintText(pc.machine, Repeat(80, 'c'), LineEnd::Yes);
    PrintText(pc.machine, "d", LineEnd::No);
    EXPECT_EQ(CharAt(pc.machine, 16, 1), 'd');
}

TEST(PrintText, PastTheEndOfRowsTwentyFourAndTwentyFiveTheCursorReportsRow24) {
    for (int row : {24, 25}) {
        HeadlessPc pc;
        MarkRow(pc.machine, 1, 'A');
        Locate(pc.machine, static_cast<int16_t>(row), 1);
        PrintText(pc.machine, Repeat(80, 'r'), LineEnd::No);
        // Both rows report row 24, because a move past either one scrolls the viewport instead of
        // going further down.
        EXPECT_EQ(CursorRow(pc.machine), 24) << row;
        EXPECT_EQ(CursorColumn(pc.machine), 1) << row;
        // Nothing has scrolled yet, and an empty text makes no line end.
        PrintText(pc.machine, "", LineEnd::No);
        EXPECT_EQ(RowText(pc.machine, 1), MarkedRow('A')) << row;
    }
}

TEST(PrintText, ALineEndOnRow24ScrollsRowsOneTo24) {
    HeadlessPc pc;
    MarkRow(pc.machine, 1, 'A');
    MarkRow(pc.machine, 2, 'K');
    MarkRow(pc.machine, 25, 'a');
    SetColor(pc.machine, 14, 1);
    Locate(pc.machine, 24, 1);
    // The full row leaves a move pending and the line end uses it up, so there is one scroll and
    // not two: K, marked on row 2, is now on row 1.
    PrintText(pc.machine, Repeat(80, 'x'), LineEnd::Yes);
    EXPECT_EQ(RowText(pc.machine, 1), MarkedRow('K'));
    EXPECT_EQ(RowText(pc.machine, 23), Repeat(80, 'x'));
    EXPECT_EQ(RowText(pc.machine, 24), Repeat(80, ' '));
    for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(AttrAt(pc.machine, 24, column), 0x1E);
    EXPECT_EQ(RowText(pc.machine, 25), MarkedRow('a'));  // row 25 never scrolls
    EXPECT_EQ(CursorRow(pc.machine), 24);
    EXPECT_EQ(CursorColumn(pc.machine), 1);
}

TEST(PrintText, ALineEndOnRow25ScrollsTheViewportAndGoesToRow24) {
    HeadlessPc pc;
    MarkRow(pc.machine, 1, 'A');
    MarkRow(pc.machine, 2, 'K');
    Locate(pc.machine, 25, 1);
    // Text on row 25 stays there, since the scroll covers rows 1 to 24 only, and printing then
    // goes on in row 24.
    PrintText(pc.machine, "status", LineEnd::Yes);
    EXPECT_EQ(RowText(pc.machine, 25, 1, 6), "status");
    EXPECT_EQ(RowText(pc.machine, 1), MarkedRow('K'));
    EXPECT_EQ(CursorRow(pc.machine), 24);
    EXPECT_EQ(CursorColumn(pc.machine), 1);
    PrintText(pc.machine, "next", LineEnd::No);
    EXPECT_EQ(RowText(pc.machine, 24, 1, 4), "next");
}

// Rows 1 to 23 of the fill, row 24 blank, both in 1Eh; row 25 as it was.
void ExpectBackdropPicture(Machine& pc, char fill) {
    // The caller has to mark row 25 with 'a' and set the colours 14 on 1 before printing. A failed
    // ASSERT leaves only this helper, not the calling test.
    for (int row = 1; row <= 23; ++row)
        ASSERT_EQ(RowText(pc, row), Repeat(80, fill)) << row;
    EXPECT_EQ(RowText(pc, 24), Repeat(80, ' '));
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(AttrAt(pc, row, column), 0x1E);
    EXPECT_EQ(RowText(pc, 25), MarkedRow('a'));
}

TEST(PrintText, FullScreenTextsLeaveRows1To23FilledAndRow24Blank) {
    struct Case {
        const char* name;
        int startRow;
        std::function<void(Machine&)> print;
    };
    // 24 rows of 80 are 1920 characters, so the line end scrolls once. With 2000 the 25th row
    // forces a scroll and the line end another. From row 2 the 23rd line already reaches row 24,
    // so two scrolls follow and push row 1 with its o off the top.
    const std::vector<Case> cases = {
        {"2000 characters", 1, [](Machine& pc) { PrintText(pc, Repeat(2000, '%'), LineEnd::Yes); }},
        {"1920 characters", 1, [](Machine& pc) { PrintText(pc, Repeat(1920, '%'), LineEnd::Yes); }},
        {"24 lines from row 1", 1,
         [](Machine& pc) {
             for (int i = 0; i < 24; ++i)
                 PrintText(pc, Repeat(80, '%'), LineEnd::Yes);
         }},
        {"24 lines from row 2", 2,
         [](Machine& pc) {
             for (int i = 0; i < 24; ++i)
                 PrintText(pc, Repeat(80, '%'), LineEnd::Yes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessPc pc;
        FillScreen(pc.machine, 'o', 0x07);
        MarkRow(pc.machine, 25, 'a');
        SetColor(pc.machine, 14, 1);
        Locate(pc.machine, static_cast<int16_t>(c.startRow), 1);
        c.print(pc.machine);
        ExpectBackdropPicture(pc.machine, '%');
    }
}

TEST(PrintText, ControlCodesMoveTheCursorOrAreWrittenAsGlyphs) {
    struct Case {
        const char* name;
        int row, column;
        std::string text;
        int expectRow, expectColumn;  // CursorRow and CursorColumn after
        int blanksFrom, blanksTo;     // columns of row `row` turned into blanks
    };
    // Tab stops are columns 1, 9, 17 and so on; from 73 the next would be 81, past the row, so the
    // cursor wraps to row 6. Only tabs write blanks; 0, 0 matches no column, so the other codes
    // must leave the row as it was.
    const std::vector<Case> cases = {
        {"tab from 1", 5, 1, "\t", 5, 9, 1, 8},
        {"tab from 5", 5, 5, "\t", 5, 9, 5, 8},
        {"tab from 9", 5, 9, "\t", 5, 17, 9, 16},
        {"tab from 73 to past the end", 5, 73, "\t", 6, 1, 73, 80},
        {"line feed", 5, 20, "\n", 6, 1, 0, 0},
        {"carriage return", 5, 20, "\r", 6, 1, 0, 0},
        {"home", 5, 20, "\x0B", 1, 1, 0, 0},
        {"right", 5, 20, "\x1C", 5, 21, 0, 0},
        {"right at column 80", 5, 80, "\x1C", 5, 80, 0, 0},
        {"left", 5, 20, "\x1D", 5, 19, 0, 0},
        {"left at column 1", 5, 1, "\x1D", 5, 1, 0, 0},
        {"up", 5, 20, "\x1E", 4, 20, 0, 0},
        {"up at row 1", 1, 20, "\x1E", 1, 20, 0, 0},
        {"down", 5, 20, "\x1F", 6, 20, 0, 0},
        {"down at row 24", 24, 20, "\x1F", 24, 20, 0, 0},
        {"bell", 5, 20, "\x07", 5, 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessPc pc;
        FillScreen(pc.machine, 'o', 0x07);
        SetColor(pc.machine, 14, 1);
        Locate(pc.machine, static_cast<int16_t>(c.row), static_cast<int16_t>(c.column));
        PrintText(pc.machine, c.text, LineEnd::No);
        EXPECT_EQ(CursorRow(pc.machine), c.expectRow);
        EXPECT_EQ(CursorColumn(pc.machine), c.expectColumn);
        for (int column = 1; column <= 80; ++column) {
            const bool blank = column >= c.blanksFrom && column <= c.blanksTo;
            ASSERT_EQ(CellAt(pc.machine, c.row, column), blank ? 0x1E20 : 0x076F) << column;
        }
        EXPECT_EQ(pc.host.Beeps(), c.text == "\x07" ? 1u : 0u);
    }
}

TEST(PrintText, FormFeedClearsTheViewportOnly) {
    HeadlessPc pc;
    FillScreen(pc.machine, 'o', 0x07);
    SetColor(pc.machine, 0, 3);
    Locate(pc.machine, 12, 12);
    PrintText(pc.machine, "\x0C", LineEnd::No);
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(CellAt(pc.machine, row, column), 0x3020) << row << "," << column;
    EXPECT_EQ(RowText(pc.machine, 25), Repeat(80, 'o'));
    // The h at row 1, column 1 shows that the form feed also homed the cursor.
    PrintText(pc.machine, "h", LineEnd::No);
    EXPECT_EQ(CharAt(pc.machine, 1, 1), 'h');
}

TEST(PrintText, EveryOtherCodeIsItsGlyph) {
    HeadlessPc pc;
    std::string text;
    // Appending single characters keeps the code 0, which a string literal would take as its end.
    for (int code : {0, 8, 27, 127, 176, 255})
        text += static_cast<char>(code);
    PrintText(pc.machine, text, LineEnd::No);
    EXPECT_EQ(RowText(pc.machine, 1, 1, 6), text);
    EXPECT_EQ(CursorColumn(pc.machine), 7);
}

// --- PrintBlanks ----------------------------------------------------------

TEST(PrintBlanks, WritesUpToTheTargetColumnTakenModulo80) {
    struct Case {
        int column, n;
        int expectRow, expectColumn;
        int blanksFrom, blanksTo;  // on the row the blanks went to
    };
    // The target is column + n, reduced modulo 80 when it exceeds 80; 1 + 79 = 80 stays column 80.
    // For 75 + 10 = 85 the target is 5, left of 75, so blanks fill columns 1 to 4 of row 6. An n
    // of 0 or less does nothing.
    const std::vector<Case> cases = {
        {10, 5, 5, 15, 10, 14}, {10, 0, 5, 10, 0, 0}, {10, -3, 5, 10, 0, 0},
        {1, 79, 5, 80, 1, 79},  {1, 80, 5, 1, 0, 0},  // 81 modulo 80 is column 1 again: nothing
        {75, 10, 6, 5, 1, 4},                         // 85 modulo 80 lies left: a new row first
        {41, 119, 6, 1, 0, 0},                        // 160 modulo 80 is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << ", n " << c.n);
        HeadlessPc pc;
        FillScreen(pc.machine, 'o', 0x07);
        SetColor(pc.machine, 0, 2);
        Locate(pc.machine, 5, static_cast<int16_t>(c.column));
        PrintBlanks(pc.machine, static_cast<int16_t>(c.n));
        EXPECT_EQ(CursorRow(pc.machine), c.expectRow);
        EXPECT_EQ(CursorColumn(pc.machine), c.expectColumn);
        for (int row : {5, 6})
            for (int column = 1; column <= 80; ++column) {
                const bool blank =
                    row == c.expectRow && column >= c.blanksFrom && column <= c.blanksTo;
                ASSERT_EQ(CellAt(pc.machine, row, column), blank ? 0x2020 : 0x076F)
                    << row << "," << column;
            }
    }
}

}  // namespace
}  // namespace orvante
