#pragma once
#include <string_view>

#include "viewer/cell_style.h"

namespace orvante {

// Applies the parameters of one "select graphic rendition" sequence (the
// bytes between ESC [ and m: numbers parted by ';', a number's own parts
// by ':') to style, in order:
//   0 or none: back to the window's own; 39 and 49: its foreground, its
//   background; 1 and 22: bold on and off; 4 (4:1 to 4:5) and 24 (4:0):
//   underline; 7 and 27: reverse;
//   30-37 and 90-97: a foreground; 40-47 and 100-107: a background;
//   38;5;N and 48;5;N, 38;2;R;G;B and 48;2;R;G;B (also with ':'): one of
//   256 colours or any, shown as the nearest of the PC's;
//   58 (the underline's colour) is passed over with its colour; any other
//   number is taken and ignored.
void ApplyGraphicRendition(std::string_view parameters, CellStyle& style);

}  // namespace orvante
