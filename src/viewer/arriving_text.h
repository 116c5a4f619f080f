#pragma once

namespace orvante {

class Machine;
struct ViewerState;

// Text that is still arriving while it is viewed, a stream or a compressed
// file being decoded, is shown without a key: looked at every few
// milliseconds while no key waits, the new lines fill the window's empty
// rows, and a window End put at the end scrolls them in as they come, until
// a key moves it away from the end. (A host file that grows is still
// followed at the next key only.) Should the text stop short (the
// temporary folder full, damaged compressed data), a box over the window
// says so once, until a key. True when the window changed and is to be
// drawn again.
bool ShowArrivedText(Machine& pc, ViewerState& v);
// After each key the viewer answered: End (byEnd) makes the window follow
// the text's end; a key that takes it away from the end stops that.
void NoteWindowMoved(Machine& pc, ViewerState& v, bool byEnd);

}  // namespace orvante
