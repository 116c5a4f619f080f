#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/screen_image.h"

namespace orvante {

// How colours are sent: the 16 ANSI colours, or the exact VGA palette.
enum class ColorDepth : uint8_t { Ansi16, TrueColor };

// The SGR sequence that sets a PC attribute: PC colour order mapped onto the
// ANSI order (red and blue swapped), bright foregrounds as 90-97, backgrounds
// from their low three bits, bit 7 as blink.
std::string AttributeSgr(uint8_t attribute, ColorDepth depth);

// The request shown on a terminal too small for the screen.
std::string TooSmallMessage(int terminalColumns);

// Turns frames of the display into terminal output. It keeps a copy of what
// the terminal shows, so a frame sends only the cells that changed and
// nothing at all when none did. Pure: it returns the bytes to write.
class ScreenWriter {
public:
    explicit ScreenWriter(ColorDepth depth, int terminalRows = 25, int terminalColumns = 80);

    // The terminal has a new size: the next frame redraws everything.
    void Resize(int terminalRows, int terminalColumns);
    // The terminal's contents are unknown: the next frame redraws everything.
    void Invalidate() { valid_ = false; }

    std::string Render(const ScreenImage& image);

    // How many rows of the screen the terminal shows: all 25 when it has
    // room, 24 on a terminal of 24 rows (the last row is only ever cleared),
    // 0 when it is too small.
    int ShownRows(const ScreenImage& image) const;
    // Where the terminal's cursor should go when the program ends: at the
    // BIOS cursor, kept on the shown rows (row and column from 1).
    std::string LeaveAt(int biosRow, int biosColumn) const;

private:
    void MoveTo(std::string& out, int row, int column);
    void SetAttribute(std::string& out, uint8_t attribute);

    ColorDepth depth_;
    int terminalRows_;
    int terminalColumns_;
    bool valid_ = false;  // shadow_ holds what the terminal shows
    bool tooSmallShown_ = false;
    int shownRows_ = 0;
    std::vector<uint16_t> shadow_;
    int shadowColumns_ = 0;
    // The terminal's state as the last output left it; -1 for unknown.
    int attribute_ = -1;
    int row_ = -1;
    int column_ = -1;
    int cursorShown_ = -1;
    CursorLook shape_ = CursorLook::Hidden;
    bool shapeKnown_ = false;
};

}  // namespace orvante
