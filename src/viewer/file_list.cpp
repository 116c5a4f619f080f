#include "viewer/file_list.h"

#include <algorithm>
#include <limits>
#include <string>

#include "viewer/border_note.h"
#include "viewer/pager_commands.h"
#include "viewer/scroll_bars.h"
#include "viewer/viewer_state.h"

namespace orvante {

void SetFileOfList(Machine& pc, int number, int count, int64_t topLine, int32_t leftColumn,
                   bool announce) {
    PagerState& p = Viewer(pc).Pager;
    p.FileNumber = number;
    p.FileCount = count;
    p.OpenAtLine = topLine;
    p.OpenAtColumn = leftColumn;
    p.AnnounceFile = announce;
}

void OpenWhereAsked(Machine& pc, ViewerState& v) {
    PagerState& p = v.Pager;
    const bool moved = p.OpenAtLine > 1 || p.OpenAtColumn > 1;
    if (p.OpenAtLine > 1) ShowLineAtTop(pc, v, p.OpenAtLine);
    // As far as Right could have taken it in the lines read so far.
    if (p.OpenAtColumn > 1)
        v.LeftColumn = std::min(p.OpenAtColumn, std::max(v.Index.LongestLine() + 1, 1));
    if (moved) UpdateScrollThumbs(pc, v);
    if (p.AnnounceFile) {
        ShowBorderNoteFor(
            pc, v, "file " + std::to_string(p.FileNumber) + " of " + std::to_string(p.FileCount),
            kMomentTicks);
    }
    p.OpenAtLine = 1;
    p.OpenAtColumn = 1;
    p.AnnounceFile = false;
}

void StepThroughFiles(Machine& pc, ViewerState& v, FileStep step) {
    PagerState& p = v.Pager;
    const bool next = step == FileStep::Next;
    const bool there = p.FileNumber > 0 && (next ? p.FileNumber < p.FileCount : p.FileNumber > 1);
    if (!there) {
        ShowBorderNoteFor(pc, v, next ? "No next file" : "No previous file", kMomentTicks);
        return;
    }
    // A window on the tail of a large file (End before the index got there)
    // has no line number yet: it comes back to the end.
    p.LeftAtLine = v.Tail.Shown() ? std::numeric_limits<int64_t>::max() : v.TopLine();
    p.LeftAtColumn = v.LeftColumn;
    p.Step = step;
}

FileListStep TakeFileStep(Machine& pc) {
    PagerState& p = Viewer(pc).Pager;
    FileListStep taken{p.Step, p.LeftAtLine, p.LeftAtColumn};
    p.Step = FileStep::None;
    return taken;
}

}  // namespace orvante
