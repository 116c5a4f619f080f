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

// The size of a text mode in cells.
struct TextModeSize {
    uint8_t columns = 80;
    uint8_t rows = 25;
    friend bool operator==(TextModeSize, TextModeSize) = default;
};

// The colour text modes a VGA's VESA BIOS sets: mode 3 (80 x 25) and a mode
// of every size up to 255 columns by 100 rows.
constexpr TextModeSize kModeThreeSize{80, 25};
constexpr TextModeSize kLargestTextMode{255, 100};
constexpr uint8_t kColorTextMode = 3;
constexpr uint8_t kMonoTextMode = 7;

// Bytes of one page of a text mode, as the BIOS keeps it at 0040:004C: the
// cells rounded up to 2 KiB (4096 for 80 x 25).
constexpr uint16_t TextPageBytes(TextModeSize size) {
    const unsigned bytes = unsigned{size.columns} * size.rows * 2;
    return static_cast<uint16_t>((bytes + 0x7FF) & ~0x7FFu);
}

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

    // 00h: text mode 3 on a colour adapter, 7 on a monochrome one (other
    // modes are not offered); bit 7 keeps video memory as it is, otherwise
    // every page is blanked. Page 0, every cursor at the corner, the
    // power-on cursor shape.
    void SetVideoMode(uint8_t mode);
    // 4F02h: the colour text mode of a size from 80 x 25 to 255 x 100, its
    // columns at 0040:004A, rows less one at 0040:0084 and page size at
    // 0040:004C; 80 x 25 is mode 3 itself. Video memory is blanked. False,
    // and nothing changed, for a size out of that range or an adapter
    // without the modes (only a VGA on the colour port has them).
    bool SetTextMode(TextModeSize size);
    bool HasLargeTextModes() const;
    // 4F15h: the display's own size in text cells, as the BIOS reads it from
    // the monitor (the terminal's size), brought within the modes' range.
    TextModeSize ReadDisplaySize();

    VideoModeInfo GetVideoMode();        // 0Fh
    void SetActivePage(uint8_t page);    // 05h; a page the mode lacks is ignored
    CursorInfo GetCursor(uint8_t page);  // 03h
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
    uint8_t Columns() const;
    TextModeSize Size() const { return {Columns(), Rows()}; }
    // As many pages as fit in the adapter's memory, at most eight.
    uint8_t PageCount() const;

private:
    void StartMode(uint8_t mode, TextModeSize size, bool blank);

    Machine& pc_;
};

}  // namespace orvante
