/*
 * Answers the INT 10h text calls from state kept elsewhere: mode, active page, cursor and page
 * layout in the BIOS data area, characters and attributes in video memory, display codes in the
 * machine's adapter record. The cursor and page calls only read or write data area fields.
 * PageAddress turns a page number into a far pointer, from which ScrollUp and WriteTeletype work
 * out their cells. WriteTeletype ties the rest together: it fetches the cursor, writes or moves,
 * calls ScrollUp at the bottom row and stores the cursor once at the end.
 */
#include "platform/video_bios.h"

#include "platform/machine.h"

namespace orvante {

namespace {
constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColorSegment = 0xB800;
}  // namespace

VideoModeInfo VideoBios::GetVideoMode() {
    pc_.NoteWork();
    auto& bda = pc_.Bda();
    return {bda.Read8(BiosDataArea::kVideoMode), bda.Read8(BiosDataArea::kColumns),
            bda.Read8(BiosDataArea::kActivePage)};
}

void VideoBios::SetActivePage(uint8_t page) {
    pc_.NoteWork();
    auto& bda = pc_.Bda();
    // Masking with 7 keeps the number within eight pages, so 9 selects page 1.
    bda.Write8(BiosDataArea::kActivePage, page & 7);
    // The start offset must follow the page number: with a page size of 4096, page 2 starts at
    // 8192.
    bda.Write16(BiosDataArea::kPageStart,
                static_cast<uint16_t>((page & 7) * bda.Read16(BiosDataArea::kPageSize)));
}

CursorInfo VideoBios::GetCursor(uint8_t page) {
    pc_.NoteWork();
    auto& bda = pc_.Bda();
    // Each page has its own word, row in the high byte and column in the low one: 050Ah is row 5,
    // column 10.
    const uint16_t position =
        bda.Read16(static_cast<uint16_t>(BiosDataArea::kCursorPositions + 2 * (page & 7)));
    const uint16_t shape = bda.Read16(BiosDataArea::kCursorShape);
    return {static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position),
            static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape)};
}

void VideoBios::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
    pc_.NoteWork();
    pc_.Bda().Write16(static_cast<uint16_t>(BiosDataArea::kCursorPositions + 2 * (page & 7)),
                      static_cast<uint16_t>(row << 8 | column));
}

void VideoBios::SetCursorShape(uint8_t startLine, uint8_t endLine) {
    pc_.NoteWork();
    pc_.Bda().Write16(BiosDataArea::kCursorShape, static_cast<uint16_t>(startLine << 8 | endLine));
}

DisplayCombination VideoBios::ReadDisplayCombination() {
    pc_.NoteWork();
    const auto& a = pc_.Adapter();
    if (!a.combinationSupported) return {0x00, 0x00, 0x00};
    return {0x1A, a.activeDisplayCode, 0x00};
}

EgaInformation VideoBios::GetEgaInformation() {
    pc_.NoteWork();
    const auto& a = pc_.Adapter();
    if (!a.egaBios) return {0x00, 0x10, 0x00, 0x00};
    return {a.egaMonochrome, 0x03, 0x00, a.egaSwitches};
}

// Mode 7 selects the monochrome segment, any other mode the colour one.
FarPointer VideoBios::PageAddress(uint8_t page) const {
    const auto& bda = pc_.Bda();
    const uint16_t segment =
        bda.Read8(BiosDataArea::kVideoMode) == 7 ? kMonoSegment : kColorSegment;
    return {segment, static_cast<uint16_t>((page & 7) * bda.Read16(BiosDataArea::kPageSize))};
}

uint8_t VideoBios::Rows() const {
    return static_cast<uint8_t>(pc_.Bda().Read8(BiosDataArea::kRowsMinusOne) + 1);
}

void VideoBios::ScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                         uint8_t right) {
    pc_.NoteWork();
    const uint8_t columns = pc_.Bda().Read8(BiosDataArea::kColumns);
    const FarPointer page = PageAddress(pc_.Bda().Read8(BiosDataArea::kActivePage));
    // A cell takes two bytes, so with 80 columns row 1, column 0 lies 160 bytes into the page.
    auto cellAt = [&](unsigned row, unsigned column) {
        return FarPointer{page.segment,
                          static_cast<uint16_t>(page.offset + (row * columns + column) * 2)};
    };
    const unsigned height = bottom - top + 1u;
    // A count of 0 becomes the full height, so every source row falls below the window and is
    // blanked; left at 0, each row would be copied onto itself.
    if (lines == 0 || lines >= height) lines = static_cast<uint8_t>(height);
    auto& memory = pc_.Memory();
    // Rows go from top to bottom because each source lies below its destination and must be read
    // before it is overwritten.
    for (unsigned row = top; row <= bottom; ++row) {
        for (unsigned column = left; column <= right; ++column) {
            const unsigned from = row + lines;
            const uint16_t cell = from <= bottom ? memory.ReadCell(cellAt(from, column))
                                                 : static_cast<uint16_t>(attr << 8 | ' ');
            memory.WriteCell(cellAt(row, column), cell);
        }
    }
}

void VideoBios::WriteTeletype(uint8_t character) {
    pc_.NoteWork();
    auto& bda = pc_.Bda();
    const uint8_t page = bda.Read8(BiosDataArea::kActivePage);
    const uint8_t columns = bda.Read8(BiosDataArea::kColumns);
    const uint8_t lastRow = static_cast<uint8_t>(Rows() - 1);
    CursorInfo cursor = GetCursor(page);
    unsigned row = cursor.row, column = cursor.column;
    const FarPointer base = PageAddress(page);
    auto cellAt = [&](unsigned r, unsigned c) {
        return FarPointer{base.segment, static_cast<uint16_t>(base.offset + (r * columns + c) * 2)};
    };
    // Changes only the local row; at the last row the text moves up instead and the row stays.
    auto lineFeed = [&] {
        if (row < lastRow) {
            ++row;
            return;
        }
        // The new bottom row takes the attribute of the cell at the cursor.
        const uint8_t attr = static_cast<uint8_t>(pc_.Memory().ReadCell(cellAt(row, column)) >> 8);
        ScrollUp(1, attr, 0, 0, lastRow, static_cast<uint8_t>(columns - 1));
    };
    switch (character) {
        case 7:
            pc_.GetHost().Beep();
            break;
        // Backspace moves without erasing and stops at column 0.
        case 8:
            if (column > 0) --column;
            break;
        case 13:
            column = 0;
            break;
        case 10:
            lineFeed();
            break;
        default:
            // Only the character byte is written, so the cell keeps its attribute.
            pc_.Memory().Write(cellAt(row, column), character);
            // Wrapping is immediate: with 80 columns, a character in column 79 of the last row
            // scrolls the screen at once, and the new row's attribute comes from column 0.
            if (++column >= columns) {
                column = 0;
                lineFeed();
            }
    }
    SetCursorPosition(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

}  // namespace orvante
