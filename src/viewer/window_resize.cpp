#include "viewer/window_resize.h"

#include <span>

#include "screen/console.h"
#include "screen/output_primitives.h"
#include "screen/region_save.h"
#include "viewer/paging.h"
#include "viewer/scroll_bars.h"
#include "viewer/tail_paging.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante {

void SetWindowFollowsDisplay(Machine& pc, bool follows) {
    ViewerState& v = Viewer(pc);
    v.FollowsDisplay = follows;
    v.AwaitsNewSize = false;
}

bool WindowAwaitsNewSize(Machine& pc) {
    return Viewer(pc).AwaitsNewSize;
}

bool DisplayWantsNewSize(Machine& pc, const ViewerState& v) {
    if (!v.FollowsDisplay) return false;
    int16_t columns = 0, rows = 0;
    DisplayTextSize(pc, columns, rows);
    return columns != ScreenWidth(pc) || rows != ScreenHeight(pc);
}

void ResizeWindow(Machine& pc, const std::string& fileName, int16_t width, int16_t height,
                  int16_t attr) {
    ViewerState& v = Viewer(pc);
    v.AwaitsNewSize = false;
    if (v.WindowLines.empty()) return;  // no window to lay out
    // A first page still waiting for its long line is read whole first, so
    // the rows below it are known.
    CompleteFirstPage(pc, v);
    const int64_t top = v.TopLine();

    v.Width = width;
    v.Height = height;
    v.EmptyRows(height);
    v.FrameRow = CursorRow(pc);
    v.FrameColumn = CursorColumn(pc);
    const int16_t cells =
        RegionCellCount(v.FrameRow, v.FrameColumn, v.FrameBottom(), v.FrameRight());
    v.WindowSave.assign(static_cast<size_t>(cells) + 2, 0);
    SaveRegion(pc, v.FrameRow, v.FrameColumn, v.FrameBottom(), v.FrameRight(),
               std::span<int16_t>(v.WindowSave).subspan(1));
    ClearRegion(pc, v.FrameRow, v.FrameColumn, v.FrameBottom(), v.FrameRight(), attr);
    v.TopBorder =
        ComposeTopBorder(fileName, width, v.Pager.Keys ? LongName::Shortened : LongName::LeftOut);

    // From the top line on; a page that reaches the end of the file is
    // filled again so that it ends with the last line.
    if (v.Tail.Shown()) {
        ShowTailAgain(pc, v);
    } else {
        v.NextLine = top;
        PageForward(pc, v);
    }

    Locate(pc, v.FrameRow, v.FrameColumn);
    DrawFrame(pc, v, attr);
    UpdateScrollThumbs(pc, v);
}

}  // namespace orvante
