#pragma once
#include <cstdint>

namespace orvante {

// How a shown character is to be coloured, as a line's colour sequences or
// its overstrike set it: colours of the PC (or the window's own) and
// emphasis. It is kept apart from the window's attribute and laid over it
// when the line is drawn, so that a line prepared once shows in any window.
struct CellStyle {
    // The window's own colour, for either half.
    static constexpr uint8_t kWindow = 0xFF;
    static constexpr uint8_t kBold = 1, kUnderline = 2, kReverse = 4;

    uint8_t foreground = kWindow;  // a PC colour, 0 to 15
    uint8_t background = kWindow;  // a PC colour, 0 to 7
    uint8_t emphasis = 0;          // kBold, kUnderline, kReverse

    bool Plain() const { return foreground == kWindow && background == kWindow && emphasis == 0; }
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The attribute a character in style shows in, over the window's attribute:
// bold makes a foreground of 0 to 7 bright and the window's own foreground
// bright white; underline shows the window's own foreground as light cyan;
// reverse exchanges the two colours last (the background has no bright
// half). Bit 7 is the window's.
uint8_t CellAttribute(CellStyle style, uint8_t windowAttr);

}  // namespace orvante
