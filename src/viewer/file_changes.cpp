#include "viewer/file_changes.h"

#include <algorithm>
#include <cstdint>

#include "dosfile/line_reader.h"
#include "viewer/paging.h"
#include "viewer/tail_paging.h"
#include "viewer/viewer_state.h"

namespace orvante {

void FollowFileSize(Machine& pc, ViewerState& v) {
    const int64_t size = KnownFileSize(pc, v.Handle);
    const int64_t writes = KnownFileWrites(pc, v.Handle);
    if (size < 0 || writes < 0 || (size == v.FileBytes && writes == v.FileWrites)) return;
    v.FileWrites = writes;
    // Written anew: nothing known of it holds, and it is shown as a file
    // just opened.
    if (!v.Index.KnownBytesStand(pc, v, size)) {
        v.FileBytes = size;
        ShowFileAnew(pc, v);
        return;
    }
    if (size == v.FileBytes) return;
    const bool shrank = size < v.FileBytes;
    // The lines that start before both ends still start where they did; the
    // last of them may have grown or been cut, so it is measured again, and
    // everything after it. Line 1 is always kept.
    FileIndex& index = v.Index;
    const int64_t kept =
        std::max<int64_t>(index.CountStartingBefore(std::min(size, v.FileBytes)), 1);
    const bool linesLost = index.KnownLines() > kept;
    v.FileBytes = size;

    // The window on the tail stays on it, found again from the new end.
    if (v.Tail.Shown()) {
        if (linesLost) index.ForgetFrom(kept);
        FollowTailSize(pc, v, size);
        return;
    }

    if (shrank) {
        // Every line recorded lies before the new end: the indexer, still
        // on its way, finds the end where it now is.
        if (!linesLost) return;
        index.ForgetFrom(kept);
        // Only the line holding the new end is left to measure.
        index.IndexToEnd(pc, v);
        if (v.NextLine > index.IndexedCount()) {
            ShowLastPage(pc, v);  // the window's last row was below the new last line
        } else {
            ShowLinesFrom(pc, v, v.TopLine());
        }
        return;
    }

    index.ForgetFrom(kept);
    // The window stays, its lines read again: its last line may have grown,
    // and rows under the end of a short file now have lines. Where the
    // window lay past the lines kept, they are measured up to it first.
    const int64_t top = v.TopLine();
    while (index.IndexComplete() == 0 && !index.ReadFailed() && index.IndexedCount() < top)
        index.IndexNextLine(pc, v);
    ShowLinesFrom(pc, v, top);
}

}  // namespace orvante
