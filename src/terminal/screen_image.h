#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/mouse_driver.h"

namespace orvante {

class Machine;

// How the hardware cursor looks.
enum class CursorLook : uint8_t { Hidden, Underline, Block };

// One frame of what the display shows: the cells of the active page (with
// the mouse cursor already inverted into them), and the hardware cursor.
struct ScreenImage {
    int rows = 25;
    int columns = 80;
    std::vector<uint16_t> cells;  // row by row; character low byte, attribute high
    int cursorRow = 0;            // from 0
    int cursorColumn = 0;
    CursorLook cursor = CursorLook::Underline;

    uint16_t At(int row, int column) const {
        return cells[static_cast<size_t>(row * columns + column)];
    }
};

// The look of a BIOS cursor shape (start and end scan line, as in BIOS data
// area word 60h) on a cell of cellLines lines: bit 5 of the start line, or a
// start below the end, switch it off; a shape of at most a quarter of the
// cell is an underline, anything taller a block.
CursorLook CursorLookOf(uint8_t startLine, uint8_t endLine, uint8_t cellLines);

// The mouse cursor of a text mode: the cell under the pointer with its
// colours inverted, foreground and background alike.
constexpr uint8_t kMouseCursorMask = 0x77;

// Reads what the machine's display shows: the active page of video memory,
// the BIOS cursor of that page and its shape, and the mouse cursor at the
// pointer while the driver shows it. The pointer is where the mouse is now;
// without one, where the driver was last told it is, and no mouse cursor
// before the first report.
ScreenImage CaptureScreen(Machine& pc, std::optional<MouseState> pointer = std::nullopt);

}  // namespace orvante
