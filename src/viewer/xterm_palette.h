#pragma once
#include <cstdint>

namespace orvante {

// The colours that programs name in terminal colour sequences, brought to
// the PC's sixteen.

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Colour n (0 to 255) of xterm's 256: the sixteen of its default palette,
// the 6 x 6 x 6 cube and the 24 greys.
Rgb XtermColour(uint8_t n);

// The nearest (by distance in RGB, the lower on a tie) of the first count
// colours of xterm's default palette: 16 for a foreground, 8 for a
// background. A terminal colour number, 0 to count - 1.
uint8_t NearestTerminalColour(Rgb colour, uint8_t count);

// Terminal colour n (0 to 15: black, red, green, yellow, blue, magenta,
// cyan, white and their bright forms) as the PC numbers it (red and blue
// change places).
uint8_t PcColourOfTerminal(uint8_t n);

}  // namespace orvante
