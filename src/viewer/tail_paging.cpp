#include "viewer/tail_paging.h"

#include <algorithm>

#include "dosfile/text_arrival.h"
#include "platform/machine.h"
#include "platform/scan_codes.h"
#include "viewer/paging.h"
#include "viewer/scroll_bars.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// End indexes a file whose rest to index is smaller than this as it always
// did: the side processors get through it about as soon as the tail is read.
constexpr int64_t kTailFromBytes = 8 << 20;

struct TailSizes {
    int64_t fromBytes = kTailFromBytes;
    int64_t reachBytes = TailLines::kReach;
};

// Where the index stands: the tail never looks below the start of line
// IndexedCount, which the index knows.
int64_t IndexFloor(const ViewerState& v) {
    return v.Index.Offset(v.Index.IndexedCount());
}

size_t Height(const ViewerState& v) {
    return static_cast<size_t>(v.Height);
}

// Rows 1 to Height from the tail's line top on; rows past its last line are
// empty.
void ShowTailFrom(Machine& pc, ViewerState& v, size_t top) {
    TailLines& tail = v.Tail;
    tail.top = top;
    for (int16_t row = 1; row <= v.Height; ++row) {
        const size_t line = top + static_cast<size_t>(row) - 1;
        if (line < tail.Lines()) {
            ReadLineIntoRow(pc, v, row, {tail.Start(line), tail.Next(line)});
        } else {
            v.WindowLines[static_cast<size_t>(row)].clear();
            v.WindowStyles[static_cast<size_t>(row)].clear();
        }
    }
}

// The tail's top line that puts its last line on the bottom row.
size_t LastPageTop(const TailLines& tail, size_t height) {
    return tail.Lines() > height ? tail.Lines() - height : 0;
}

// Whether a line of the tail follows the window.
bool TailLineFollows(const ViewerState& v) {
    return v.Tail.top + Height(v) < v.Tail.Lines();
}

}  // namespace

void SetTailSizes(Machine& pc, int64_t fromBytes, int64_t reachBytes) {
    TailSizes& sizes = pc.State<TailSizes>();
    sizes.fromBytes = fromBytes > 0 ? fromBytes : kTailFromBytes;
    sizes.reachBytes = reachBytes > 0 ? reachBytes : TailLines::kReach;
}

bool EndFromTail(Machine& pc, ViewerState& v) {
    const FileIndex& index = v.Index;
    if (index.IndexComplete() != 0 || !index.Known(index.IndexedCount())) return false;
    // Text still arriving is followed by End as far as it has come.
    const TextArrival arrival = ArrivalOf(pc, v.Handle);
    if (arrival != TextArrival::Whole && arrival != TextArrival::Arrived) return false;
    const TailSizes& sizes = pc.State<TailSizes>();
    const int64_t floor = IndexFloor(v);
    if (v.FileBytes - floor < sizes.fromBytes) return false;
    TailLines& tail = v.Tail;
    tail.SetReach(sizes.reachBytes);
    if (!tail.FindLast(pc, v, v.FileBytes, floor, v.Height)) return false;
    ShowTailFrom(pc, v, tail.top);
    return true;
}

bool TailKey(Machine& pc, ViewerState& v, uint8_t scan) {
    TailLines& tail = v.Tail;
    const size_t height = Height(v);
    switch (scan) {
        case scan::kDown:
            if (TailLineFollows(v)) ShowTailFrom(pc, v, tail.top + 1);
            return true;
        case scan::kPgDn:
            if (TailLineFollows(v))
                ShowTailFrom(pc, v, std::min(tail.top + height, LastPageTop(tail, height)));
            return true;
        case scan::kUp:
            if (!tail.FindBefore(pc, v, IndexFloor(v), 1)) return false;
            ShowTailFrom(pc, v, tail.top - 1);
            return true;
        case scan::kPgUp:
            if (!tail.FindBefore(pc, v, IndexFloor(v), height)) return false;
            ShowTailFrom(pc, v, tail.top - height);
            return true;
        case scan::kEnd:
            ShowTailFrom(pc, v, LastPageTop(tail, height));
            return true;
        case scan::kHome:
            // Line 1's start is always known.
            tail.Clear();
            GoHome(pc, v);
            return true;
        case scan::kLeft:
            ScrollLeft(v);
            return true;
        case scan::kRight:
            ScrollRight(v);
            return true;
        case scan::kCtrlLeft:
            ScrollToLeftEdge(v);
            return true;
        case scan::kF3:
            return false;
        default:
            return true;  // a key that does nothing in the viewer
    }
}

bool TakeLineNumbers(Machine& pc, ViewerState& v) {
    TailLines& tail = v.Tail;
    const FileIndex& index = v.Index;
    if (!tail.Shown() || index.IndexComplete() == 0) return false;
    const int64_t top = tail.Start(tail.top);
    const int64_t line = index.LastLineStartingBy(top, 1);
    const bool same = index.Offset(line) == top &&
                      index.Offset(index.IndexedCount()) == tail.End() &&
                      line + v.Height <= index.IndexedCount();
    tail.Clear();
    // The longest line is known now: the horizontal thumb is placed anew.
    v.HThumbColumn = 0;
    if (same) {
        v.NextLine = line + v.Height;
        return true;
    }
    // The file changed in a way the tail did not see: the index's end.
    ShowLastPage(pc, v);
    return true;
}

bool WaitForLineNumbers(Machine& pc, ViewerState& v) {
    if (!v.Index.IndexToEnd(pc, v)) return false;
    return TakeLineNumbers(pc, v);
}

void FollowTailSize(Machine& pc, ViewerState& v, int64_t size) {
    TailLines& tail = v.Tail;
    const int64_t top = tail.Start(tail.top);
    const int64_t floor = IndexFloor(v);
    const TailSizes& sizes = pc.State<TailSizes>();
    tail.SetReach(sizes.reachBytes);
    if (!tail.FindLast(pc, v, size, floor, v.Height)) {
        // The new end's last page lies further back than the tail reads.
        GoEnd(pc, v);
        return;
    }
    // Back to the old top line, as far as the tail reaches.
    while (top < tail.Start(0) && tail.FindBefore(pc, v, floor, tail.top + Height(v))) {
    }
    size_t at = tail.top;
    for (size_t line = 0; line < tail.Lines(); ++line) {
        if (tail.Start(line) == top) at = std::min(line, LastPageTop(tail, Height(v)));
    }
    ShowTailFrom(pc, v, at);
}

void ShowTailAgain(Machine& pc, ViewerState& v) {
    TailLines& tail = v.Tail;
    const size_t height = Height(v);
    if (tail.Lines() - tail.top < height) {
        const size_t need = height - (tail.Lines() - tail.top);
        if (tail.FindBefore(pc, v, IndexFloor(v), need)) {
            tail.top -= need;
        } else {
            tail.top = 0;
        }
    }
    ShowTailFrom(pc, v, tail.top);
}

}  // namespace orvante
