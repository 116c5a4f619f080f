/*
 * Checks the routines that put text, line lists, blanks, colours and boxes on the screen, and the
 * arithmetic for attributes and cell counts. Drawing tests usually fill page 0 with a known cell,
 * call a routine, then compare the cells inside its area and, often through
 * ExpectOutsideUntouched, those around it. Page0Cell reads page 0 whatever is shown, while
 * RowText, AttrAt and CellAt read the active page; the page tests depend on that difference. The
 * retrace test repeats the drawing calls on two adapters and counts their video accesses.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "input/keyboard_mouse.h"
#include "screen/direct_video.h"
#include "screen/output_primitives.h"

namespace orvante {
namespace {

// A cell of a page of the colour segment, by plain arithmetic.
FarPointer PageCell(Machine& pc, uint8_t page, int row, int column) {
    // Pages are reached through the offset while the segment stays at 0xB800. With pages of 4096
    // bytes, page 1, row 10, column 20 is 4096 + (9 * 80 + 19) * 2 = 5574.
    const uint16_t pageSize = pc.Bda().Read16(BiosDataArea::kPageSize);
    return {0xB800, static_cast<uint16_t>(page * pageSize + ((row - 1) * 80 + (column - 1)) * 2)};
}

// Gives the whole cell, attribute in the high byte and character in the low one: a blank in 0x07
// reads 0x0720.
uint16_t Page0Cell(Machine& pc, int row, int column) {
    return pc.Memory().ReadCell(PageCell(pc, 0, row, column));
}

// Fills the whole of page 0 with one cell, so that untouched cells show.
void FillScreen(Machine& pc, uint16_t cell) {
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            pc.Memory().WriteCell(PageCell(pc, 0, row, column), cell);
}

// Every cell of page 0 outside the rectangle still holds the fill.
void ExpectOutsideUntouched(Machine& pc, int top, int left, int bottom, int right, uint16_t fill) {
    // Rows and columns are 1-based and the bounds inclusive. A rectangle of 0, 0, 0, 0 contains no
    // cell, so the whole page is then checked.
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            const bool inside = row >= top && row <= bottom && column >= left && column <= right;
            if (!inside) {
                // An assertion, so that one stray write does not report hundreds of cells. In a
                // helper it ends just the helper; the calling test goes on.
                ASSERT_EQ(Page0Cell(pc, row, column), fill) << row << "," << column;
            }
        }
}

// The BIOS keeps a separate cursor for each page and counts from 0, while the tests count from 1.
// Setting a cursor does not make its page the active one.
void SetCursor(Machine& pc, uint8_t page, int row, int column) {
    pc.Video().SetCursorPosition(page, static_cast<uint8_t>(row - 1),
                                 static_cast<uint8_t>(column - 1));
}

// PrintAtCursor

TEST(PrintAtCursor, WritesAtTheCursorInTheGivenColoursAndLeavesTheCursor) {
    HeadlessPc pc;
    // 0x58 is 'X' and 0x47 an attribute the test does not print with, so a touched cell shows in
    // its character or its colour.
    FillScreen(pc.machine, 0x4758);
    SetCursor(pc.machine, 0, 5, 10);
    PrintAtCursor(pc.machine, "Hello", 0x1E);
    // Starts one column before the text and ends one after it, so the 'X' on both sides proves
    // that exactly five cells were written.
    EXPECT_EQ(RowText(pc.machine, 5, 9, 7), "XHelloX");
    for (int column = 10; column < 15; ++column)
        EXPECT_EQ(AttrAt(pc.machine, 5, column), 0x1E);
    EXPECT_EQ(AttrAt(pc.machine, 5, 15), 0x47);
    const CursorInfo cursor = pc.machine.Video().GetCursor(0);
    EXPECT_EQ(cursor.row, 4);
    EXPECT_EQ(cursor.column, 9);

    // The cursor stayed, so a second call writes over the same cells.
    PrintAtCursor(pc.machine, "ab", 0x2F);
    EXPECT_EQ(RowText(pc.machine, 5, 10, 5), "abllo");
    EXPECT_EQ(AttrAt(pc.machine, 5, 11), 0x2F);
    EXPECT_EQ(AttrAt(pc.machine, 5, 12), 0x1E);
}

TEST(PrintAtCursor, KeepAttributeChangesOnlyCharacters) {
    // Both values mean "keep the colours": the low byte of -1 is 255 as well.
    for (const int16_t keep : {int16_t{255}, int16_t{-1}}) {
        HeadlessPc pc;
        // Each column gets its own attribute, 0x11 to 0x14, so a routine that copied one cell's
        // colour to its neighbours would be caught. Column 4 lies past the text and must keep its
        // '.' too.
        for (int column = 1; column <= 4; ++column)
            pc.machine.Memory().WriteCell(PageCell(pc.machine, 0, 1, column),
                                          static_cast<uint16_t>((0x10 + column) << 8 | '.'));
        SetCursor(pc.machine, 0, 1, 1);
        PrintAtCursor(pc.machine, "abc", keep);
        EXPECT_EQ(RowText(pc.machine, 1, 1, 4), "abc.") << keep;
        for (int column = 1; column <= 4; ++column)
            EXPECT_EQ(AttrAt(pc.machine, 1, column), 0x10 + column) << keep;
    }
}

TEST(PrintAtCursor, RunsOnIntoTheNextRow) {
    HeadlessPc pc;
    // Columns 78 to 80 take "123". The next cell in memory is column 1 of row 4, where "45"
    // continues without any line logic or scrolling.
    SetCursor(pc.machine, 0, 3, 78);
    PrintAtCursor(pc.machine, "12345", 0x07);
    EXPECT_EQ(RowText(pc.machine, 3, 78, 3), "123");
    EXPECT_EQ(RowText(pc.machine, 4, 1, 3), "45 ");
}

TEST(PrintAtCursor, AnEmptyTextWritesNothing) {
    HeadlessPc pc;
    FillScreen(pc.machine, 0x1FB0);
    SetCursor(pc.machine, 0, 1, 1);
    PrintAtCursor(pc.machine, "", 0x70);
    // The empty rectangle makes this cover all 2000 cells.
    ExpectOutsideUntouched(pc.machine, 0, 0, 0, 0, 0x1FB0);
}

TEST(PrintAtCursor, WritesOnTheActivePageAtThatPagesCursor) {
    HeadlessPc pc;
    SetCursor(pc.machine, 0, 1, 1);
    // The two pages get different cursor positions, so text placed with the wrong page's cursor
    // would miss row 10, column 20.
    SetCursor(pc.machine, 1, 10, 20);
    pc.machine.Video().SetActivePage(1);
    PrintAtCursor(pc.machine, "page one", 0x5F);
    EXPECT_EQ(RowText(pc.machine, 10, 20, 8), "page one");
    EXPECT_EQ(AttrAt(pc.machine, 10, 20), 0x5F);
    // Both candidate positions on page 0 must still be blank, the one of its own cursor and the
    // one used on page 1.
    EXPECT_EQ(Page0Cell(pc.machine, 1, 1), 0x0720);
    EXPECT_EQ(Page0Cell(pc.machine, 10, 20), 0x0720);
}

// PrintLineArray

TEST(PrintLineArray, ShowsWidthCharactersFromStartPosPaddedWithBlanks) {
    struct Case {
        const char* what;
        int16_t startPos, width;
        // A '.' is the background and must survive, while a blank is padding the routine wrote;
        // this is how the table tells the two apart.
        std::array<std::string, 3> rows;  // 6 cells of each row from the cursor column
    };
    const std::vector<std::string> lines = {"abcdefgh", "xy", ""};
    // From startPos 3 with width 4, "abcdefgh" gives "cdef", and "xy" has no third character, so
    // it gives four blanks. From 7 with width 5 only "gh" is left, followed by three blanks, and
    // the sixth cell keeps its '.'.
    const Case cases[] = {
        {"from the start, padded", 1, 4, {"abcd..", "xy  ..", "    .."}},
        {"offset into the line", 3, 4, {"cdef..", "    ..", "    .."}},
        {"a line that fills the width shows no blank", 5, 4, {"efgh..", "    ..", "    .."}},
        {"startPos beyond every element", 20, 6, {"      ", "      ", "      "}},
        {"width past the end of the longest line", 7, 5, {"gh   .", "     .", "     ."}},
        {"one character", 2, 1, {"b.....", "y.....", " ....."}},
    };
    for (const auto& c : cases) {
        HeadlessPc pc;
        FillScreen(pc.machine, 0x472E);
        SetCursor(pc.machine, 0, 4, 11);
        PrintLineArray(pc.machine, lines, 3, c.startPos, c.width, 0x1E);
        for (int r = 0; r < 3; ++r) {
            // The first line goes on the cursor's row and later lines straight below, each
            // starting again in the cursor's column.
            EXPECT_EQ(RowText(pc.machine, 4 + r, 11, 6), c.rows[r]) << c.what << " row " << r;
            for (int column = 11; column < 11 + c.width; ++column)
                EXPECT_EQ(AttrAt(pc.machine, 4 + r, column), 0x1E) << c.what;
        }
        // The block is width cells wide and three rows tall, nothing more.
        ExpectOutsideUntouched(pc.machine, 4, 11, 6, 10 + c.width, 0x472E);
        // Counted from 0, this is still row 4, column 11: printing the block does not move the
        // cursor.
        const CursorInfo cursor = pc.machine.Video().GetCursor(0);
        EXPECT_EQ(cursor.row, 3) << c.what;
        EXPECT_EQ(cursor.column, 10) << c.what;
    }
}

TEST(PrintLineArray, TakesConsecutiveElementsFromTheFirstPassed) {
    HeadlessPc pc;
    const std::vector<std::string> lines = {"zero", "one", "two", "three"};
    SetCursor(pc.machine, 0, 1, 1);
    // The span begins at "one" and the count of 2 stops before "three", so row 3 must stay blank.
    PrintLineArray(pc.machine, std::span(lines).subspan(1), 2, 1, 5, 0x07);
    EXPECT_EQ(RowText(pc.machine, 1, 1, 6), "one   ");
    EXPECT_EQ(RowText(pc.machine, 2, 1, 6), "two   ");
    EXPECT_EQ(RowText(pc.machine, 3, 1, 6), "      ");
}

TEST(PrintLineArray, KeepAttributeKeepsColoursOfTextAndPadding) {
    HeadlessPc pc;
    FillScreen(pc.machine, 0x3C2E);
    const std::vector<std::string> lines = {"ab"};
    SetCursor(pc.machine, 0, 2, 2);
    // Width 5 from column 2 covers columns 2 to 6: two letters and three blanks. Columns 1, 7 and
    // 8 keep their '.'.
    PrintLineArray(pc.machine, lines, 1, 1, 5, kKeepAttribute);
    EXPECT_EQ(RowText(pc.machine, 2, 1, 8), ".ab   ..");
    for (int column = 1; column <= 8; ++column)
        EXPECT_EQ(AttrAt(pc.machine, 2, column), 0x3C);
}

TEST(PrintLineArray, WritesPageZeroAtPageZerosCursorWhateverPageIsShown) {
    HeadlessPc pc;
    SetCursor(pc.machine, 0, 7, 3);
    SetCursor(pc.machine, 1, 1, 1);
    // Page 1 is now the one shown, but the line must still go to page 0, row 7, column 3. Using
    // the active page for either the cursor or the cells would fail the checks below.
    pc.machine.Video().SetActivePage(1);
    const std::vector<std::string> lines = {"line"};
    PrintLineArray(pc.machine, lines, 1, 1, 4, 0x70);
    EXPECT_EQ(Page0Cell(pc.machine, 7, 3), 0x7000 | 'l');
    EXPECT_EQ(Page0Cell(pc.machine, 7, 6), 0x7000 | 'e');
    // Page 1, the one on the screen, is not touched.
    EXPECT_EQ(CellAt(pc.machine, 7, 3), 0x0720);
    EXPECT_EQ(CellAt(pc.machine, 1, 1), 0x0720);
}

// ClearRegion, PaintRegion, PaintRegionRaw

TEST(ClearRegion, BlanksTheRectangleInTheAttributeOrKeepsItsColours) {
    HeadlessPc pc;
    FillScreen(pc.machine, 0x4758);
    ClearRegion(pc.machine, 3, 5, 6, 12, 0x1F);
    for (int row = 3; row <= 6; ++row)
        for (int column = 5; column <= 12; ++column)
            ASSERT_EQ(Page0Cell(pc.machine, row, column), 0x1F20) << row << "," << column;
    ExpectOutsideUntouched(pc.machine, 3, 5, 6, 12, 0x4758);

    // Row 1 still holds the fill, so its characters become blanks and 0x47 remains, giving 0x4720.
    ClearRegion(pc.machine, 1, 1, 1, 80, kKeepAttribute);
    for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(Page0Cell(pc.machine, 1, column), 0x4720) << column;
    // This cell was blanked in 0x1F above. Taken as a real attribute, -1 would turn it into 0xFF.
    ClearRegion(pc.machine, 4, 5, 4, 5, -1);
    EXPECT_EQ(Page0Cell(pc.machine, 4, 5), 0x1F20);
}

TEST(PaintRegion, SetsOnlyAttributesAndTreats255AsARealAttribute) {
    struct Case {
        const char* what;
        bool raw;
        // The low byte alone is used: 0x124E paints 0x4E and -1 paints 0xFF. Unlike the printing
        // and clearing routines, painting has no value that means "keep the colours".
        int16_t attr;
        uint8_t expected;
    };
    const Case cases[] = {
        {"PaintRegion", false, 0x4E, 0x4E},
        {"PaintRegion 255", false, 255, 0xFF},
        {"PaintRegion -1", false, -1, 0xFF},
        {"PaintRegion high byte ignored", false, 0x124E, 0x4E},
        {"PaintRegionRaw", true, 0x31, 0x31},
        {"PaintRegionRaw 255", true, 255, 0xFF},
    };
    for (const auto& c : cases) {
        HeadlessPc pc;
        FillScreen(pc.machine, 0x0758);
        if (c.raw)
            PaintRegionRaw(pc.machine, 10, 20, 11, 22, c.attr);
        else
            PaintRegion(pc.machine, 10, 20, 11, 22, c.attr);
        // The 'X' in the expected cell shows that the characters survive: attribute 0x4E gives
        // 0x4E58.
        for (int row = 10; row <= 11; ++row)
            for (int column = 20; column <= 22; ++column)
                EXPECT_EQ(Page0Cell(pc.machine, row, column), c.expected << 8 | 'X') << c.what;
        ExpectOutsideUntouched(pc.machine, 10, 20, 11, 22, 0x0758);
    }
}

TEST(PaintRegion, PaintsTheActivePageWhileTheRawFormPaintsPageZero) {
    HeadlessPc pc;
    pc.machine.Video().SetActivePage(1);
    // The two calls use different rows, so paint that lands on the wrong page shows up on either
    // side. AttrAt looks at page 1, the active one, and Page0Cell at page 0.
    PaintRegion(pc.machine, 1, 1, 1, 2, 0x6E);
    PaintRegionRaw(pc.machine, 2, 1, 2, 2, 0x2A);
    EXPECT_EQ(AttrAt(pc.machine, 1, 1), 0x6E);
    // Row 2 of the shown page keeps its normal attribute, because the raw form went to page 0
    // instead.
    EXPECT_EQ(AttrAt(pc.machine, 2, 1), 0x07);
    EXPECT_EQ(Page0Cell(pc.machine, 1, 1), 0x0720);
    EXPECT_EQ(Page0Cell(pc.machine, 2, 2), 0x2A20);
}

// DrawBox

TEST(DrawBox, EachStyleDrawsItsSixCharactersAroundAnUntouchedCentre) {
    struct Case {
        int16_t style;
        uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
    };
    // Styles 1 to 4 select a set of six border characters. For any other tested value the low byte
    // itself becomes the character for the whole border, including 0 and 5. 0x0102 has the low
    // byte 2 and so draws style 2.
    const Case cases[] = {
        {1, 0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
        {2, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},
        {3, 0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE},
        {4, 0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD},
        {219, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
        {0, 0, 0, 0, 0, 0, 0},
        {5, 5, 5, 5, 5, 5, 5},
        {0x0102, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},  // only the low byte counts
    };
    for (const auto& c : cases) {
        HeadlessPc pc;
        FillScreen(pc.machine, 0x4758);
        // A 3 x 3 box: eight border cells and a centre.
        DrawBox(pc.machine, 2, 3, 4, 5, c.style, 0x1B);
        // Laid out as on the screen, so index r, k belongs to row 2 + r, column 3 + k.
        const uint8_t expected[3][3] = {{c.topLeft, c.horizontal, c.topRight},
                                        {c.vertical, 'X', c.vertical},
                                        {c.bottomLeft, c.horizontal, c.bottomRight}};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                // The centre must keep both its 'X' and the old attribute 0x47; the eight border
                // cells take 0x1B.
                const bool centre = r == 1 && k == 1;
                EXPECT_EQ(Page0Cell(pc.machine, 2 + r, 3 + k),
                          (centre ? 0x47 : 0x1B) << 8 | expected[r][k])
                    << "style " << c.style << " cell " << r << "," << k;
            }
        ExpectOutsideUntouched(pc.machine, 2, 3, 4, 5, 0x4758);
    }
}

TEST(DrawBox, ALargerBoxHasFullSidesAndKeepAttributeKeepsColours) {
    HeadlessPc pc;
    FillScreen(pc.machine, 0x2E20);
    DrawBox(pc.machine, 5, 10, 9, 20, 1, kKeepAttribute);
    // Columns 10 to 20 are 11 cells: two corners and 9 horizontals between them.
    EXPECT_EQ(RowText(pc.machine, 5, 10, 11), "\xDA" + std::string(9, '\xC4') + "\xBF");
    for (int row = 6; row <= 8; ++row)
        EXPECT_EQ(RowText(pc.machine, row, 10, 11), "\xB3" + std::string(9, ' ') + "\xB3") << row;
    EXPECT_EQ(RowText(pc.machine, 9, 10, 11), "\xC0" + std::string(9, '\xC4') + "\xD9");
    // Covers the border as well as the rest of the page, since keeping the colours means that no
    // attribute changes anywhere.
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(AttrAt(pc.machine, row, column), 0x2E) << row << "," << column;
    // The rows directly above and below the box stay blank, so the sides do not run past the
    // corners.
    EXPECT_EQ(RowText(pc.machine, 4, 10, 11), std::string(11, ' '));
    EXPECT_EQ(RowText(pc.machine, 10, 10, 11), std::string(11, ' '));
}

// The writers on page 0 draw on the shown page when it is page 0 and, with a
// mouse, leave its cursor alone; those on the active page hide it and show it
// again, so a visible mouse cursor stays visible.
TEST(OutputPrimitives, LeaveAVisibleMouseCursorVisible) {
    HeadlessPc pc;
    int16_t present = 0;
    InitMouse(pc.machine, present);
    // The driver reports a mouse as -1. Without one the test would prove nothing, so it stops
    // here.
    ASSERT_EQ(present, -1);
    ShowMouse(pc.machine);
    ASSERT_TRUE(pc.machine.Mouse().CursorVisible());
    const std::vector<std::string> lines = {"abc"};
    SetCursor(pc.machine, 0, 1, 1);
    PrintAtCursor(pc.machine, "text", 0x07);
    PrintLineArray(pc.machine, lines, 1, 1, 3, 0x07);
    ClearRegion(pc.machine, 1, 1, 2, 2, 0x07);
    PaintRegion(pc.machine, 1, 1, 2, 2, 0x70);
    PaintRegionRaw(pc.machine, 1, 1, 2, 2, 0x70);
    DrawBox(pc.machine, 1, 1, 3, 3, 2, 0x07);
    // The driver shows its cursor while this counter is 0. A hide without its matching show would
    // leave the counter below 0, so the value after the whole series proves that the calls were
    // paired.
    EXPECT_EQ(pc.machine.Mouse().Visibility(), 0);
}

TEST(OutputPrimitives, OnTheColourGraphicsAdapterEveryCellOrByteWaitsForARetrace) {
    struct Case {
        const char* what;
        std::function<void(Machine&)> run;
        // Waits expected on the colour graphics adapter, one for each cell. Keeping the colours
        // costs no more, as the character byte is written without first reading the cell.
        uint64_t accesses;
    };
    const std::vector<std::string> lines = {"abcdef", "x"};
    // Padding counts like text, so two lines of width 4 make 8 even though "x" has one letter. A 4
    // x 5 box has 5 cells at the top, 5 at the bottom and 2 in each of the two middle rows: 14.
    const Case cases[] = {
        {"PrintAtCursor", [](Machine& pc) { PrintAtCursor(pc, "hello", 0x07); }, 5},
        {"PrintAtCursor keep", [](Machine& pc) { PrintAtCursor(pc, "hello", 255); }, 5},
        {"PrintLineArray 2 x 4", [&](Machine& pc) { PrintLineArray(pc, lines, 2, 1, 4, 0x07); }, 8},
        {"ClearRegion 3 x 4", [](Machine& pc) { ClearRegion(pc, 1, 1, 3, 4, 0x07); }, 12},
        {"ClearRegion keep", [](Machine& pc) { ClearRegion(pc, 1, 1, 3, 4, 255); }, 12},
        {"PaintRegion 2 x 5", [](Machine& pc) { PaintRegion(pc, 1, 1, 2, 5, 0x1F); }, 10},
        {"PaintRegionRaw 2 x 5", [](Machine& pc) { PaintRegionRaw(pc, 1, 1, 2, 5, 0x1F); }, 10},
        {"DrawBox 4 x 5", [](Machine& pc) { DrawBox(pc, 1, 1, 4, 5, 1, 0x1F); }, 14},
    };
    for (const auto& c : cases) {
        HeadlessPc cga(MachineConfig{.adapter = DisplayAdapter::Cga});
        DetectAdapter(cga.machine);
        // Read after detection, so that only the drawing call is measured.
        const uint64_t cli = cga.machine.Ports().CliCount();
        c.run(cga.machine);
        EXPECT_EQ(cga.machine.Ports().CliCount() - cli, c.accesses) << c.what;
        EXPECT_TRUE(cga.machine.Ports().InterruptsEnabled()) << c.what;

        // The same call on the default machine must neither hold off interrupts nor read the
        // status port. The counts are compared with 0 because nothing ran on this machine before.
        HeadlessPc vga;
        c.run(vga.machine);
        EXPECT_EQ(vga.machine.Ports().CliCount(), 0u) << c.what;
        EXPECT_EQ(vga.machine.Ports().ReadCount(IoPorts::kColorStatus), 0u) << c.what;
    }
}

// RegionCellCount, MakeAttribute, SplitAttribute

TEST(RegionCellCount, MultipliesTheEightBitSides) {
    struct Case {
        int16_t top, left, bottom, right, count;
    };
    // Each side is bottom - top + 1 or right - left + 1, cut to 8 bits, and the product is
    // returned as a signed 16-bit number. Rows 3 to 20 by columns 2 to 77 give 18 * 76 = 1368; 255
    // * 255 = 65025 comes back as -511.
    const Case cases[] = {
        {1, 1, 25, 80, 2000},
        {1, 1, 1, 1, 1},
        {3, 2, 20, 77, 18 * 76},
        {5, 9, 5, 9, 1},
        {1, 1, 256, 1, 0},  // 256 rows wrap to 0
        {1, 1, 255, 255, static_cast<int16_t>(uint16_t{65025})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegionCellCount(c.top, c.left, c.bottom, c.right), c.count)
            << c.top << "," << c.left << "," << c.bottom << "," << c.right;
}

TEST(Attributes, MakeAndSplitConvertBetweenColourPairsAndAttributes) {
    struct Case {
        int16_t fg, bg, attr;
    };
    // Bits 0 to 3 hold the low part of the foreground, bits 4 to 6 the background, and a
    // foreground of 16 or more sets bit 7. For 31 on 1 that is 0x0F + 0x10 + 0x80 = 0x9F.
    const Case cases[] = {
        {14, 0, 0x0E}, {15, 3, 0x3F}, {31, 1, 0x9F}, {16, 7, 0xF0}, {7, 0, 0x07}, {0, 0, 0x00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeAttribute(c.fg, c.bg), c.attr) << c.fg << "/" << c.bg;
        // No colour number is -99, so an output that SplitAttribute failed to set would show.
        int16_t fg = -99, bg = -99;
        SplitAttribute(c.attr, fg, bg);
        EXPECT_EQ(fg, c.fg) << std::hex << c.attr;
        EXPECT_EQ(bg, c.bg) << std::hex << c.attr;
    }
    // Bits beyond the colour numbers are dropped.
    EXPECT_EQ(MakeAttribute(14, 9), MakeAttribute(14, 1));
    EXPECT_EQ(MakeAttribute(46, 0), MakeAttribute(14, 0));
    int16_t fg = 0, bg = 0;
    // Bit 7 comes back as 16 added to the foreground: 15 + 16 = 31.
    SplitAttribute(0x8F, fg, bg);
    EXPECT_EQ(fg, 31);
    EXPECT_EQ(bg, 0);
}

TEST(Attributes, EveryColourPairRoundTripsAndSwappingReverses) {
    // 32 foregrounds by 8 backgrounds are 256 pairs, as many as there are attribute bytes. Since
    // each pair comes back unchanged, no two of them share an attribute.
    for (int16_t fg = 0; fg < 32; ++fg)
        for (int16_t bg = 0; bg < 8; ++bg) {
            int16_t f = 0, b = 0;
            SplitAttribute(MakeAttribute(fg, bg), f, b);
            ASSERT_EQ(f, fg);
            ASSERT_EQ(b, bg);
        }
    // Yellow on blue reversed is blue on brown (the old yellow's low bits).
    int16_t f = 0, b = 0;
    // 14 on 1 is 0x1E. Swapped, 14 becomes the background and loses its top bit, leaving 6, so the
    // result is 0x61; swapping again would not bring 14 back.
    SplitAttribute(MakeAttribute(14, 1), f, b);
    EXPECT_EQ(MakeAttribute(b, f), 0x61);
}

}  // namespace
}  // namespace orvante
