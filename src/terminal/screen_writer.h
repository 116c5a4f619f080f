#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/screen_image.h"
#include "terminal/screen_placement.h"

namespace orvante {

// How colours are sent: the 16 ANSI colours, or the exact VGA palette.
enum class ColorDepth : uint8_t { Ansi16, TrueColor };

// The SGR sequence that sets a PC attribute: PC colour order mapped onto the
// ANSI order (red and blue swapped), bright foregrounds as 90-97, backgrounds
// from their low three bits, bit 7 as blink.
std::string AttributeSgr(uint8_t attribute, ColorDepth depth);

// The request shown on a terminal too small for the screen, in lines that fit
// its width: broken only between words, never inside a size, and no more
// lines than it has rows.
std::vector<std::string> TooSmallMessage(int terminalColumns, int terminalRows);

// A cell of the terminal, row and column from 1.
struct TerminalCell {
    int row = 1;
    int column = 1;
};

// Turns frames of the display into terminal output. It keeps a copy of what
// the terminal shows, so a frame sends only the cells that changed and
// nothing at all when none did. Pure: it returns the bytes to write.
class ScreenWriter {
public:
    explicit ScreenWriter(ColorDepth depth, int terminalRows = 25, int terminalColumns = 80);

    // The terminal has a new size, or its contents and modes are unknown
    // (after the program was suspended): the next frame redraws everything.
    void Resize(int terminalRows, int terminalColumns);

    std::string Render(const ScreenImage& image);

    // Where the screen of the last frame sits (before the first, an 80 x 25
    // screen).
    const ScreenPlacement& Placement() const { return placement_; }
    // Where the terminal's cursor should go when the program ends: at the
    // BIOS cursor (row and column from 0), kept on the shown rows; below the
    // request on a terminal too small for the screen.
    TerminalCell LeavePosition(int biosRow, int biosColumn) const;

private:
    // Rows of the frame that are the shown rows moved up or down by one (the
    // viewer's Up and Down, a scrolled console) are sent as a scroll of the
    // terminal rows they span; the shadow follows, so the cells that still
    // differ are sent as any others.
    void ScrollShiftedRows(std::string& out, const ScreenImage& image);
    void HideCursor(std::string& out);
    void MoveTo(std::string& out, int row, int column);
    void SetAttribute(std::string& out, uint8_t attribute);

    ColorDepth depth_;
    int terminalRows_;
    int terminalColumns_;
    ScreenPlacement placement_;
    bool valid_ = false;  // shadow_ holds what the terminal shows
    bool tooSmallShown_ = false;
    int requestLines_ = 0;  // lines of the request on the terminal
    int drawnRows_ = 0;     // rows of the screen the shadow was drawn with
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
