#pragma once
#include <cstdint>

namespace orvante {

class Machine;
struct ViewerState;

// The window on the last lines of a large file before the index has reached
// them (ViewerState::Tail): End shows them at once, found backwards from the
// file's end, and the index goes on being built meanwhile, without holding
// the keys. The keys that move the window near the end are served from the
// tail's own starts; a key that needs a line number waits for the index, and
// once the index has reached the tail the window's lines take their numbers
// and the viewer goes on as if End had indexed every line.

// End on a file whose unread rest is large: the last page from the tail,
// the thumb at the bottom. False when End is to index the file first (a
// file of few bytes left to index, text still arriving, a last page whose
// top line starts further back than the tail reads).
bool EndFromTail(Machine& pc, ViewerState& v);

// A key while the window is on the tail: Down, Up, PgDn, PgUp, End and Home
// move it; the horizontal keys need nothing. False when the key needs the
// lines' numbers: the caller waits for them (WaitForLineNumbers) first.
bool TailKey(Machine& pc, ViewerState& v, uint8_t scan);

// The window's lines take their numbers once the index knows them; true
// when the window left the tail so.
bool TakeLineNumbers(Machine& pc, ViewerState& v);

// Indexes up to the tail's top line without reading the keyboard (the
// progress box shows when it takes long; Escape stops it), and the window's
// lines take their numbers. False when stopped or the index could not get
// there: the window stays on the tail.
bool WaitForLineNumbers(Machine& pc, ViewerState& v);

// The file changed in size under the tail (or was written anew, which shows
// it as when it was opened): the tail is found again from the new end and
// the window keeps its top line where the tail reaches it.
void FollowTailSize(Machine& pc, ViewerState& v, int64_t size);

// The window's height changed: the tail's page is laid out again from the
// same top line, ending with the last line at most.
void ShowTailAgain(Machine& pc, ViewerState& v);

// For the tests: End takes the tail on a file with at least fromBytes left
// to index, reading back at most reachBytes for a line start; 0 for the
// defaults.
void SetTailSizes(Machine& pc, int64_t fromBytes, int64_t reachBytes);

}  // namespace orvante
