#pragma once
#include <cstdint>

#include "platform/far_pointer.h"

namespace orvante {

class Machine;

struct VideoModeInfo {
    uint8_t mode;        // AL of function 0Fh
    uint8_t columns;     // AH
    uint8_t activePage;  // BH
};

struct CursorInfo {
    uint8_t row;        // DH, from 0
    uint8_t column;     // DL, from 0
    uint8_t startLine;  // CH (bit 5 set: cursor off)
    uint8_t endLine;    // CL
};

struct DisplayCombination {
    uint8_t al;         // 1Ah when the function is supported, else 0
    uint8_t active;     // BL
    uint8_t alternate;  // BH
};

struct EgaInformation {
    uint8_t bh;  // 0 colour mode, 1 monochrome mode
    uint8_t bl;  // memory size; 10h unchanged when there is no EGA BIOS
    uint8_t ch;  // feature bits
    uint8_t cl;  // switch settings
};

// INT 10h, the BIOS video services the program calls. Their state lives in the
// BIOS data area, as on a PC.
class VideoBios {
public:
    explicit VideoBios(Machine& machine) : pc_(machine) {}

    VideoModeInfo GetVideoMode();                                       // 0Fh
    void SetActivePage(uint8_t page);                                   // 05h
    CursorInfo GetCursor(uint8_t page);                                 // 03h
    void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);  // 02h
    void SetCursorShape(uint8_t startLine, uint8_t endLine);            // 01h
    DisplayCombination ReadDisplayCombination();                        // 1Ah/00h
    EgaInformation GetEgaInformation();                                 // 12h/BL=10h
    // 06h: scroll the window up by lines (0 blanks it), filling with attr; rows
    // and columns from 0, on the active page.
    void ScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right);
    // 0Eh: teletype output on the active page: bell, backspace, CR and LF are
    // obeyed, the cursor advances, and the whole screen scrolls at its bottom.
    void WriteTeletype(uint8_t character);

    // The first cell of a page, by the segment the current mode uses.
    FarPointer PageAddress(uint8_t page) const;
    uint8_t Rows() const;

private:
    Machine& pc_;
};

}  // namespace orvante
