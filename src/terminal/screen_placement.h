#pragma once
#include <algorithm>

#include "platform/mouse_driver.h"

namespace orvante {

// Where the PC's screen sits on the terminal. It needs 80 columns and 24 rows
// (a 25th row is left out on a terminal of 24: the program only ever clears
// it); on a larger terminal it is centred, half the extra columns and rows on
// either side, rounded down.
struct ScreenPlacement {
    static constexpr int kColumnsNeeded = 80;
    static constexpr int kRowsNeeded = 24;

    int shownRows = 0;  // rows of the screen on the terminal; 0 when it does not fit
    int top = 0;        // the terminal row of the screen's first row, from 0
    int left = 0;       // the terminal column of its first column, from 0
    int screenRows = 25;
    int screenColumns = 80;

    static ScreenPlacement Of(int terminalRows, int terminalColumns, int screenRows,
                              int screenColumns) {
        ScreenPlacement p;
        p.screenRows = screenRows;
        p.screenColumns = screenColumns;
        if (terminalColumns < std::max(screenColumns, kColumnsNeeded) ||
            terminalRows < kRowsNeeded) {
            return p;
        }
        p.shownRows = std::min(terminalRows, screenRows);
        p.top = (terminalRows - p.shownRows) / 2;
        p.left = (terminalColumns - screenColumns) / 2;
        return p;
    }

    bool Fits() const { return shownRows > 0; }

    // A pointer position the terminal reported (in mouse units of its own
    // cells) as a position on the screen; off the screen, its nearest cell.
    MouseState OnScreen(MouseState atTerminal) const {
        constexpr int unit = MouseDriver::kUnitsPerCell;
        const int column = std::clamp(atTerminal.x / unit - left, 0, screenColumns - 1);
        const int row = std::clamp(atTerminal.y / unit - top, 0, std::max(shownRows, 1) - 1);
        return MouseState{atTerminal.buttons, static_cast<uint16_t>(column * unit),
                          static_cast<uint16_t>(row * unit)};
    }
};

}  // namespace orvante
