/*
 * Exercises saving a rectangle of the text screen into a buffer of 16-bit cells and putting it
 * back, on a fresh headless machine for each scenario. A test paints known cells, lets SaveRegion
 * copy them out, usually restores them with RestoreRegion, and then reads video memory or the
 * buffer. Rows and columns count from 1 and both corners belong to the region. The save has to
 * come before anything overwrites the cells, since the buffer is the sole source for the restore.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "input/keyboard_mouse.h"
#include "screen/direct_video.h"
#include "screen/output_primitives.h"
#include "screen/region_save.h"

namespace orvante {
namespace {

// A screen in which every cell differs from its neighbours, in character and
// attribute, so a misplaced cell shows.
void DrawPattern(Machine& pc, uint8_t page = 0) {
    // The byte distance between pages comes from the BIOS data area, so page 1 starts at 0xB800
    // plus one page size.
    const uint16_t pageSize = pc.Bda().Read16(BiosDataArea::kPageSize);
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            // The remainder keeps characters within 33 to 122, so no pattern cell is a blank that
            // a cleared cell could pass for. Row 1, column 1 gives 33 + 8 = 41.
            const auto character = static_cast<uint8_t>('!' + (row * 7 + column) % 90);
            // One row down adds 16 and one column adds 1, wrapping at 256: row 25, column 80 gives
            // 480, stored as 0xE0.
            const auto attr = static_cast<uint8_t>((row * 16 + column) & 0xFF);
            pc.Memory().WriteCell(
                {0xB800,
                 static_cast<uint16_t>(page * pageSize + ((row - 1) * 80 + column - 1) * 2)},
                static_cast<uint16_t>(attr << 8 | character));
        }
}

TEST(RegionSave, SaveThenRestorePutsBackEveryCharacterAndAttribute) {
    struct Case {
        int16_t top, left, bottom, right;
    };
    // The full page, an inner rectangle, the last cell alone and a single full-width row.
    const Case cases[] = {{1, 1, 25, 80}, {3, 2, 20, 77}, {25, 80, 25, 80}, {10, 1, 10, 80}};
    for (const auto& c : cases) {
        HeadlessPc pc;
        DrawPattern(pc.machine);
        const auto characters = CharacterPicture(pc.machine);
        const auto attributes = AttributePicture(pc.machine);
        std::vector<std::vector<uint16_t>> before(25, std::vector<uint16_t>(80));
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column)
                before[row - 1][column - 1] = CellAt(pc.machine, row, column);
        // The second case needs 18 rows of 76 columns, 1368 elements.
        std::vector<int16_t> buffer(RegionCellCount(c.top, c.left, c.bottom, c.right));

        SaveRegion(pc.machine, c.top, c.left, c.bottom, c.right, buffer);
        // Wipes the whole page, and the box then draws over it; without this damage a restore that
        // did nothing would pass.
        ClearRegion(pc.machine, 1, 1, 25, 80, 0x1F);
        DrawBox(pc.machine, c.top, c.left, 25, 80, 2, 0x4E);
        RestoreRegion(pc.machine, c.top, c.left, c.bottom, c.right, buffer);

        // Only the region is compared, because the cells outside it stay wiped.
        for (int row = c.top; row <= c.bottom; ++row)
            for (int column = c.left; column <= c.right; ++column)
                ASSERT_EQ(CellAt(pc.machine, row, column), before[row - 1][column - 1])
                    << row << "," << column;
        // The pictures cover the whole page, so they can match again only when the region did too.
        if (c.top == 1 && c.left == 1 && c.bottom == 25 && c.right == 80) {
            EXPECT_EQ(CharacterPicture(pc.machine), characters);
            EXPECT_EQ(AttributePicture(pc.machine), attributes);
        }
    }
}

TEST(RegionSave, TheBufferHoldsCellsRowByRowCharacterLowAttributeHigh) {
    HeadlessPc pc;
    // A cleared cell is a blank, 0x20, under the given attribute, hence 0x1F20 below.
    ClearRegion(pc.machine, 4, 6, 4, 6, 0x1F);
    int16_t one = 0;
    SaveRegion(pc.machine, 4, 6, 4, 6, std::span(&one, 1));
    EXPECT_EQ(static_cast<uint16_t>(one), 0x1F20);

    // 2 rows x 3 columns, no gap between rows and no header.
    const std::vector<std::string> lines = {"abc", "def"};
    // The cursor position counts from 0, so 9, 19 is row 10, column 20 of the region saved below.
    pc.machine.Video().SetCursorPosition(0, 9, 19);
    PrintLineArray(pc.machine, lines, 2, 1, 3, 0x9A);
    // Six cells are saved; the seventh element keeps 0x5555 unless the save writes too far.
    std::vector<int16_t> buffer(7, 0x5555);
    SaveRegion(pc.machine, 10, 20, 11, 22, buffer);
    const std::vector<int16_t> expected = {static_cast<int16_t>(0x9A61),
                                           static_cast<int16_t>(0x9A62),
                                           static_cast<int16_t>(0x9A63),
                                           static_cast<int16_t>(0x9A64),
                                           static_cast<int16_t>(0x9A65),
                                           static_cast<int16_t>(0x9A66),
                                           0x5555};
    EXPECT_EQ(buffer, expected);
}

TEST(RegionSave, RestoringIntoAnotherShapeLaysTheCellsOutRowByRow) {
    HeadlessPc pc;
    const std::vector<std::string> lines = {"abc", "def"};
    pc.machine.Video().SetCursorPosition(0, 0, 0);
    PrintLineArray(pc.machine, lines, 2, 1, 3, 0x07);
    std::vector<int16_t> buffer(6);
    SaveRegion(pc.machine, 1, 1, 2, 3, buffer);
    // The buffer runs a to f without row marks, so three rows of two take ab, cd and ef. Column 3
    // lies outside the target and stays blank.
    RestoreRegion(pc.machine, 5, 1, 7, 2, buffer);
    EXPECT_EQ(RowText(pc.machine, 5, 1, 3), "ab ");
    EXPECT_EQ(RowText(pc.machine, 6, 1, 3), "cd ");
    EXPECT_EQ(RowText(pc.machine, 7, 1, 3), "ef ");
}

TEST(RegionSave, WorksOnTheActivePage) {
    HeadlessPc pc;
    // Only page 1 gets the pattern; page 0 keeps its blanks, so reading the wrong page would show.
    DrawPattern(pc.machine, 1);
    pc.machine.Video().SetActivePage(1);
    const uint16_t shown = CellAt(pc.machine, 3, 4);
    int16_t cell = 0;
    SaveRegion(pc.machine, 3, 4, 3, 4, std::span(&cell, 1));
    EXPECT_EQ(static_cast<uint16_t>(cell), shown);

    const int16_t star = 0x4E2A;
    RestoreRegion(pc.machine, 1, 1, 1, 1, std::span(&star, 1));
    EXPECT_EQ(CellAt(pc.machine, 1, 1), 0x4E2A);
    // Offset 0 is the first cell of page 0, which would hold 0x4E2A had the restore ignored the
    // active page.
    EXPECT_EQ(pc.machine.Memory().ReadCell({0xB800, 0}), 0x0720);
}

TEST(RegionSave, StartsAtTheElementPassed) {
    // The viewer passes element 1 of its array; element 0 stays.
    HeadlessPc pc;
    ClearRegion(pc.machine, 1, 1, 1, 2, 0x30);
    std::vector<int16_t> array(3, -7);
    SaveRegion(pc.machine, 1, 1, 1, 2, std::span(array).subspan(1));
    EXPECT_EQ(array, (std::vector<int16_t>{-7, 0x3020, 0x3020}));
}

TEST(RegionSave, AShortBufferIsNeverOverrun) {
    HeadlessPc pc;
    DrawPattern(pc.machine);
    std::vector<int16_t> array(6, -7);
    // The region has six cells but the span four, so the copy ends with row 2, column 1 in element
    // 3.
    SaveRegion(pc.machine, 1, 1, 2, 3, std::span(array).first(4));
    EXPECT_EQ(array[4], -7);
    EXPECT_EQ(array[5], -7);
    EXPECT_EQ(static_cast<uint16_t>(array[3]), CellAt(pc.machine, 2, 1));

    // Restoring from it puts back only the cells it holds.
    const uint16_t untouched = CellAt(pc.machine, 11, 3);
    RestoreRegion(pc.machine, 10, 1, 11, 3, std::span(array).first(4));
    EXPECT_EQ(CellAt(pc.machine, 11, 1), static_cast<uint16_t>(array[3]));
    // Row 11, column 3 would be the sixth cell, beyond the four in the span.
    EXPECT_EQ(CellAt(pc.machine, 11, 3), untouched);
}

TEST(RegionSave, LeavesAVisibleMouseCursorVisible) {
    HeadlessPc pc;
    int16_t present = 0;
    InitMouse(pc.machine, present);
    ShowMouse(pc.machine);
    // Makes sure the cursor is showing beforehand, or the final check would prove nothing.
    ASSERT_TRUE(pc.machine.Mouse().CursorVisible());
    std::vector<int16_t> buffer(2000);
    SaveRegion(pc.machine, 1, 1, 25, 80, buffer);
    RestoreRegion(pc.machine, 1, 1, 25, 80, buffer);
    EXPECT_TRUE(pc.machine.Mouse().CursorVisible());
}

TEST(RegionSave, EveryCellWaitsForARetraceOnTheColourGraphicsAdapter) {
    HeadlessPc pc(MachineConfig{.adapter = DisplayAdapter::Cga});
    DetectAdapter(pc.machine);
    std::vector<int16_t> buffer(12);
    // Three rows of four columns make 12 cells, and interrupts are expected to be disabled once
    // per cell. The counter is read first so that earlier activity does not count.
    const uint64_t before = pc.machine.Ports().CliCount();
    SaveRegion(pc.machine, 2, 2, 4, 5, buffer);
    EXPECT_EQ(pc.machine.Ports().CliCount() - before, 12u);
    RestoreRegion(pc.machine, 2, 2, 4, 5, buffer);
    // Still measured from the first reading: 12 for the save plus 12 for the restore.
    EXPECT_EQ(pc.machine.Ports().CliCount() - before, 24u);
    EXPECT_TRUE(pc.machine.Ports().InterruptsEnabled());
}

}  // namespace
}  // namespace orvante
