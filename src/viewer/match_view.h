#pragma once
#include <cstdint>

namespace orvante {

class Machine;
struct ViewerState;

// Shows a match the way every search of the viewer shows one: its line
// brought into view when the window does not show it (on row 2 as a rule,
// row 1 for line 1, the last row for the file's last line), the window
// scrolled sideways when the match would not show whole, the text drawn and
// the matched characters (from column, counted from 1 in the line's shown
// text) painted black on white. attr is the viewer's attribute variable: it
// becomes -1, so that the key loop's next redraw keeps the highlight. A match
// of nothing (length 0) brings its line into view and paints no cell.
void ShowMatchAt(Machine& pc, ViewerState& v, int64_t line, int32_t column, int32_t length,
                 bool lastLineOfFile, int16_t& attr);

}  // namespace orvante
