#pragma once
// The console layer's own state and the pieces its routine groups share. Not
// for use outside the console's files.
#include <cstdint>
#include <string_view>

namespace orvante {

class Machine;

struct ConsoleState {
    static constexpr int32_t kDefaultStringPool = 1 << 20;

    bool started = false;
    // Row 1 to 25, column 1 to 81 in mode 3 (81 is past the end of the row);
    // to the rows and one past the columns of a larger text mode.
    uint16_t row = 1;
    uint16_t column = 1;
    int16_t foreground = 7;
    int16_t background = 0;
    uint8_t attribute = 0x07;
    bool cursorVisible = false;
    // The BIOS cursor shape when the program started: given back at every end.
    uint16_t startShape = 0x0607;
    int32_t stringPoolSize = kDefaultStringPool;
    int32_t stringPoolUsed = 0;
};

// The screen's size as the BIOS keeps it, read at every use: 80 x 25 in mode
// 3. Line ends scroll the rows above the last one.
uint8_t ScreenColumnCount(Machine& pc);
uint8_t ScreenRowCount(Machine& pc);
inline uint8_t ViewportBottom(Machine& pc) {
    return static_cast<uint8_t>(ScreenRowCount(pc) - 1);
}
// The same edges counted from 0, as the BIOS takes them.
inline uint8_t LastBiosColumn(Machine& pc) {
    return static_cast<uint8_t>(ScreenColumnCount(pc) - 1);
}
inline uint8_t LastBiosRow(Machine& pc) {
    return static_cast<uint8_t>(ScreenRowCount(pc) - 1);
}

// The state, started on first use: cursor position from the BIOS, the start
// shape remembered and the cursor hidden.
ConsoleState& Console(Machine& pc);

uint8_t ActivePage(Machine& pc);
// One cell of the active page, row and column from 1.
void WriteConsoleCell(Machine& pc, uint16_t row, uint16_t column, uint8_t character,
                      uint8_t attribute);
// The printing rule's line end, and one glyph at the cursor (with the deferred
// wrap first when the cursor is past the end of the row).
void ConsoleLineEnd(Machine& pc);
void ConsolePutGlyph(Machine& pc, uint8_t character);
// Scrolls rows 1 to 24 (in mode 3) up by one; row 24 becomes blanks in the
// current colours.
void ScrollViewport(Machine& pc);

// The BIOS cursor on the active page, row and column from 1.
void SetBiosCursor(Machine& pc, uint16_t row, uint16_t column);
// The BIOS cursor shape: the start shape made visible, a given shape, or the
// start shape with the "off" bit (5 of the start line) set.
void ShowStartCursor(Machine& pc);
void ShowCursorShape(Machine& pc, uint8_t startLine, uint8_t endLine);
void HideCursor(Machine& pc);
// The console cursor's own visibility flag, put back on the BIOS.
void ApplyCursorVisibility(Machine& pc);

// The keyboard buffer emptied: head and tail to the first slot, interrupts
// held off between the two stores.
void EmptyKeyboardBuffer(Machine& pc);
// Ctrl+C or Ctrl+Break while a line is typed: "*Break*", the closing prompt
// and exit code 0.
[[noreturn]] void BreakProgram(Machine& pc);

}  // namespace orvante
