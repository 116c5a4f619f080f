#pragma once
#include <cstdint>
#include <string>

namespace orvante {

class Machine;

// The file viewer: shows a text file in a framed window whose top-left
// corner is at the cursor (width x height text cells inside the frame), lets
// the user move through it by line, page and column, and returns on Escape.
// The file is never held in memory: the viewer keeps the visible lines and
// where each line starts.
//
// fileName is trimmed and upper-cased in place (modes 0 and 1). attr is the
// window's attribute; after a search highlight the viewer stores -1 in it and
// puts it back after the next redraw. filter nonzero shows bit 7 cleared and
// control characters as blanks. mode says what the call does:
//   0         set up, frame, open, key loop; Escape restores the screen under
//             the window, releases everything, closes the file
//   1 (or <0) the same, but Escape returns with everything kept (mode 3)
//   2         frame again (cursor on the corner), then the key loop
//   3, 4, >5  the key loop, text redrawn first
//   5         close: screen restored, arrays released, file closed
// Failures are reported only in the toolkit error code: the file cannot be
// opened (the frame stays on the screen), or string space ran low (14; the
// window, arrays and file stay as they are until a call with mode 5).
void ViewFile(Machine& pc, std::string& fileName, int16_t width, int16_t height, int16_t& attr,
              int16_t filter, int16_t& mode);

}  // namespace orvante
