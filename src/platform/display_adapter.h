#pragma once
#include <cstdint>

namespace orvante {

// The display adapters a machine can be built with. Each answers the BIOS and
// port reads that adapter detection makes the way the real card does.
enum class DisplayAdapter : uint8_t {
    Mda,                 // monochrome display adapter
    Hercules,            // monochrome, status bit 7 toggles
    Cga,                 // colour graphics adapter: snow unless synchronised
    EgaMono,             // EGA BIOS, monochrome mode
    EgaColor,            // EGA BIOS, colour mode
    Ega200Line,          // EGA with a 200-line colour display (switches 6)
    McgaMono,            // MCGA with analog monochrome display
    McgaColor,           // MCGA, colour
    VgaColor,            // VGA, colour, on the colour port
    VgaMono,             // VGA in monochrome operation, monochrome port
    VgaMonoOnColorPort,  // VGA monochrome display on the colour port
};

// What the adapter's BIOS and ports answer.
struct AdapterAnswers {
    uint16_t crtPort;           // BIOS data area word 63h
    bool statusBit7Toggles;     // port 3BAh bit 7 (Hercules vertical sync)
    bool combinationSupported;  // INT 10h function 1Ah answers 1Ah in AL
    uint8_t activeDisplayCode;  // BL of function 1Ah
    bool egaBios;               // INT 10h function 12h/BL=10h answers
    uint8_t egaMonochrome;      // BH of function 12h: 0 colour, 1 monochrome
    uint8_t egaSwitches;        // CL of function 12h
    uint8_t textMode;           // the BIOS video mode at power-on: 7 or 3
    uint8_t cellHeight;         // scan lines of a character cell
};

constexpr AdapterAnswers AnswersOf(DisplayAdapter adapter) {
    switch (adapter) {
        case DisplayAdapter::Mda:
            return {0x3B4, false, false, 0, false, 0, 0, 7, 14};
        case DisplayAdapter::Hercules:
            return {0x3B4, true, false, 0, false, 0, 0, 7, 14};
        case DisplayAdapter::Cga:
            return {0x3D4, false, false, 0, false, 0, 0, 3, 8};
        case DisplayAdapter::EgaMono:
            return {0x3B4, false, false, 0, true, 1, 0x0B, 7, 14};
        case DisplayAdapter::EgaColor:
            return {0x3D4, false, false, 0, true, 0, 0x09, 3, 14};
        case DisplayAdapter::Ega200Line:
            return {0x3D4, false, false, 0, true, 0, 0x06, 3, 8};
        case DisplayAdapter::McgaMono:
            return {0x3D4, false, true, 0x0B, false, 0, 0, 3, 16};
        case DisplayAdapter::McgaColor:
            return {0x3D4, false, true, 0x0C, false, 0, 0, 3, 16};
        case DisplayAdapter::VgaColor:
            return {0x3D4, false, true, 0x08, true, 0, 0x09, 3, 16};
        case DisplayAdapter::VgaMono:
            return {0x3B4, false, true, 0x07, true, 1, 0x0B, 7, 16};
        case DisplayAdapter::VgaMonoOnColorPort:
            return {0x3D4, false, true, 0x07, true, 0, 0x09, 3, 16};
    }
    return {0x3D4, false, false, 0, false, 0, 0, 3, 8};
}

}  // namespace orvante
