#include "terminal/screen_image.h"

#include <algorithm>

#include "platform/machine.h"

namespace orvante {

CursorLook CursorLookOf(uint8_t startLine, uint8_t endLine, uint8_t cellLines) {
    if (startLine & 0x20) return CursorLook::Hidden;
    const int start = startLine & 0x1F;
    // The end line is cut to the cell first: on 8 lines, a shape of 6 to 7 is 2 lines, 2 * 4 <= 8,
    // an underline; 0 to 7 is a block.
    const int end = std::min<int>(endLine & 0x1F, cellLines - 1);
    if (start > end) return CursorLook::Hidden;
    return (end - start + 1) * 4 <= cellLines ? CursorLook::Underline : CursorLook::Block;
}

ScreenImage CaptureScreen(Machine& pc, std::optional<MouseState> pointer) {
    // Read the BIOS data area directly: looking must not count as the
    // program's work.
    const BiosDataArea& bda = pc.Bda();
    ScreenImage image;
    image.columns = std::max<int>(1, bda.Read8(BiosDataArea::kColumns));
    image.rows = pc.Video().Rows();
    const uint8_t page = bda.Read8(BiosDataArea::kActivePage) & 7;
    const FarPointer base = pc.Video().PageAddress(page);

    image.cells.resize(static_cast<size_t>(image.rows * image.columns));
    for (int row = 0; row < image.rows; ++row) {
        for (int column = 0; column < image.columns; ++column) {
            const auto offset =
                static_cast<uint16_t>(base.offset + (row * image.columns + column) * 2);
            image.cells[static_cast<size_t>(row * image.columns + column)] =
                pc.Memory().ReadCell(FarPointer{base.segment, offset});
        }
    }

    const uint16_t position =
        bda.Read16(static_cast<uint16_t>(BiosDataArea::kCursorPositions + 2 * page));
    image.cursorRow = position >> 8;
    image.cursorColumn = position & 0xFF;
    const uint16_t shape = bda.Read16(BiosDataArea::kCursorShape);
    // Text mode 7 gives its shapes in lines of the 14-line cell; the colour
    // modes in lines of the CGA's 8-line cell, which the VGA BIOS scales.
    const uint8_t cellLines = bda.Read8(BiosDataArea::kVideoMode) == 7 ? 14 : 8;
    image.cursor =
        CursorLookOf(static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape), cellLines);
    if (image.cursorRow >= image.rows || image.cursorColumn >= image.columns) {
        image.cursor = CursorLook::Hidden;
    }

    // Until the pointer has been reported, no cell is known to be under it.
    if (!pointer) pointer = pc.Mouse().Pointer();
    if (pc.Mouse().CursorVisible() && pointer) {
        const MouseState at = *pointer;
        const int row = std::min(at.y / MouseDriver::kUnitsPerCell, image.rows - 1);
        const int column = std::min(at.x / MouseDriver::kUnitsPerCell, image.columns - 1);
        uint16_t& cell = image.cells[static_cast<size_t>(row * image.columns + column)];
        cell = static_cast<uint16_t>(cell ^ (kMouseCursorMask << 8));
    }
    return image;
}

}  // namespace orvante
