#pragma once
#include <cstdint>

namespace orvante {

class Machine;
struct ViewerState;

// -e and -E of a start on a file or a stream, as pagers have them: a key
// that moves the window forward (Down, PgDn, End and the pager's keys for
// them) ends the program, as q does, when it brings the text's end into
// view (FirstTime, -E) or when the end was in view already (SecondTime,
// -e).
enum class QuitAtEnd : uint8_t { Never, SecondTime, FirstTime };

void SetQuitAtEnd(Machine& pc, QuitAtEnd when);
QuitAtEnd QuitsAtEnd(Machine& pc);

// The window shows the last line of the text (as far as it has arrived).
bool TextEndShown(Machine& pc, ViewerState& v);
// After a key that moved the window forward; endShownBefore: whether the
// end was in view before it. Ends the program when it is asked to.
void QuitIfPastEnd(Machine& pc, ViewerState& v, int16_t& attr, bool endShownBefore);

}  // namespace orvante
