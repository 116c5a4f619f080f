/*
 * Checks the video BIOS of the emulated PC by calling its services and then looking at what they
 * leave in the BIOS data area, in video memory and on the screen picture. Each test builds a
 * HeadlessPc of its own, since mode, cursor and memory carry over from call to call. The services
 * and video addresses count rows and columns from 0, while CharAt, AttrAt and CellAt count from 1,
 * so row 24 of a call is row 25 of a check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
    // The monochrome adapters start in mode 7 with their memory at B000 and the CRT controller at
    // port 3B4, the others in mode 3 with B800 and 3D4. A monochrome screen on a colour port
    // follows its port, not its screen.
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
    // 80 x 25 cells of two bytes are 4000 bytes, and a page takes 4096 (0x1000), so page 1 starts
    // 96 bytes after the last cell of page 0.
    EXPECT_EQ(pc.machine.Bda().Read16(BiosDataArea::kPageSize), 0x1000);
    EXPECT_EQ(video.PageAddress(1).offset, 0x1000);
    // Written while page 0 is on display, so the letter must not show until page 1 becomes the
    // active page.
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
    // The row is in the high byte and the column in the low one: row 4, column 9 is 0x0409.
    EXPECT_EQ(pc.machine.Bda().Read16(BiosDataArea::kCursorPositions), 0x0409);
    video.SetCursorShape(0x20, 0x07);
    EXPECT_EQ(video.GetCursor(0).startLine, 0x20);
}

TEST(VideoBios, ScrollUpMovesTheWindowAndBlanksTheBottomInTheAttribute) {
    HeadlessPc pc;
    auto& m = pc.machine;
    const FarPointer page = m.Video().PageAddress(0);
    // Marks each row with its own letter, A to Y, in column 0. Rows lie 160 bytes apart, 80 cells
    // of a character and an attribute byte each.
    for (int row = 0; row < 25; ++row) {
        m.Memory().Write(FarPointer{page.segment, static_cast<uint16_t>(row * 160)},
                         static_cast<uint8_t>('A' + row));
    }
    // One line up in rows 0 to 23, the full width. Row 25 of the screen is left out of the window,
    // so its Y must stay and row 24 becomes blank in 0x1F.
    m.Video().ScrollUp(1, 0x1F, 0, 0, 23, 79);
    EXPECT_EQ(CharAt(m, 1, 1), 'B');
    EXPECT_EQ(CharAt(m, 23, 1), 'X');
    EXPECT_EQ(CharAt(m, 24, 1), ' ');
    EXPECT_EQ(AttrAt(m, 24, 80), 0x1F);
    EXPECT_EQ(CharAt(m, 25, 1), 'Y');  // outside the window
    // A count of 0 blanks the whole window instead of moving it, here the four cells from 3,3 to
    // 4,4 as the checks count. 0x4E20 is a blank (0x20) under attribute 0x4E.
    m.Video().ScrollUp(0, 0x4E, 2, 2, 3, 3);
    EXPECT_EQ(CellAt(m, 3, 3), 0x4E20);
    EXPECT_EQ(CellAt(m, 4, 4), 0x4E20);
    EXPECT_EQ(CharAt(m, 3, 1), 'D');  // left of the window
}

TEST(VideoBios, TeletypeWritesAdvancesWrapsAndScrollsTheWholeScreen) {
    HeadlessPc pc;
    auto& m = pc.machine;
    // The last cell but one of the screen, so that "a" fills it, "b" fills the last cell, and the
    // step past that one causes the scroll.
    m.Video().SetCursorPosition(0, 24, 78);
    m.Memory().Write(m.Video().PageAddress(0), 'T');
    for (char c : std::string("ab"))
        m.Video().WriteTeletype(static_cast<uint8_t>(c));
    // "b" went into the last cell, so the screen scrolled by one row.
    EXPECT_EQ(CharAt(m, 24, 79), 'a');
    EXPECT_EQ(CharAt(m, 24, 80), 'b');
    EXPECT_EQ(m.Video().GetCursor(0).row, 24);
    EXPECT_EQ(m.Video().GetCursor(0).column, 0);
    // With the cursor already in column 0, neither the return nor the backspace may move it, and
    // the backspace must not go back to the row above.
    m.Video().WriteTeletype('\r');
    m.Video().WriteTeletype('\b');
    EXPECT_EQ(m.Video().GetCursor(0).column, 0);
    // Code 7 sounds the bell, which the host counts.
    m.Video().WriteTeletype(7);
    EXPECT_EQ(pc.host.Beeps(), 1u);
}

// The large text modes, set and read back: the size in the BIOS data area,
// as many pages as the colour segment holds, the cursor and scrolling up to
// the new edges, and the mouse driver's range at 8 units a cell.
TEST(VideoBios, ATextModeOfAnySizeIsSetThroughTheModeServiceAndReadBack) {
    struct Case {
        TextModeSize size;
        uint16_t pageBytes;
        uint8_t pages;
    };
    // In every row the page size is columns x rows x 2 taken up to a multiple of 2048: 120 x 40
    // needs 9600 bytes and gets 10240. The page count is how often that fits into 65536, six times
    // here, and at most 8: 81 x 25 would fit 16 times and still has 8.
    const Case cases[] = {
        {{80, 50}, 8192, 8},   {{120, 40}, 10240, 6},  {{132, 60}, 16384, 4},
        {{200, 60}, 24576, 2}, {{255, 100}, 51200, 1}, {{81, 25}, 4096, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows));
        HeadlessPc pc;
        auto& m = pc.machine;
        auto& video = m.Video();
        // A letter on the screen and a cursor away from the corner, so that the blanking and the
        // homing by the mode set can be seen further down.
        m.Memory().Write(video.PageAddress(0), 'Z');
        video.SetCursorPosition(0, 5, 5);
        ASSERT_TRUE(video.SetTextMode(c.size));
        EXPECT_EQ(m.Bda().Read16(BiosDataArea::kColumns), c.size.columns);
        EXPECT_EQ(m.Bda().Read8(BiosDataArea::kRowsMinusOne), c.size.rows - 1);
        EXPECT_EQ(m.Bda().Read16(BiosDataArea::kPageSize), c.pageBytes);
        EXPECT_EQ(video.GetVideoMode().mode, 3);
        EXPECT_EQ(video.GetVideoMode().columns, c.size.columns);
        EXPECT_EQ(video.Size(), c.size);
        EXPECT_EQ(video.PageCount(), c.pages);
        EXPECT_EQ(CellAt(m, 1, 1), 0x0720) << "the mode set blanks the screen";
        EXPECT_EQ(video.GetCursor(0).row, 0);
        EXPECT_EQ(video.GetCursor(0).column, 0);

        // The last page begins where the one before ends and lies inside the
        // memory; a page past it is refused.
        const uint8_t last = static_cast<uint8_t>(c.pages - 1);
        EXPECT_EQ(video.PageAddress(last).offset, last * c.pageBytes);
        // The address of the last cell's character byte; its attribute byte is one further, and
        // that one too must lie below the end of video memory. In 255 x 100 the page is 51000
        // bytes of cells, so the cell is at offset 50998.
        const uint32_t lastCell =
            video.PageAddress(last).Linear() + unsigned{c.size.columns} * c.size.rows * 2 - 2;
        EXPECT_LT(lastCell + 1, VideoMemory::kBase + VideoMemory::kSize);
        video.SetActivePage(last);
        EXPECT_EQ(video.GetVideoMode().activePage, last);
        // Pages count from 0, so the page count itself is the first number that does not exist,
        // and the active page stays as it was.
        video.SetActivePage(c.pages);
        EXPECT_EQ(video.GetVideoMode().activePage, last) << "a page the mode lacks";
        // The checks below read the page on display, so page 0, where the text is written, has to
        // be shown again.
        video.SetActivePage(0);

        // The bottom right cell: written by teletype, which scrolls the whole
        // screen from there.
        const uint8_t bottom = static_cast<uint8_t>(c.size.rows - 1);
        const uint8_t right = static_cast<uint8_t>(c.size.columns - 1);
        // The T in the top left corner is a mark: it must be gone once the screen has scrolled.
        video.SetCursorPosition(0, 0, 0);
        video.WriteTeletype('T');
        video.SetCursorPosition(0, bottom, right);
        video.WriteTeletype('X');
        // The X was written to the bottom row and then moved up with it, so it stands one row
        // higher, still in the last column.
        EXPECT_EQ(CharAt(m, c.size.rows - 1, c.size.columns), 'X');
        EXPECT_EQ(CharAt(m, c.size.rows, c.size.columns), ' ') << "scrolled at the last cell";
        EXPECT_EQ(CharAt(m, 1, 1), ' ') << "the top row went";
        EXPECT_EQ(video.GetCursor(0).row, bottom);
        // Clearing from corner to corner shows that the window reaches the new edges, not those of
        // 80 x 25.
        video.ScrollUp(0, 0x1F, 0, 0, bottom, right);
        EXPECT_EQ(CellAt(m, c.size.rows, c.size.columns), 0x1F20);
        EXPECT_EQ(CellAt(m, 1, 1), 0x1F20);

        // The mouse driver's virtual screen: 8 units a cell.
        auto& mouse = m.Mouse();
        mouse.Reset();
        EXPECT_EQ(mouse.VirtualWidth(), c.size.columns * 8);
        EXPECT_EQ(mouse.VirtualHeight(), c.size.rows * 8);
        // After a reset the pointer is in the middle, at half the range: 4 units for each column
        // and row, so 320, 200 in 80 x 50.
        EXPECT_EQ(mouse.GetStatus(), (MouseState{0, static_cast<uint16_t>(c.size.columns * 4),
                                                 static_cast<uint16_t>(c.size.rows * 4)}));
        // Far past both edges of every size here, so each axis must be held at its last unit: 639
        // and 399 in 80 x 50.
        mouse.Report({1, 60000, 60000});
        EXPECT_EQ(mouse.Pointer()->x, c.size.columns * 8 - 1) << "kept on the screen";
        EXPECT_EQ(mouse.Pointer()->y, c.size.rows * 8 - 1);
    }
}

TEST(VideoBios, SizesOutsideTheModesAndAdaptersWithoutThemAreRefused) {
    HeadlessPc pc;
    auto& video = pc.machine.Video();
    // One column too few, one row too few, one row too many, and a width of 40. A refused size
    // must leave the current one in place.
    for (const TextModeSize size : {TextModeSize{79, 25}, TextModeSize{80, 24},
                                    TextModeSize{132, 101}, TextModeSize{40, 25}}) {
        EXPECT_FALSE(video.SetTextMode(size)) << int(size.columns) << " x " << int(size.rows);
        EXPECT_EQ(video.Size(), kModeThreeSize);
    }
    // These adapters refuse even a size that the default machine takes, so the refusal comes from
    // the adapter.
    for (const DisplayAdapter adapter :
         {DisplayAdapter::Mda, DisplayAdapter::Cga, DisplayAdapter::EgaColor,
          DisplayAdapter::McgaColor, DisplayAdapter::VgaMono}) {
        HeadlessPc other(MachineConfig{.adapter = adapter});
        EXPECT_FALSE(other.machine.Video().SetTextMode({120, 40}));
        EXPECT_EQ(other.machine.Video().Size(), kModeThreeSize);
    }
}

// The display's size as the BIOS reads it: the terminal's, within the range
// of the modes.
TEST(VideoBios, TheDisplaysSizeIsTheHostsWithinTheModesRange) {
    struct Case {
        int columns, rows;
        TextModeSize read;
    };
    // Columns and rows are limited each on its own: 80 x 24 keeps its width and gets 25 rows, 300
    // x 120 comes down to 255 x 100.
    const Case cases[] = {
        {120, 40, {120, 40}},   {80, 24, {80, 25}},     {60, 20, {80, 25}},
        {300, 120, {255, 100}}, {255, 100, {255, 100}}, {200, 60, {200, 60}},
    };
    for (const Case& c : cases) {
        HeadlessPc pc;
        // Set after the machine was built, so the size must be read from the host at the time of
        // the call and not kept from the start.
        pc.host.SetDisplaySize(c.columns, c.rows);
        EXPECT_EQ(pc.machine.Video().ReadDisplaySize(), c.read) << c.columns << " x " << c.rows;
    }
}

// Mode 3 again after a large mode is mode 3 as the machine started in it,
// byte for byte in the data area's video fields and cell for cell on the
// screen; and mode 7 on a monochrome adapter likewise.
TEST(VideoBios, ModeThreeAgainIsThePowerOnModeCellForCell) {
    for (const DisplayAdapter adapter : {DisplayAdapter::VgaColor, DisplayAdapter::Mda}) {
        // The measure is a second machine that has only been started, so no expected bytes need to
        // be written out here.
        HeadlessPc fresh(MachineConfig{.adapter = adapter});
        HeadlessPc pc(MachineConfig{.adapter = adapter});
        auto& video = pc.machine.Video();
        const uint8_t mode = pc.machine.Adapter().textMode;
        // An adapter without large modes skips this step and goes through the rest of the test in
        // its own text mode.
        if (video.HasLargeTextModes()) {
            ASSERT_TRUE(video.SetTextMode({200, 60}));
        }
        // The cursor place, its shape and a letter are traces of use which the mode set below must
        // wipe out.
        video.SetCursorPosition(0, 50, 150);
        video.SetCursorShape(0x20, 0x00);
        video.WriteTeletype('Q');
        video.SetVideoMode(mode);
        for (uint16_t offset = 0x49; offset < 0x67; ++offset)
            EXPECT_EQ(pc.machine.Bda().Read8(offset), fresh.machine.Bda().Read8(offset)) << offset;
        // The row count is kept further on in the data area than the range compared above, so it
        // is checked on its own.
        EXPECT_EQ(pc.machine.Bda().Read8(BiosDataArea::kRowsMinusOne), 24);
        EXPECT_EQ(CharacterPicture(pc.machine), CharacterPicture(fresh.machine));
        EXPECT_EQ(AttributePicture(pc.machine), AttributePicture(fresh.machine));
        // Memory().Data() begins at VideoMemory::kBase, so the colour segment's address is turned
        // into an offset from there. Comparing the whole colour area takes in the pages that the
        // two pictures do not show.
        const uint32_t colour = 0xB8000 - VideoMemory::kBase;
        EXPECT_TRUE(std::equal(pc.machine.Memory().Data() + colour,
                               pc.machine.Memory().Data() + colour + VideoMemory::kColorBytes,
                               fresh.machine.Memory().Data() + colour))
            << "every page blanked";
    }
}

TEST(VideoBios, ModeSetWithBitSevenKeepsVideoMemory) {
    HeadlessPc pc;
    auto& m = pc.machine;
    m.Memory().Write(m.Video().PageAddress(0), 'K');
    // 0x83 is mode 3 with bit 7 added. The same mode without the bit, set next, blanks the screen,
    // which shows that the bit made the difference.
    m.Video().SetVideoMode(0x83);
    EXPECT_EQ(CharAt(m, 1, 1), 'K');
    m.Video().SetVideoMode(3);
    EXPECT_EQ(CharAt(m, 1, 1), ' ');
    // Put back after the blanking, so that a mode 7 wrongly accepted would show as a lost letter.
    m.Memory().Write(m.Video().PageAddress(0), 'K');
    m.Video().SetVideoMode(7);  // not this adapter's: nothing happens
    EXPECT_EQ(CharAt(m, 1, 1), 'K');
    EXPECT_EQ(m.Video().GetVideoMode().mode, 3);
}

}  // namespace
}  // namespace orvante
