/*
 * Draws text, blanks, colours and boxes straight into text mode video memory, with rows and
 * columns counted from 1. The writers get a start cell from CellAddress and move through memory
 * with the Video operations, leaving the BIOS cursor where it was. PrintAtCursor and PaintRegion
 * work on the active page with the mouse cursor hidden; the other writers use page 0 and do not
 * touch the mouse.
 */
#include "screen/output_primitives.h"

#include "platform/machine.h"
#include "screen/direct_video.h"
#include "screen/mouse_cursor.h"
#include "screen/string_access.h"

namespace orvante {

namespace {

constexpr uint8_t kBlank = 0x20;

// Only the low byte is compared, so 255 and -1 both match.
bool KeepsColours(int16_t attr) {
    return static_cast<uint8_t>(attr) == kKeepAttribute;
}

// Stores one character at the address and moves past its cell; with the keep
// attribute only the character byte is touched.
void PutCharacter(Machine& pc, FarPointer& at, uint8_t character, int16_t attr) {
    if (KeepsColours(attr)) {
        VideoWriteByte(pc, at, character);
        // The byte write moved on by one, to the attribute; this skips it, so both branches
        // advance a whole cell.
        at.offset = static_cast<uint16_t>(at.offset + 1);
    } else {
        VideoWriteCell(pc, at, static_cast<uint16_t>(static_cast<uint8_t>(attr) << 8 | character));
    }
}

FarPointer Below(FarPointer at, uint16_t bytesPerRow) {
    return {at.segment, static_cast<uint16_t>(at.offset + bytesPerRow)};
}

// Counts both ends, so 1 to 25 gives 25, and last = first - 1 gives 0. The result is a byte: a
// last further below first wraps, as 5 to 3 gives 255.
uint8_t Span(int16_t first, int16_t last) {
    return static_cast<uint8_t>(last - first + 1);
}

// Every cell's attribute byte of a rectangle, row by row.
void PaintCells(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attr,
                VideoPage page) {
    const uint16_t bytesPerRow = BytesPerRow(pc);
    FarPointer rowStart = CellAddress(pc, top, left, page);
    const uint8_t rows = Span(top, bottom), columns = Span(left, right);
    for (uint8_t r = 0; r < rows; ++r) {
        // The attribute is the second byte of a cell, so the walk starts one byte in and skips a
        // character byte after each write.
        FarPointer at{rowStart.segment, static_cast<uint16_t>(rowStart.offset + 1)};
        for (uint8_t c = 0; c < columns; ++c) {
            // 255 has no keep meaning here; it is stored like any other attribute.
            VideoWriteByte(pc, at, static_cast<uint8_t>(attr));
            at.offset = static_cast<uint16_t>(at.offset + 1);
        }
        rowStart = Below(rowStart, bytesPerRow);
    }
}

struct BoxCharacters {
    uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};

BoxCharacters BoxStyle(int16_t style) {
    // Only the low byte counts, so 257 draws as style 1, and characters 1 to 4 cannot serve as
    // borders.
    const auto v = static_cast<uint8_t>(style);
    switch (v) {
        case 1:
            return {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9};
        case 2:
            return {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC};
        case 3:
            return {0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE};
        case 4:
            return {0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD};
        default:
            return {v, v, v, v, v, v};
    }
}

}  // namespace

void PrintAtCursor(Machine& pc, const std::string& text, int16_t attr) {
    if (VideoState(pc).VideoSegment == 0) DetectAdapter(pc);
    // The mouse driver puts back the cell it saved under its cursor, so the cursor must be off the
    // screen before cells change. The driver counts hides and shows, so each hide needs its
    // ShowMouse.
    HideMouse(pc);
    const uint8_t page = pc.Video().GetVideoMode().activePage;
    // Read from the active page, the same page CellAddress is asked for below.
    const CursorInfo cursor = pc.Video().GetCursor(page);
    FarPointer at = CellAddress(pc, static_cast<int16_t>(cursor.row + 1),
                                static_cast<int16_t>(cursor.column + 1), VideoPage::Active);
    // Cells follow each other row after row, so a long text runs on into the
    // next row.
    const StringBytes bytes = GetStringBytes(text);
    for (uint16_t i = 0; i < bytes.length; ++i)
        PutCharacter(pc, at, bytes.data[i], attr);
    ShowMouse(pc);
}

void PrintLineArray(Machine& pc, std::span<const std::string> lines, int16_t rows, int16_t startPos,
                    int16_t width, int16_t attr) {
    if (VideoState(pc).VideoSegment == 0) DetectAdapter(pc);
    // The block's top-left cell is page 0's cursor, whichever page is shown.
    const CursorInfo cursor = pc.Video().GetCursor(0);
    const uint16_t bytesPerRow = BytesPerRow(pc);
    FarPointer rowStart = CellAddress(pc, static_cast<int16_t>(cursor.row + 1),
                                      static_cast<int16_t>(cursor.column + 1), VideoPage::Zero);
    // s and e are offsets from 0, e being one past the last: startPos 3 and width 5 give 2 and 7.
    const auto s = static_cast<uint16_t>(startPos - 1);
    const auto e = static_cast<uint16_t>(s + width);
    const auto count = static_cast<uint8_t>(rows);
    for (uint8_t r = 0; r < count; ++r) {
        // Rows past the end of the array the caller handed over show blanks.
        const StringBytes bytes =
            r < lines.size() ? GetStringBytes(lines[r]) : StringBytes{nullptr, 0};
        FarPointer at = rowStart;
        uint16_t k = s;
        // The end is tested after a character is stored, so this expects a width of at least 1.
        while (k < bytes.length) {
            PutCharacter(pc, at, bytes.data[k], attr);
            if (++k == e) break;
        }
        // Pads what the text left over: "hello" from position 3 at width 5 shows "llo" and two
        // blanks. A text that ends before startPos leaves k at s, so the whole width is blanked.
        for (; k < e; ++k)
            PutCharacter(pc, at, kBlank, attr);
        rowStart = Below(rowStart, bytesPerRow);
    }
}

void ClearRegion(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right,
                 int16_t attr) {
    const uint16_t bytesPerRow = BytesPerRow(pc);
    FarPointer rowStart = CellAddress(pc, top, left, VideoPage::Zero);
    const uint8_t rows = Span(top, bottom), columns = Span(left, right);
    const auto blankCell = static_cast<uint16_t>(static_cast<uint8_t>(attr) << 8 | kBlank);
    for (uint8_t r = 0; r < rows; ++r) {
        FarPointer at = rowStart;
        // Filling stores whole cells and would replace the colours, so the keep attribute goes
        // character by character.
        if (KeepsColours(attr)) {
            for (uint8_t c = 0; c < columns; ++c)
                PutCharacter(pc, at, kBlank, attr);
        } else {
            VideoFillCells(pc, at, blankCell, columns);
        }
        rowStart = Below(rowStart, bytesPerRow);
    }
}

void PaintRegion(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right,
                 int16_t attr) {
    if (VideoState(pc).VideoSegment == 0) DetectAdapter(pc);
    HideMouse(pc);
    PaintCells(pc, top, left, bottom, right, attr, VideoPage::Active);
    ShowMouse(pc);
}

// Unlike PaintRegion, this paints page 0 whichever page is shown and leaves hiding the mouse to
// the caller.
void PaintRegionRaw(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right,
                    int16_t attr) {
    PaintCells(pc, top, left, bottom, right, attr, VideoPage::Zero);
}

void DrawBox(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
             int16_t attr) {
    const BoxCharacters box = BoxStyle(style);
    const uint16_t bytesPerRow = BytesPerRow(pc);
    const uint8_t rows = Span(top, bottom), columns = Span(left, right);
    const FarPointer topLeft = CellAddress(pc, top, left, VideoPage::Zero);
    // Both corners are stored whatever the width, so a box needs at least two columns; with 10
    // columns the loop adds the 8 cells between them.
    auto horizontalLine = [&](FarPointer at, uint8_t first, uint8_t last) {
        PutCharacter(pc, at, first, attr);
        for (uint8_t c = 2; c < columns; ++c)
            PutCharacter(pc, at, box.horizontal, attr);
        PutCharacter(pc, at, last, attr);
    };
    horizontalLine(topLeft, box.topLeft, box.topRight);
    FarPointer rowStart = Below(topLeft, bytesPerRow);
    for (uint8_t r = 2; r < rows; ++r) {
        FarPointer at = rowStart;
        PutCharacter(pc, at, box.vertical, attr);
        // Jumps to the right border, 18 bytes past the left one for 10 columns, so the cells
        // inside the box keep their contents.
        at.offset = static_cast<uint16_t>(rowStart.offset + 2 * (columns - 1));
        PutCharacter(pc, at, box.vertical, attr);
        rowStart = Below(rowStart, bytesPerRow);
    }
    // The loop has left rowStart on the bottom row: for 5 rows, one step before it and three
    // inside. With fewer than two rows this line would still land below the top one.
    horizontalLine(rowStart, box.bottomLeft, box.bottomRight);
}

// The product reaches 255 * 255 = 65025, so counts above 32767 come back negative: 200 by 200
// cells gives -25536, which is 40000 when read as unsigned.
int16_t RegionCellCount(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    return static_cast<int16_t>(static_cast<uint16_t>(Span(top, bottom) * Span(left, right)));
}

// Foreground 16 to 31 means colours 0 to 15 with the top attribute bit set: 16 * 8 = 128.
// Foreground 30 on background 1 gives 128 + 14 + 16 = 158. The background keeps three bits, so 9
// acts as 1.
int16_t MakeAttribute(int16_t fg, int16_t bg) {
    return static_cast<int16_t>((fg & 16) * 8 + (fg & 15) + (bg & 7) * 16);
}

// Undoes MakeAttribute: 158 gives back foreground 14 + 16 = 30 and background 16 / 16 = 1.
void SplitAttribute(int16_t attr, int16_t& fg, int16_t& bg) {
    fg = static_cast<int16_t>((attr & 15) + ((attr & 0x80) ? 16 : 0));
    bg = static_cast<int16_t>((attr & 112) / 16);
}

}  // namespace orvante
