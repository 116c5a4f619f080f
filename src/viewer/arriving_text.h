#pragma once

namespace orvante {

class Machine;
struct ViewerState;

// Text that is still arriving while it is viewed, a stream or a compressed
// file being decoded, is shown without a key: looked at every few
// milliseconds while no key waits, the new lines fill the window's empty
// rows (a window that follows the text's end scrolls them in: follow_mode.h).
// Should the text stop short (the temporary folder full, damaged compressed
// data), a box over the window says so once, until a key. True when the
// window changed and is to be drawn again.
bool ShowArrivedText(Machine& pc, ViewerState& v);

}  // namespace orvante
