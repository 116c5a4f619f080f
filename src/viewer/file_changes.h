#pragma once

namespace orvante {

class Machine;
struct ViewerState;

// A file that changes while it is viewed: a log that grows, a file cut
// short. At every key the viewer answers it learns the file's size from DOS
// (which looks at the host once after each poll, no more) and, when the size
// changed, takes back the lines the change may have touched:
// - grown: the lines from the last one that started before the old end are
//   measured again (that line may have grown), in the background as after
//   opening, so End, the thumb and the horizontal limit reach the new lines;
//   the window's lines are read again where it stands;
// - shrunk: only the lines that start before the new end are kept, the last
//   of them measured again at once, and a window below the new end moves up
//   so that its last row shows the new last line, as End places it.
// A file written anew in place (emptied and written again, `cmd > log` run
// again, a log rotated by copy and truncate) is a new file: when the size or
// the modification time moved, a few bytes of what the index knows are read
// again, and when they are no longer there the file is shown as when it was
// opened, from its first line, and indexed afresh.
//
// A file replaced under its name is not followed: the open handle still
// reads the file the viewer opened.
void FollowFileSize(Machine& pc, ViewerState& v);

}  // namespace orvante
