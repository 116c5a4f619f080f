#pragma once
#include <cstdint>
#include <string>

namespace orvante {

class Machine;
struct ViewerState;

// The viewer's window: set up at the cursor, framed, redrawn, and closed.

// Starts the viewer afresh with its frame's corner at the cursor: state and
// arrays, cursor off, the cells under the frame saved, the frame rectangle
// cleared, fileName trimmed and upper-cased in the caller's variable, and the
// top border composed. A file left open by an earlier window is closed.
void SetUpWindow(Machine& pc, ViewerState& v, std::string& fileName, int16_t width, int16_t height,
                 int16_t attr, int16_t filter);

// The top border for a frame of width text columns: the title "[ NAME ]"
// centred when it fits, then "[F3-Search]" from the third character when
// there is room (it covers the title where they would overlap). A name too
// long for the title is left out, or, in a pager start, shortened from the
// left to what fits beside the label ("[ ...\LIT.CFG ]"), so that the
// border still says what is shown.
enum class LongName : bool { LeftOut, Shortened };
std::string ComposeTopBorder(const std::string& fileName, int16_t width,
                             LongName longName = LongName::LeftOut);

// The top border at the cursor (the frame's corner), the sides and both
// scroll bars. The window's text attribute becomes attr.
void DrawFrame(Machine& pc, ViewerState& v, int16_t attr);

// All text rows from LeftColumn on; then attr goes back to the window's text
// attribute (after a search highlight the caller passes -1, which writes the
// characters only).
void RedrawText(Machine& pc, ViewerState& v, int16_t& attr);

// Puts back the cells under the frame, releases the arrays and closes the
// file. Safe to call when nothing is open.
void CloseWindow(Machine& pc, ViewerState& v);

}  // namespace orvante
