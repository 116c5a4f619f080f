/*
 * Brings a found match into the window and paints it. The line is settled first, then the sideways
 * scroll, then the text is drawn; the highlight goes on last, over the drawn text.
 */
#include "viewer/match_view.h"

#include <algorithm>

#include "screen/output_primitives.h"
#include "viewer/paging.h"
#include "viewer/string_helpers.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante {

namespace {
constexpr int16_t kHighlightAttr = 112;  // black on white
}  // namespace

void ShowMatchAt(Machine& pc, ViewerState& v, int64_t line, int32_t column, int32_t length,
                 bool lastLineOfFile, int16_t& attr) {
    const int64_t height = v.Height;
    if (line < v.NextLine - height || line > v.NextLine - 1) {
        v.NextLine = lastLineOfFile ? line + 1 : MaxInt(line - 1, 1);
        PageForward(pc, v);
    }
    const int64_t row = line - v.TopLine() + 1;

    if (v.LeftColumn >= column) v.LeftColumn = 1;
    int32_t at = column - v.LeftColumn + 1;
    if (at > v.Width - length) {
        // With Width 78, LeftColumn 1 and a match of 5 at column 100, at is 100, past 73:
        // LeftColumn becomes 61 and at 40.
        v.LeftColumn = static_cast<int32_t>(MaxInt(column - v.Width / 2, 1));
        at = column - v.LeftColumn + 1;
    }

    RedrawText(pc, v, attr);
    attr = -1;
    if (length == 0) return;
    // A match wider than the window is highlighted up to the frame, not on it.
    const int32_t last = std::min<int32_t>(at + length - 1, v.Width);
    const auto screenRow = static_cast<int16_t>(v.FrameRow + row);
    PaintRegion(pc, screenRow, static_cast<int16_t>(v.FrameColumn + at), screenRow,
                static_cast<int16_t>(v.FrameColumn + last), kHighlightAttr);
}

}  // namespace orvante
