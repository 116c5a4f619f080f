#pragma once
#include <string_view>

namespace orvante {

class Machine;
struct ViewerState;

// A short note in the window's bottom border, over the horizontal scroll
// bar's track ("[ Waiting for data... ]"), centred as the title is on the
// top border and in the frame's colours, cut to the track when it is
// longer. One note at a time: a new one takes the old one's place, and the
// bar comes back, its thumb where it was, when the note is taken away.
void ShowBorderNote(Machine& pc, ViewerState& v, std::string_view note);
void ClearBorderNote(Machine& pc, ViewerState& v);
// The note drawn again, after the frame or a thumb was drawn over it.
void DrawBorderNote(Machine& pc, ViewerState& v);

// A note for a moment ("file 2 of 3"): shown for ticks clock ticks, then
// taken away by BorderNoteExpired, which the key loop asks while it waits;
// true when it took it away.
void ShowBorderNoteFor(Machine& pc, ViewerState& v, std::string_view note, uint32_t ticks);
bool BorderNoteExpired(Machine& pc, ViewerState& v);

}  // namespace orvante
