/*
 * Does the work of a PC's video BIOS for text modes. The screen's size, active page, cursors and
 * mode live in the BIOS data area, and the cells in the adapter's memory; the methods read both
 * afresh on each call. StartMode fills the data area, so it has to run before the paging,
 * scrolling and teletype methods give sensible results. Teletype output builds on the others: it
 * finds the page with PageAddress, scrolls with ScrollUp and stores the cursor with
 * SetCursorPosition. Most calls note work, which keeps the host from treating the program as idle.
 */
#include "platform/video_bios.h"

#include "platform/machine.h"

namespace orvante {

namespace {
constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColorSegment = 0xB800;
constexpr uint32_t kMonoBytes = 0x8000;
// Bit 7 of a requested mode number: set the mode but leave the screen's contents.
constexpr uint8_t kKeepMemory = 0x80;
// The data area has a cursor position for each of these pages. The page & 7 masks below rely on
// this being 8.
constexpr uint8_t kMostPages = 8;
}  // namespace

// Resets the data area as a whole, so that no page, cursor or size of the former mode is left to
// disagree with the new one. The memory is cleared only when blank is set.
void VideoBios::StartMode(uint8_t mode, TextModeSize size, bool blank) {
    pc_.NoteWork();
    auto& bda = pc_.Bda();
    bda.Write8(BiosDataArea::kVideoMode, mode);
    bda.Write16(BiosDataArea::kColumns, size.columns);
    bda.Write8(BiosDataArea::kRowsMinusOne, static_cast<uint8_t>(size.rows - 1));
    bda.Write16(BiosDataArea::kPageSize, TextPageBytes(size));
    bda.Write8(BiosDataArea::kActivePage, 0);
    bda.Write16(BiosDataArea::kPageStart, 0);
    for (uint8_t page = 0; page < kMostPages; ++page)
        bda.Write16(static_cast<uint16_t>(BiosDataArea::kCursorPositions + 2 * page), 0);
    // The power-on cursor: an underline on the last two lines of the cell.
    bda.Write16(BiosDataArea::kCursorShape, mode == kMonoTextMode ? 0x0B0C : 0x0607);
    if (!blank) return;
    // Blanks in white on black on every page of the adapter's memory.
    const bool mono = mode == kMonoTextMode;
    // A segment times 16 is its physical address: 0xB800 gives 0xB8000. Taking off the base turns
    // that into an index into the memory array.
    const uint32_t first = (mono ? kMonoSegment : kColorSegment) * 16u - VideoMemory::kBase;
    const uint32_t bytes = mono ? kMonoBytes : VideoMemory::kColorBytes;
    uint8_t* memory = pc_.Memory().Data();
    for (uint32_t i = first; i < first + bytes; i += 2) {
        memory[i] = ' ';
        memory[i + 1] = 0x07;
    }
}

// 0x83 asks for mode 3 with the memory kept: number is 3 and blank is false. A mode other than the
// adapter's own text mode changes nothing. The size goes back to that of mode 3, also after
// SetTextMode has set a larger one.
void VideoBios::SetVideoMode(uint8_t mode) {
    const uint8_t number = mode & static_cast<uint8_t>(~kKeepMemory);
    if (number != pc_.Adapter().textMode) return;
    StartMode(number, kModeThreeSize, (mode & kKeepMemory) == 0);
}

bool VideoBios::HasLargeTextModes() const {
    const AdapterAnswers& a = pc_.Adapter();
    return a.textMode == kColorTextMode && a.combinationSupported && a.egaBios;
}

// A refused size returns false before anything is written, so the current mode stays as it was. An
// accepted one always clears the screen.
bool VideoBios::SetTextMode(TextModeSize size) {
    if (size.columns < kModeThreeSize.columns || size.rows < kModeThreeSize.rows ||
        size.rows > kLargestTextMode.rows || !HasLargeTextModes()) {
        return false;
    }
    // The mode byte says colour text in every size: the segment, the cursor's
    // cell and the page rule are those of mode 3.
    StartMode(kColorTextMode, size, true);
    return true;
}

TextModeSize VideoBios::ReadDisplaySize() {
    // No work noted: a program that watches the display's size while it
    // waits for a key still lets the host sleep.
    const DisplayCells cells = pc_.GetHost().DisplaySize();
    // Clamps while the value is still an int. Narrowed first, a display 300 columns wide would
    // come out as 44.
    auto within = [](int value, uint8_t least, uint8_t most) {
        return static_cast<uint8_t>(value < least ? least : value > most ? most : value);
    };
    return {within(cells.columns, kModeThreeSize.columns, kLargestTextMode.columns),
            within(cells.rows, kModeThreeSize.rows, kLargestTextMode.rows)};
}

uint8_t VideoBios::Columns() const {
    return pc_.Bda().Read8(BiosDataArea::kColumns);
}

// Whole pages that fit the adapter's memory, from 1 to 8. In the mono mode with pages of 4096
// bytes, 0x8000 / 4096 gives 8.
uint8_t VideoBios::PageCount() const {
    const uint16_t pageBytes = pc_.Bda().Read16(BiosDataArea::kPageSize);
    const uint32_t memory = pc_.Bda().Read8(BiosDataArea::kVideoMode) == kMonoTextMode
                                ? kMonoBytes
                                : VideoMemory::kColorBytes;
    // The page size comes from memory that may hold zero, which must not reach the division.
    if (pageBytes == 0) return 1;
    const uint32_t pages = memory / pageBytes;
    return static_cast<uint8_t>(pages < 1 ? 1 : pages > kMostPages ? kMostPages : pages);
}

VideoModeInfo VideoBios::GetVideoMode() {
    pc_.NoteWork();
    auto& bda = pc_.Bda();
    return {bda.Read8(BiosDataArea::kVideoMode), bda.Read8(BiosDataArea::kColumns),
            bda.Read8(BiosDataArea::kActivePage)};
}

// A page past PageCount is ignored. The start is kept in bytes: page 2 with pages of 4096 bytes
// starts at 8192.
void VideoBios::SetActivePage(uint8_t page) {
    pc_.NoteWork();
    if (page >= PageCount()) return;
    auto& bda = pc_.Bda();
    bda.Write8(BiosDataArea::kActivePage, page & 7);
    bda.Write16(BiosDataArea::kPageStart,
                static_cast<uint16_t>((page & 7) * bda.Read16(BiosDataArea::kPageSize)));
}

// Each word holds two values, the row or start line in the high byte and the column or end line in
// the low one. Positions are kept per page, while one shape serves them all. Page numbers wrap at
// 8, so 9 means page 1.
CursorInfo VideoBios::GetCursor(uint8_t page) {
    pc_.NoteWork();
    auto& bda = pc_.Bda();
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

// The first value tells whether the adapter answers this call at all: 0x1A when it does, 0 when it
// does not.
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

FarPointer VideoBios::PageAddress(uint8_t page) const {
    const auto& bda = pc_.Bda();
    const uint16_t segment =
        bda.Read8(BiosDataArea::kVideoMode) == kMonoTextMode ? kMonoSegment : kColorSegment;
    return {segment, static_cast<uint16_t>((page & 7) * bda.Read16(BiosDataArea::kPageSize))};
}

uint8_t VideoBios::Rows() const {
    return static_cast<uint8_t>(pc_.Bda().Read8(BiosDataArea::kRowsMinusOne) + 1);
}

// Moves a rectangle of the active page up, edges included, and fills the rows left free with
// blanks in attr. With rows 0 to 24 and one line, row 0 takes row 1, and row 24, whose source
// would be 25, is blanked.
void VideoBios::ScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                         uint8_t right) {
    pc_.NoteWork();
    const uint8_t columns = pc_.Bda().Read8(BiosDataArea::kColumns);
    const FarPointer page = PageAddress(pc_.Bda().Read8(BiosDataArea::kActivePage));
    auto cellAt = [&](unsigned row, unsigned column) {
        return FarPointer{page.segment,
                          static_cast<uint16_t>(page.offset + (row * columns + column) * 2)};
    };
    const unsigned height = bottom - top + 1u;
    // Zero lines means clear the rectangle. With lines equal to the height, each source row lies
    // below the bottom, so the loop writes only blanks.
    if (lines == 0 || lines >= height) lines = static_cast<uint8_t>(height);
    auto& memory = pc_.Memory();
    // Goes from the top down, so that each row is read before it is overwritten.
    for (unsigned row = top; row <= bottom; ++row) {
        for (unsigned column = left; column <= right; ++column) {
            const unsigned from = row + lines;
            const uint16_t cell = from <= bottom ? memory.ReadCell(cellAt(from, column))
                                                 : static_cast<uint16_t>(attr << 8 | ' ');
            memory.WriteCell(cellAt(row, column), cell);
        }
    }
}

// Writes at the active page's cursor and moves it on; bell, backspace, carriage return and line
// feed act without being drawn.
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
    auto lineFeed = [&] {
        if (row < lastRow) {
            ++row;
            return;
        }
        // The new bottom row takes the attribute of the cell at the cursor.
        const uint8_t attr = static_cast<uint8_t>(pc_.Memory().ReadCell(cellAt(row, column)) >> 8);
        // The cursor's row stays on the last line, as the text has moved up beneath it.
        ScrollUp(1, attr, 0, 0, lastRow, static_cast<uint8_t>(columns - 1));
    };
    switch (character) {
        case 7:
            pc_.GetHost().Beep();
            break;
        case 8:
            // Only moves the cursor: the character stays, and at column 0 nothing happens.
            if (column > 0) --column;
            break;
        case 13:
            column = 0;
            break;
        case 10:
            lineFeed();
            break;
        default:
            // Only the character is written, so the cell keeps its attribute.
            pc_.Memory().Write(cellAt(row, column), character);
            if (++column >= columns) {
                // Set before the line feed, so a scroll caused by a full line takes its attribute
                // from the first cell of the bottom row.
                column = 0;
                lineFeed();
            }
    }
    SetCursorPosition(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

}  // namespace orvante
