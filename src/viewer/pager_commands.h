#pragma once
#include <cstdint>

#include "viewer/pager_keys.h"

namespace orvante {

class Machine;
struct ViewerState;

// The commands the keys of a pager start stand for (pager_keys.h): the
// described keys they are another name for, and the pager's own.

// Described keys.
extern const PagerCommand kLineDownCommand;
extern const PagerCommand kLineUpCommand;
extern const PagerCommand kPageDownCommand;
extern const PagerCommand kPageUpCommand;
extern const PagerCommand kFirstLineCommand;
extern const PagerCommand kLastLineCommand;

// The pager's own.
extern const PagerCommand kQuitCommand;          // the program ends at once, exit code 0
extern const PagerCommand kHalfDownCommand;      // half a window down, as far as the last page
extern const PagerCommand kHalfUpCommand;        // half a window up, as far as line 1
extern const PagerCommand kLineAtTopCommand;     // line NUMBER at the top
extern const PagerCommand kPercentCommand;       // the line NUMBER percent into the file
extern const PagerCommand kHelpCommand;          // the help box
extern const PagerCommand kRedrawCommand;        // the screen drawn again
extern const PagerCommand kFollowCommand;        // to the end, and following it (follow_mode.h)
extern const PagerCommand kHalfRightCommand;     // Right, half a window's width times
extern const PagerCommand kHalfLeftCommand;      // Left, half a window's width times
extern const PagerCommand kNextFileCommand;      // the command line's next file
extern const PagerCommand kPreviousFileCommand;  // and the one before

// Line at the top of the window, clamped to the last page as End places it
// (the lines are indexed as far as that needs).
void ShowLineAtTop(Machine& pc, ViewerState& v, int64_t line);

// How long a note about the file list stays in the bottom border (about
// two seconds).
constexpr uint32_t kMomentTicks = 36;

}  // namespace orvante
