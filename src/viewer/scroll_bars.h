#pragma once

#include <cstdint>

namespace orvante {

class Machine;
struct ViewerState;

// The two scroll bars the frame carries: the right frame column shows where
// the window stands in the file, the bottom frame row how far the lines are
// scrolled to the left. Display only.

// Draws the right frame column of the text rows (the vertical bar, or plain
// sides when the window has 2 rows or fewer) and the bottom frame row with
// the horizontal bar, both thumbs on their first track cell.
void DrawScrollBars(Machine& pc, ViewerState& v, int16_t attr);
// The bottom frame row again, the horizontal thumb where it stands (after a
// note in the border is taken away).
void DrawHorizontalBar(Machine& pc, ViewerState& v);

// Moves the thumbs to where the window now stands, rewriting only the two
// cells of a bar whose thumb moved. The vertical thumb stays put until the
// whole file is indexed (until then the lines are not all counted).
void UpdateScrollThumbs(Machine& pc, ViewerState& v);

// The sideways keys: Left, Right (up to one column past the longest line
// read so far) and Ctrl-Left.
void ScrollLeft(ViewerState& v);
void ScrollRight(ViewerState& v);
void ScrollToLeftEdge(ViewerState& v);

}  // namespace orvante
