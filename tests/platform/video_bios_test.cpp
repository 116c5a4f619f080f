/*
 * Checks the video BIOS calls by their effect on screen memory and the BIOS data area. Calls count
 * rows and columns from 0, while CharAt, AttrAt and CellAt count from 1 and read the page being
 * shown, so row 23 in a call is row 24 in a check.
 */
#include <gtest/gtest.h>

#include "headless/headless_host.h"
#include "headless/screen_picture.h"

namespace orvante {
namespace {

TEST(VideoBios, PowerOnStateFollowsTheAdapter) {
    struct Case {
        DisplayAdapter adapter;
        uint8_t mode;
        uint16_t segment;
        uint16_t crtPort;
    };
    // VgaMonoOnColorPort shares the values of VgaColor, so a choice made on monochrome alone would
    // fail the last row.
    const Case cases[] = {
        {DisplayAdapter::VgaColor, 3, 0xB800, 0x3D4},
        {DisplayAdapter::Mda, 7, 0xB000, 0x3B4},
        {DisplayAdapter::Hercules, 7, 0xB000, 0x3B4},
        {DisplayAdapter::VgaMonoOnColorPort, 3, 0xB800, 0x3D4},
    };
    for (const auto& c : cases) {
        HeadlessPc pc(MachineConfig{.adapter = c.adapter});
        EXPECT_EQ(pc.machine.Video().GetVideoMode().mode, c.mode);
        EXPECT_EQ(pc.machine.Video().GetVideoMode().columns, 80);
        EXPECT_EQ(pc.machine.Video().PageAddress(0).segment, c.segment);
        EXPECT_EQ(pc.machine.Bda().Read16(BiosDataArea::kCrtPort), c.crtPort);
    }
}

TEST(VideoBios, PagesAreAPageSizeApartAndTheActivePageIsShown) {
    HeadlessPc pc;
    auto& video = pc.machine.Video();
    // 80 * 25 cells of two bytes take 4000 bytes; a page occupies 4096, which is 0x1000.
    EXPECT_EQ(pc.machine.Bda().Read16(BiosDataArea::kPageSize), 0x1000);
    EXPECT_EQ(video.PageAddress(1).offset, 0x1000);
    pc.machine.Memory().Write(video.PageAddress(1), 'X');
    EXPECT_NE(CharAt(pc.machine, 1, 1), 'X');
    video.SetActivePage(1);
    EXPECT_EQ(video.GetVideoMode().activePage, 1);
    EXPECT_EQ(CharAt(pc.machine, 1, 1), 'X');
}

TEST(VideoBios, CursorPositionsAreKeptPerPageInTheDataArea) {
    HeadlessPc pc;
    auto& video = pc.machine.Video();
    video.SetCursorPosition(0, 4, 9);
    video.SetCursorPosition(2, 20, 70);
    EXPECT_EQ(video.GetCursor(0).row, 4);
    EXPECT_EQ(video.GetCursor(0).column, 9);
    EXPECT_EQ(video.GetCursor(2).row, 20);
    // The row is in the high byte and the column in the low one: 4 and 9 give 0x0409. Page 2's
    // position must not disturb this word.
    EXPECT_EQ(pc.machine.Bda().Read16(BiosDataArea::kCursorPositions), 0x0409);
    video.SetCursorShape(0x20, 0x07);
    EXPECT_EQ(video.GetCursor(0).startLine, 0x20);
}

TEST(VideoBios, ScrollUpMovesTheWindowAndBlanksTheBottomInTheAttribute) {
    HeadlessPc pc;
    auto& m = pc.machine;
    const FarPointer page = m.Video().PageAddress(0);
    for (int row = 0; row < 25; ++row) {
        // A row is 80 cells of character and attribute, 160 bytes, so this fills the first column
        // with A to Y.
        m.Memory().Write(FarPointer{page.segment, static_cast<uint16_t>(row * 160)},
                         static_cast<uint8_t>('A' + row));
    }
    m.Video().ScrollUp(1, 0x1F, 0, 0, 23, 79);
    EXPECT_EQ(CharAt(m, 1, 1), 'B');
    EXPECT_EQ(CharAt(m, 23, 1), 'X');
    EXPECT_EQ(CharAt(m, 24, 1), ' ');
    EXPECT_EQ(AttrAt(m, 24, 80), 0x1F);
    EXPECT_EQ(CharAt(m, 25, 1), 'Y');  // outside the window
    // A count of 0 blanks the whole window, here rows and columns 3 to 4 as the checks count them.
    // Cell 0x4E20 is attribute 0x4E over a space, 0x20.
    m.Video().ScrollUp(0, 0x4E, 2, 2, 3, 3);
    EXPECT_EQ(CellAt(m, 3, 3), 0x4E20);
    EXPECT_EQ(CellAt(m, 4, 4), 0x4E20);
    EXPECT_EQ(CharAt(m, 3, 1), 'D');  // left of the window
}

TEST(VideoBios, TeletypeWritesAdvancesWrapsAndScrollsTheWholeScreen) {
    HeadlessPc pc;
    auto& m = pc.machine;
    m.Video().SetCursorPosition(0, 24, 78);
    m.Memory().Write(m.Video().PageAddress(0), 'T');
    for (char c : std::string("ab"))
        m.Video().WriteTeletype(static_cast<uint8_t>(c));
    // "b" went into the last cell, so the screen scrolled by one row.
    EXPECT_EQ(CharAt(m, 24, 79), 'a');
    EXPECT_EQ(CharAt(m, 24, 80), 'b');
    EXPECT_EQ(m.Video().GetCursor(0).row, 24);
    EXPECT_EQ(m.Video().GetCursor(0).column, 0);
    m.Video().WriteTeletype('\r');
    // In column 0 a backspace has nowhere to go and must leave the column at 0.
    m.Video().WriteTeletype('\b');
    EXPECT_EQ(m.Video().GetCursor(0).column, 0);
    m.Video().WriteTeletype(7);
    EXPECT_EQ(pc.host.Beeps(), 1u);
}

}  // namespace
}  // namespace orvante
