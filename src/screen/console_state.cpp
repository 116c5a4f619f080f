/*
 * Keeps the console's own cursor, counted from 1, and turns it into cell writes, scrolls and BIOS
 * calls, which count from 0. The state is shared through Console(), whose first call adopts the
 * BIOS cursor's position and shape and then hides it. Printing writes straight to video memory and
 * moves only this cursor; the BIOS cursor moves when SetBiosCursor is called.
 */
#include "screen/console_state.h"

#include "platform/machine.h"

namespace orvante {

namespace {
constexpr uint8_t kCursorOff = 0x20;  // bit 5 of the start line
}  // namespace

ConsoleState& Console(Machine& pc) {
    ConsoleState& console = pc.State<ConsoleState>();
    if (!console.started) {
        console.started = true;
        const CursorInfo cursor = pc.Video().GetCursor(ActivePage(pc));
        // The BIOS counts from 0, so its row 24 becomes 25; a cursor below the last row is held to
        // that row.
        console.row = static_cast<uint16_t>(cursor.row < ScreenRowCount(pc) ? cursor.row + 1
                                                                            : ScreenRowCount(pc));
        console.column = static_cast<uint16_t>(
            cursor.column < ScreenColumnCount(pc) ? cursor.column + 1 : ScreenColumnCount(pc));
        console.startShape = static_cast<uint16_t>(cursor.startLine << 8 | cursor.endLine);
        HideCursor(pc);
    }
    return console;
}

uint8_t ScreenColumnCount(Machine& pc) {
    return pc.Bda().Read8(BiosDataArea::kColumns);
}

uint8_t ScreenRowCount(Machine& pc) {
    return static_cast<uint8_t>(pc.Bda().Read8(BiosDataArea::kRowsMinusOne) + 1);
}

uint8_t ActivePage(Machine& pc) {
    return pc.Bda().Read8(BiosDataArea::kActivePage);
}

void WriteConsoleCell(Machine& pc, uint16_t row, uint16_t column, uint8_t character,
                      uint8_t attribute) {
    FarPointer at = pc.Video().PageAddress(ActivePage(pc));
    // Two bytes a cell: row 2, column 3 of 80 columns gives (80 + 2) * 2 = 164.
    at.offset =
        static_cast<uint16_t>(at.offset + ((row - 1) * ScreenColumnCount(pc) + (column - 1)) * 2);
    pc.Memory().WriteCell(at, static_cast<uint16_t>(attribute << 8 | character));
}

void ScrollViewport(Machine& pc) {
    // ViewportBottom counts from 1, so on 25 rows its 24 becomes BIOS row 23 and the last row
    // stays put.
    pc.Video().ScrollUp(1, Console(pc).attribute, 0, 0,
                        static_cast<uint8_t>(ViewportBottom(pc) - 1), LastBiosColumn(pc));
}

void ConsoleLineEnd(Machine& pc) {
    ConsoleState& console = Console(pc);
    console.column = 1;
    if (console.row >= ViewportBottom(pc)) {
        // Row 25 never scrolls: a line end there goes to row 24.
        console.row = ViewportBottom(pc);
        ScrollViewport(pc);
    } else {
        ++console.row;
    }
}

void ConsolePutGlyph(Machine& pc, uint8_t character) {
    ConsoleState& console = Console(pc);
    // A glyph in column 80 only leaves the column at 81; the line end waits for the next glyph, so
    // filling a row does not scroll by itself.
    if (console.column > ScreenColumnCount(pc)) ConsoleLineEnd(pc);
    WriteConsoleCell(pc, console.row, console.column, character, console.attribute);
    ++console.column;
}

void SetBiosCursor(Machine& pc, uint16_t row, uint16_t column) {
    pc.Video().SetCursorPosition(ActivePage(pc), static_cast<uint8_t>(row - 1),
                                 static_cast<uint8_t>(column - 1));
}

void ShowCursorShape(Machine& pc, uint8_t startLine, uint8_t endLine) {
    pc.Video().SetCursorShape(static_cast<uint8_t>(startLine & ~kCursorOff), endLine);
}

void ShowStartCursor(Machine& pc) {
    const uint16_t shape = Console(pc).startShape;
    ShowCursorShape(pc, static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape));
}

void HideCursor(Machine& pc) {
    // Reads the state directly, since Console() calls this while it is still starting.
    const uint16_t shape = pc.State<ConsoleState>().startShape;
    pc.Video().SetCursorShape(static_cast<uint8_t>(shape >> 8 | kCursorOff),
                              static_cast<uint8_t>(shape));
}

void ApplyCursorVisibility(Machine& pc) {
    if (Console(pc).cursorVisible) {
        ShowStartCursor(pc);
    } else {
        HideCursor(pc);
    }
}

void EmptyKeyboardBuffer(Machine& pc) {
    // Keys still on their way to the buffer go too; what the host stores
    // into it meanwhile, the two stores below empty.
    pc.GetHost().FlushTypeahead(pc);
    auto& bda = pc.Bda();
    // Equal head and tail mean an empty buffer; a keyboard interrupt between the two stores could
    // find them at odds.
    pc.Ports().DisableInterrupts();
    bda.Write16(BiosDataArea::kKeyboardHead, BiosDataArea::kKeyboardBufferStart);
    bda.Write16(BiosDataArea::kKeyboardTail, BiosDataArea::kKeyboardBufferStart);
    pc.Ports().EnableInterrupts();
}

}  // namespace orvante
