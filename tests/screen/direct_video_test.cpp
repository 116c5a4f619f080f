/*
 * Checks the routines that work on text video memory directly: finding a cell's address, reading,
 * writing, filling and copying cells, and waiting for the retrace. An address from CellAddress or
 * ColourCell is handed to an operation by reference; the operation moves it past what it handled,
 * so calls can be chained. Expected contents are written and read back through ColourCell, PutText
 * and TextAt, which don't use the routines under test. The retrace tests run DetectAdapter first
 * and then look at the port counters, because the need to wait depends on the adapter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "headless/headless_host.h"
#include "screen/direct_video.h"

namespace orvante {
namespace {

// Page 0 of the colour segment, by plain arithmetic, independent of the code
// under test.
FarPointer ColourCell(int row, int column, int columns = 80) {
    return {0xB800, static_cast<uint16_t>(((row - 1) * columns + (column - 1)) * 2)};
}

void PutText(Machine& pc, int row, int column, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i)
        pc.Memory().WriteCell(ColourCell(row, column + static_cast<int>(i)),
                              static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(text[i])));
}

std::string TextAt(Machine& pc, int row, int column, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>(pc.Memory().Read(ColourCell(row, column + i)));
    return text;
}

// The offset is the low byte of row - 1 times the bytes per row, plus twice column - 1. Row 25,
// column 80 gives 24 * 160 + 158 = 3998. Row 257 has a low byte of 0 and lands in the first row,
// so column 3 gives 4. With 128 columns a row takes 256 bytes, which would become 0 if it were cut
// to 8 bits.
TEST(CellAddress, RowTimesBytesPerRowPlusTwiceTheColumn) {
    struct Case {
        uint8_t columns;
        int16_t row, column;
        uint16_t offset;
    };
    const Case cases[] = {
        {80, 1, 1, 0},
        {80, 1, 80, 158},
        {80, 2, 1, 160},
        {80, 25, 80, 3998},
        {40, 2, 1, 80},
        {40, 25, 40, 24 * 80 + 78},
        // The product is 8 by 8 bits into 16: large rows are not cut to 8 bits.
        {80, 201, 1, 200 * 160},
        // Only the low byte of row - 1 takes part.
        {80, 257, 3, 4},
        // Bytes per row is a word: the large text modes' rows of 128 to 255
        // columns are not cut to 8 bits.
        {128, 5, 2, 4 * 256 + 2},
        {255, 100, 255, 99 * 510 + 508},
    };
    for (const auto& c : cases) {
        HeadlessPc pc(MachineConfig{.columns = c.columns});
        const FarPointer at = CellAddress(pc.machine, c.row, c.column, VideoPage::Zero);
        // The column count is a uint8_t, which a stream would print as a character without the
        // conversion to int.
        EXPECT_EQ(at.segment, 0xB800) << int(c.columns) << " " << c.row << "," << c.column;
        EXPECT_EQ(at.offset, c.offset) << int(c.columns) << " " << c.row << "," << c.column;
    }
}

TEST(CellAddress, ReadsTheColumnCountAtEveryCall) {
    HeadlessPc pc;
    EXPECT_EQ(CellAddress(pc.machine, 3, 1, VideoPage::Zero).offset, 320);
    EXPECT_EQ(BytesPerRow(pc.machine), 160);
    // Changes the count behind the routine's back. Row 3 starts at 2 * 160 = 320 and then at 2 *
    // 80 = 160, so a remembered count would give the old answer.
    pc.machine.Bda().Write16(BiosDataArea::kColumns, 40);
    EXPECT_EQ(CellAddress(pc.machine, 3, 1, VideoPage::Zero).offset, 160);
    EXPECT_EQ(BytesPerRow(pc.machine), 80);
}

TEST(CellAddress, TheActivePageAddsPageSizeParagraphsToTheSegment) {
    HeadlessPc pc;
    pc.machine.Video().SetActivePage(2);
    const uint16_t pageSize = pc.machine.Bda().Read16(BiosDataArea::kPageSize);
    // The segments below rest on this number, so the test stops here if it differs: 4096 bytes are
    // 256 paragraphs of 16, and page 2 starts 512 paragraphs after page 0.
    ASSERT_EQ(pageSize, 4096);
    const FarPointer active = CellAddress(pc.machine, 2, 3, VideoPage::Active);
    const FarPointer zero = CellAddress(pc.machine, 2, 3, VideoPage::Zero);
    EXPECT_EQ(active, (FarPointer{0xB800 + 2 * 256, 164}));
    EXPECT_EQ(zero, (FarPointer{0xB800, 164}));
    // The same cell the BIOS shows for that page.
    EXPECT_EQ(active.Linear(), pc.machine.Video().PageAddress(2).Linear() + 164);

    // A page size that is not a whole number of paragraphs is truncated.
    pc.machine.Bda().Write16(BiosDataArea::kPageSize, 4000);
    EXPECT_EQ(CellAddress(pc.machine, 1, 1, VideoPage::Active).segment, 0xB800 + 2 * 250);
}

// Each case starts from "ABCDEF" in attribute 0x17 with the address at column 2. A byte operation
// moves the address by 1 and a cell operation by 2 per cell, so three cells of text move it by 6.
// The attribute of column 2 shows whether an operation wrote whole cells or, as the byte write
// does, the character alone.
TEST(CellOperations, EachReadsOrWritesItsBytesAndMovesTheAddress) {
    struct Case {
        const char* what;
        std::function<void(Machine&, FarPointer&)> run;
        int advance;      // bytes the address moves
        std::string row;  // characters of row 1, columns 1 to 6, afterwards
        uint8_t attrOfColumn2;
    };
    const uint8_t text[] = {'x', 'y', 'z'};
    const Case cases[] = {
        {"read byte", [](Machine& pc, FarPointer& at) { EXPECT_EQ(VideoReadByte(pc, at), 'B'); }, 1,
         "ABCDEF", 0x17},
        {"read attribute byte",
         [](Machine& pc, FarPointer& at) {
             // Steps onto the attribute byte and back again afterwards, so the net movement is the
             // single byte of the read itself.
             at.offset = static_cast<uint16_t>(at.offset + 1);
             EXPECT_EQ(VideoReadByte(pc, at), 0x17);
             at.offset = static_cast<uint16_t>(at.offset - 1);
         },
         1, "ABCDEF", 0x17},
        {"read cell", [](Machine& pc, FarPointer& at) { EXPECT_EQ(VideoReadCell(pc, at), 0x1742); },
         2, "ABCDEF", 0x17},
        {"write byte", [](Machine& pc, FarPointer& at) { VideoWriteByte(pc, at, 'q'); }, 1,
         "AqCDEF", 0x17},
        {"write cell", [](Machine& pc, FarPointer& at) { VideoWriteCell(pc, at, 0x4E71); }, 2,
         "AqCDEF", 0x4E},
        {"write text",
         [&](Machine& pc, FarPointer& at) {
             // The source pointer is advanced along with the address, so a separate variable is
             // passed and then checked to be three bytes on.
             const uint8_t* source = text;
             VideoWriteText(pc, at, source, 3, 0x2F);
             EXPECT_EQ(source, text + 3);
         },
         6, "AxyzEF", 0x2F},
        {"fill cells", [](Machine& pc, FarPointer& at) { VideoFillCells(pc, at, 0x302E, 4); }, 8,
         "A....F", 0x30},
        {"copy cells",
         [](Machine& pc, FarPointer& at) {
             // Source columns 4 to 6 and target columns 2 to 4 share column 4. Going upwards, 'D'
             // is read from there before 'F' is written over it.
             FarPointer from = ColourCell(1, 4);
             VideoCopyCells(pc, from, at, 3);
             EXPECT_EQ(from, ColourCell(1, 7));
         },
         6, "ADEFEF", 0x17},
    };
    for (const auto& c : cases) {
        HeadlessPc pc;
        PutText(pc.machine, 1, 1, "ABCDEF", 0x17);
        FarPointer at = CellAddress(pc.machine, 1, 2, VideoPage::Zero);
        const FarPointer start = at;
        c.run(pc.machine, at);
        EXPECT_EQ(at.offset, start.offset + c.advance) << c.what;
        EXPECT_EQ(at.segment, start.segment) << c.what;
        EXPECT_EQ(TextAt(pc.machine, 1, 1, 6), c.row) << c.what;
        EXPECT_EQ(pc.machine.Memory().ReadCell(ColourCell(1, 2)) >> 8, c.attrOfColumn2) << c.what;
        // Nothing outside the six cells is touched.
        EXPECT_EQ(pc.machine.Memory().ReadCell(ColourCell(1, 7)), 0x0720) << c.what;
    }
}

TEST(CellOperations, DescendingCopyShiftsCellsRightWithoutSmearing) {
    // The line editor opens a gap for an inserted character this way.
    HeadlessPc pc;
    PutText(pc.machine, 2, 1, "ABCDE", 0x1E);
    // Both addresses start at the highest cell. 'D' goes to column 5 first, then 'C' to 4, 'B' to
    // 3 and 'A' to 2, so each cell is read before it is overwritten. Working upwards from column 1
    // would spread 'A' over the whole range.
    FarPointer from = ColourCell(2, 4);
    FarPointer to = ColourCell(2, 5);
    VideoCopyCells(pc.machine, from, to, 4, Direction::Descending);
    EXPECT_EQ(TextAt(pc.machine, 2, 1, 6), "AABCD ");
    // Four cells of two bytes: the address ends one cell below the last one read. For column 4
    // that is 166 - 8 = 158, the last cell of row 1.
    EXPECT_EQ(from.offset, ColourCell(2, 4).offset - 8);
    EXPECT_EQ(to.offset, ColourCell(2, 5).offset - 8);
}

TEST(CellOperations, DescendingFillAndTextStepDown) {
    HeadlessPc pc;
    PutText(pc.machine, 1, 1, "ABCDE", 0x1E);
    // The fill covers columns 5 and 4 and leaves the address at column 3, where the text below
    // carries on.
    FarPointer at = ColourCell(1, 5);
    VideoFillCells(pc.machine, at, 0x1E2A, 2, Direction::Descending);
    EXPECT_EQ(TextAt(pc.machine, 1, 1, 5), "ABC**");
    EXPECT_EQ(at, ColourCell(1, 3));

    const uint8_t text[] = {'1', '2', '3'};
    // Starts at the last character, since the source steps down too: '3' goes to column 3 and '2'
    // to column 2. The pointer ends on '1', which is not written.
    const uint8_t* source = text + 2;
    VideoWriteText(pc.machine, at, source, 2, 0x1E, Direction::Descending);
    EXPECT_EQ(TextAt(pc.machine, 1, 1, 5), "A23**");
    EXPECT_EQ(source, text);
    EXPECT_EQ(at, ColourCell(1, 1));
}

TEST(CellOperations, CountedOperationsWithNoCellsChangeNothing) {
    // The colour graphics adapter is chosen because an access there raises the interrupts-off
    // count, so even a stray access that changed no cell would show.
    HeadlessPc pc(MachineConfig{.adapter = DisplayAdapter::Cga});
    PutText(pc.machine, 1, 1, "ABC", 0x1E);
    DetectAdapter(pc.machine);
    const uint64_t cli = pc.machine.Ports().CliCount();
    FarPointer at = ColourCell(1, 1), from = ColourCell(1, 2);
    const uint8_t text[] = {'z'};
    const uint8_t* source = text;
    VideoWriteText(pc.machine, at, source, 0, 0x70);
    VideoFillCells(pc.machine, at, 0x7000, 0);
    VideoCopyCells(pc.machine, from, at, 0);
    VideoCopyCells(pc.machine, from, at, 0, Direction::Descending);
    EXPECT_EQ(at, ColourCell(1, 1));
    EXPECT_EQ(from, ColourCell(1, 2));
    EXPECT_EQ(source, text);
    EXPECT_EQ(TextAt(pc.machine, 1, 1, 3), "ABC");
    EXPECT_EQ(pc.machine.Ports().CliCount(), cli);
}

// Every single access on the colour graphics adapter waits for a retrace with
// interrupts held off; the held-off count is the number of accesses.
TEST(RetraceRule, TheColourGraphicsAdapterPollsForEveryAccessAndNoOtherAdapterPolls) {
    struct Operation {
        const char* what;
        std::function<void(Machine&)> run;
        // A character and attribute moved together count as one access, so a cell costs the same
        // as a byte, while copying a cell costs two.
        uint64_t accesses;
    };
    const Operation operations[] = {
        {"read byte",
         [](Machine& pc) {
             FarPointer at = ColourCell(1, 1);
             VideoReadByte(pc, at);
         },
         1},
        {"read cell",
         [](Machine& pc) {
             FarPointer at = ColourCell(1, 1);
             VideoReadCell(pc, at);
         },
         1},
        {"write byte",
         [](Machine& pc) {
             FarPointer at = ColourCell(1, 1);
             VideoWriteByte(pc, at, 'a');
         },
         1},
        {"write cell",
         [](Machine& pc) {
             FarPointer at = ColourCell(1, 1);
             VideoWriteCell(pc, at, 0x0761);
         },
         1},
        {"write text of 5",
         [](Machine& pc) {
             FarPointer at = ColourCell(1, 1);
             const uint8_t text[] = "hello";
             // The count of 5 leaves out the zero byte that ends the literal.
             const uint8_t* source = text;
             VideoWriteText(pc, at, source, 5, 0x07);
         },
         5},
        {"fill 7 cells",
         [](Machine& pc) {
             FarPointer at = ColourCell(1, 1);
             VideoFillCells(pc, at, 0x0720, 7);
         },
         7},
        {"copy 3 cells (a read and a write each)",
         [](Machine& pc) {
             FarPointer from = ColourCell(2, 1), to = ColourCell(1, 1);
             VideoCopyCells(pc, from, to, 3);
         },
         6},
    };
    for (const auto& op : operations) {
        for (const DisplayAdapter adapter : {DisplayAdapter::Cga, DisplayAdapter::VgaColor,
                                             DisplayAdapter::McgaColor, DisplayAdapter::EgaColor}) {
            HeadlessPc pc(MachineConfig{.adapter = adapter});
            DetectAdapter(pc.machine);
            auto& ports = pc.machine.Ports();
            // Taken after DetectAdapter, so whatever detection itself did is not charged to the
            // operation.
            const uint64_t cli = ports.CliCount();
            const uint64_t mono = ports.ReadCount(IoPorts::kMonoStatus);
            op.run(pc.machine);
            const bool cga = adapter == DisplayAdapter::Cga;
            EXPECT_EQ(ports.CliCount() - cli, cga ? op.accesses : 0) << op.what;
            // At least one read to see a line and one to see the retrace.
            if (cga)
                EXPECT_GE(ports.ReadCount(IoPorts::kColorStatus), 2 * op.accesses) << op.what;
            else
                EXPECT_EQ(ports.ReadCount(IoPorts::kColorStatus), 0u) << op.what;
            EXPECT_EQ(ports.ReadCount(IoPorts::kMonoStatus), mono) << op.what;
            // Interrupts have to be back on after the operation, whether or not it held them off.
            EXPECT_TRUE(ports.InterruptsEnabled()) << op.what;
        }
    }
}

TEST(RetraceRule, OnlyTheLowByteOfTheRetracePortCounts) {
    HeadlessPc pc;
    DetectAdapter(pc.machine);
    // The word is not zero but its low byte is, and that has to mean no waiting. It is set after
    // DetectAdapter so that the write below works with this value.
    VideoState(pc.machine).RetracePort = 0x0300;
    FarPointer at = ColourCell(1, 1);
    VideoWriteCell(pc.machine, at, 0x0741);
    EXPECT_EQ(pc.machine.Ports().CliCount(), 0u);
    // Leaving out the wait must not leave out the write.
    EXPECT_EQ(pc.machine.Memory().ReadCell(ColourCell(1, 1)), 0x0741);
}

}  // namespace
}  // namespace orvante
