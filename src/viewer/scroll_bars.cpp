#include "viewer/scroll_bars.h"

#include <string>

#include "screen/console.h"
#include "screen/output_primitives.h"
#include "viewer/line_preparation.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

constexpr char kUpArrow = 24, kDownArrow = 25, kRightArrow = 26, kLeftArrow = 27;
constexpr char kThumb = 4;
constexpr char kTrack = static_cast<char>(177);
constexpr char kSide = static_cast<char>(186);
constexpr char kBottomLeft = static_cast<char>(200), kBottomRight = static_cast<char>(188);

void PutCell(Machine& pc, int16_t row, int16_t column, char character, int16_t attr) {
    Locate(pc, row, column);
    PrintAtCursor(pc, std::string(1, character), attr);
}

// Cell 0 lies two rows below the frame's top row, just after the up arrow; with Height 25 the
// track has cells 0 to 22.
int16_t VerticalTrackRow(const ViewerState& v, int16_t cell) {
    return static_cast<int16_t>(v.FrameRow + 2 + cell);
}

int16_t HorizontalTrackColumn(const ViewerState& v, int16_t cell) {
    return static_cast<int16_t>(v.FrameColumn + 2 + cell);
}

// The bottom frame row: its corners in the frame's colours, the bar's
// arrows and track in the bar's, the thumb on the cell it stands on.
void DrawBottomRow(Machine& pc, const ViewerState& v, int16_t attr) {
    std::string bottom;
    bottom += kBottomLeft;
    bottom += kLeftArrow;
    bottom.append(static_cast<size_t>(v.Width - 2), kTrack);
    bottom[static_cast<size_t>(2 + v.HThumbPos)] = kThumb;
    bottom += kRightArrow;
    bottom += kBottomRight;
    Locate(pc, v.FrameBottom(), v.FrameColumn);
    PrintAtCursor(pc, bottom, attr);
    PaintRegionRaw(pc, v.FrameBottom(), static_cast<int16_t>(v.FrameColumn + 1), v.FrameBottom(),
                   static_cast<int16_t>(v.FrameColumn + v.Width), v.BarAttr);
}

}  // namespace

void DrawScrollBars(Machine& pc, ViewerState& v, int16_t attr) {
    const int16_t right = v.FrameRight();
    for (int16_t r = 1; r <= v.Height; ++r) {
        const auto row = static_cast<int16_t>(v.FrameRow + r);
        if (v.Height <= 2) {
            PutCell(pc, row, right, kSide, attr);
            continue;
        }
        const char cell = r == 1 ? kUpArrow : r == v.Height ? kDownArrow : r == 2 ? kThumb : kTrack;
        PutCell(pc, row, right, cell, v.BarAttr);
    }
    v.VThumbPos = 0;
    v.HThumbPos = 0;
    v.HThumbColumn = 0;  // a value LeftColumn never has: the first update computes it
    DrawBottomRow(pc, v, attr);
}

void DrawHorizontalBar(Machine& pc, ViewerState& v) {
    DrawBottomRow(pc, v, v.TextAttr);
}

void UpdateScrollThumbs(Machine& pc, ViewerState& v) {
    const FileIndex& index = v.Index;
    if (v.LeftColumn != v.HThumbColumn) {
        if (index.LongestLine() > v.LeftColumn) {
            const int64_t track = v.Width - 2;
            const auto cell = static_cast<int16_t>(track * v.LeftColumn / index.LongestLine());
            PutCell(pc, v.FrameBottom(), HorizontalTrackColumn(v, v.HThumbPos), kTrack, v.BarAttr);
            PutCell(pc, v.FrameBottom(), HorizontalTrackColumn(v, cell), kThumb, v.BarAttr);
            v.HThumbPos = cell;
        }
        v.HThumbColumn = v.LeftColumn;
    }
    if (v.Height > 2 && v.Tail.Shown()) {
        // The last lines, their numbers not yet known: the thumb at the
        // bottom of the track.
        const auto cell = static_cast<int16_t>(v.Height - 3);
        if (cell != v.VThumbPos) {
            const int16_t column = v.FrameRight();
            PutCell(pc, VerticalTrackRow(v, v.VThumbPos), column, kTrack, v.BarAttr);
            PutCell(pc, VerticalTrackRow(v, cell), column, kThumb, v.BarAttr);
            v.VThumbPos = cell;
        }
    } else if (v.Height > 2 && v.NextLine > v.Height && index.IndexedCount() > 0) {
        const int64_t track = v.Height - 2;
        // At the top of the file the thumb is on its first cell, also in a
        // file shorter than the window, whose few lines would otherwise put
        // it further down.
        int64_t cell =
            v.TopLine() == 1 ? 0 : (v.NextLine - v.Height) * track / index.IndexedCount();
        if (cell > track - 1) cell = track - 1;  // never off the track
        // Before the index is complete only the top is sure (the thumb may
        // have been at the bottom for the last lines found from the end).
        if (cell != v.VThumbPos && (index.IndexComplete() != 0 || cell == 0)) {
            const int16_t column = v.FrameRight();
            PutCell(pc, VerticalTrackRow(v, v.VThumbPos), column, kTrack, v.BarAttr);
            PutCell(pc, VerticalTrackRow(v, static_cast<int16_t>(cell)), column, kThumb, v.BarAttr);
            v.VThumbPos = static_cast<int16_t>(cell);
        }
    }
}

void ScrollLeft(ViewerState& v) {
    if (v.LeftColumn > 1) --v.LeftColumn;
}

void ScrollRight(ViewerState& v) {
    // LeftColumn is handed to the screen as a 16-bit position.
    if (v.Index.LongestLine() >= v.LeftColumn && v.LeftColumn < kMaxPreparedLength) ++v.LeftColumn;
}

void ScrollToLeftEdge(ViewerState& v) {
    v.LeftColumn = 1;
}

}  // namespace orvante
