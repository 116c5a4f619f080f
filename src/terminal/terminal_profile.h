#pragma once
#include "terminal/screen_writer.h"

namespace orvante {

// What the terminal can do, as its environment announces it.
struct TerminalProfile {
    bool mouse = true;  // it reports the mouse (xterm's protocol)
    ColorDepth depth = ColorDepth::Ansi16;
};

// From TERM and COLORTERM (either may be null): the Linux console, a VT100
// and a dumb terminal (or none named) report no mouse; COLORTERM truecolor
// or 24bit asks for the exact palette.
TerminalProfile ProfileOf(const char* term, const char* colorterm);

// False for a terminal that cannot place the cursor (TERM dumb, or none
// named): the program cannot draw its screen there.
bool CanAddressTheCursor(const char* term);

}  // namespace orvante
