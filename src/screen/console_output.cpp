// The console's screen side: clearing, colours, the cursor and printing.
#include <string_view>

#include "platform/machine.h"
#include "screen/console.h"
#include "screen/console_state.h"

namespace orvante {

namespace {

// Compared with the byte count of the text, so a control code counts as one column like a glyph.
constexpr size_t kLongestFittingText = 255;

// Works on the console's own row and column through a reference, so each case sees what the
// helpers it calls changed. The cursor moves 28 to 31 stop at the edges: they neither wrap nor
// scroll, and 28 never enters the past-the-end column.
void ControlOrGlyph(Machine& pc, uint8_t code) {
    ConsoleState& console = Console(pc);
    switch (code) {
        case 7:
            pc.GetHost().Beep();
            break;
        case 9:
            // Blanks to the next column of the form 8k + 1; 81 counts as one.
            do {
                // Tests after writing, so a tab at a stop still advances: column 9 goes to 17, and
                // column 80 takes one blank to reach 81.
                ConsolePutGlyph(pc, ' ');
            } while ((console.column - 1) % 8 != 0);
            break;
        case 10:
        case 13:
            ConsoleLineEnd(pc);
            break;
        case 11:
            console.row = 1;
            console.column = 1;
            break;
        case 12:
            // Zero lines blanks the window. BIOS rows count from 0, hence the minus 1, and the
            // rows below the viewport keep their text, unlike in ClearScreen.
            pc.Video().ScrollUp(0, console.attribute, 0, 0,
                                static_cast<uint8_t>(ViewportBottom(pc) - 1), LastBiosColumn(pc));
            console.row = 1;
            console.column = 1;
            break;
        case 28:
            if (console.column < ScreenColumnCount(pc)) ++console.column;
            break;
        case 29:
            if (console.column > 1) --console.column;
            break;
        case 30:
            if (console.row > 1) --console.row;
            break;
        case 31:
            if (console.row < ViewportBottom(pc)) ++console.row;
            break;
        default:
            ConsolePutGlyph(pc, code);
    }
}

}  // namespace

void ClearScreen(Machine& pc) {
    ConsoleState& console = Console(pc);
    auto& video = pc.Video();
    video.ScrollUp(0, console.attribute, 0, 0, static_cast<uint8_t>(ViewportBottom(pc) - 1),
                   LastBiosColumn(pc));
    // The bottom row lies outside the viewport, so it is blanked by a call of its own.
    video.ScrollUp(0, console.attribute, LastBiosRow(pc), 0, LastBiosRow(pc), LastBiosColumn(pc));
    console.row = 1;
    console.column = 1;
}

void SetColor(Machine& pc, std::optional<int16_t> foreground, std::optional<int16_t> background) {
    ConsoleState& console = Console(pc);
    const int16_t fore = foreground.value_or(console.foreground);
    const int16_t back = background.value_or(console.background);
    // Both colours are checked before either is stored, as FatalError does not return.
    if (fore < 0 || fore > 31 || back < 0 || back > 15) {
        FatalError(pc, kIllegalFunctionCall, "CONSOLE");
    }
    console.foreground = fore;
    console.background = back;
    // Only the shown colour is reduced: background 9 displays as 1 while console.background keeps
    // 9 for later calls.
    int shown = back & 7;  // no bright backgrounds
    if (pc.Video().GetVideoMode().mode == 7 && !(shown == 7 && (fore & 7) == 0)) {
        // Monochrome: only black on white survives as a background.
        shown = 0;
    }
    // Foreground 16 to 31 is colour 0 to 15 with the top bit set: 30 on 1 gives 14 + 16 + 128 =
    // 158.
    console.attribute = static_cast<uint8_t>((fore & 15) + 16 * shown + (fore >= 16 ? 128 : 0));
}

void Locate(Machine& pc, std::optional<int16_t> row, std::optional<int16_t> column,
            std::optional<int16_t> cursor) {
    ConsoleState& console = Console(pc);
    // An omitted argument is not checked, so a column already past the end of the row stays there.
    if ((row && (*row < 1 || *row > ScreenRowCount(pc))) ||
        (column && (*column < 1 || *column > ScreenColumnCount(pc))) ||
        (cursor && *cursor != 0 && *cursor != 1)) {
        FatalError(pc, kIllegalFunctionCall, "CONSOLE");
    }
    if (row) console.row = static_cast<uint16_t>(*row);
    if (column) console.column = static_cast<uint16_t>(*column);
    // Past the end of the row the BIOS cursor waits in the last column.
    const uint16_t biosColumn =
        console.column > ScreenColumnCount(pc) ? ScreenColumnCount(pc) : console.column;
    SetBiosCursor(pc, console.row, biosColumn);
    if (cursor) {
        console.cursorVisible = *cursor == 1;
        ApplyCursorVisibility(pc);
    }
}

void PrintText(Machine& pc, std::string_view text, LineEnd lineEnd) {
    ConsoleState& console = Console(pc);
    pc.NoteWork();
    // A text that does not fit in the rest of the row starts on the next one.
    const size_t columnsLeft = console.column > ScreenColumnCount(pc)
                                   ? 0
                                   : size_t{ScreenColumnCount(pc)} + 1 - console.column;
    // At column 71 of 80 ten characters still fit and eleven move down. Text at column 1 stays,
    // since a new row would give it no more room.
    if ((text.size() > kLongestFittingText || text.size() > columnsLeft) && console.column != 1) {
        ConsoleLineEnd(pc);
    }
    for (char c : text)
        ControlOrGlyph(pc, static_cast<uint8_t>(c));
    if (lineEnd == LineEnd::Yes) ConsoleLineEnd(pc);
}

// Blanks up to a target column, with whole row widths dropped. At 80 columns, 10 from column 75
// gives 85, so 5: a new row and blanks up to there. But 100 from column 10 gives 30, on the same
// row.
void PrintBlanks(Machine& pc, int16_t n) {
    ConsoleState& console = Console(pc);
    if (n < 0) n = 0;
    int target = console.column + n;
    if (target > ScreenColumnCount(pc)) {
        target %= ScreenColumnCount(pc);
        if (target < console.column) ConsoleLineEnd(pc);
    }
    while (console.column < target)
        ConsolePutGlyph(pc, ' ');
}

// Reports a deferred move as already made without making it: row 10, column 81 of 80 reads as row
// 11, column 1. From the viewport's bottom or below, the answer is the viewport's bottom row.
int16_t CursorRow(Machine& pc) {
    const ConsoleState& console = Console(pc);
    if (console.column > ScreenColumnCount(pc)) {
        return static_cast<int16_t>(console.row >= ViewportBottom(pc) ? ViewportBottom(pc)
                                                                      : console.row + 1);
    }
    return console.row;
}

int16_t CursorColumn(Machine& pc) {
    const ConsoleState& console = Console(pc);
    return console.column > ScreenColumnCount(pc) ? 1 : console.column;
}

}  // namespace orvante
