#pragma once
#include <cstdint>

namespace orvante {

class Machine;
struct ViewerState;

// Where the window a start on a file or a stream opens goes before its
// first key (+G, +NUMBER on the command line): asked once, for the next
// window opened, and forgotten there, so that the menu's View shows the
// file from its first line as described.
struct OpeningPlace {
    enum class Kind : uint8_t { FirstLine, End, Line };
    Kind kind = Kind::FirstLine;
    int64_t line = 1;  // for Line: the line at the top, from 1
};

void OpenNextWindowAt(Machine& pc, OpeningPlace place);
// The window just opened, moved where it was asked to open; true when it
// was asked (its thumbs are then to be placed again).
bool GoToOpeningPlace(Machine& pc, ViewerState& v);

}  // namespace orvante
