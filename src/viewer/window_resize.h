#pragma once
#include <cstdint>
#include <string>

namespace orvante {

class Machine;
struct ViewerState;

// A window that fills the display and follows its size. While the caller
// has it follow, the key loop leaves, everything kept, as soon as the
// display (the terminal) takes a new size; the caller sets a text mode of
// that size, draws its screen and lays the window out again with
// ResizeWindow, then resumes the key loop (ViewFile mode 3).

void SetWindowFollowsDisplay(Machine& pc, bool follows);
// The key loop left because the display's size changed.
bool WindowAwaitsNewSize(Machine& pc);
// The key loop's test: the window follows the display and the display's
// text mode is no longer the screen's.
bool DisplayWantsNewSize(Machine& pc, const ViewerState& v);

// The window at the cursor again with a text area of width x height: the
// file, its index, the top line and the left column are kept, the cells
// under the new frame saved, the frame, the scroll bars and their thumbs
// drawn, and the rows read again from the top line (which moves up, as End
// places it, where the last page would be short). fileName is the name the
// set-up trimmed, for the title.
void ResizeWindow(Machine& pc, const std::string& fileName, int16_t width, int16_t height,
                  int16_t attr);

}  // namespace orvante
