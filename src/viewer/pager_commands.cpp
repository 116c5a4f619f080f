#include "viewer/pager_commands.h"

#include <algorithm>
#include <string>

#include "platform/scan_codes.h"
#include "screen/console.h"
#include "viewer/border_note.h"
#include "viewer/file_list.h"
#include "viewer/follow_mode.h"
#include "viewer/help_box.h"
#include "viewer/paging.h"
#include "viewer/scroll_bars.h"
#include "viewer/tail_paging.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante {

namespace {

// Half the window's rows or columns, at least one.
int16_t Half(int16_t size) {
    return static_cast<int16_t>(std::max(size / 2, 1));
}

// A command that counts lines needs the window's line numbers: on the tail
// of a large file that End showed before the index reached it, the index is
// waited for first. False when Escape stopped that.
bool LineNumbersKnown(PagerCall& call) {
    return !call.v.Tail.Shown() || WaitForLineNumbers(call.pc, call.v);
}

void Quit(PagerCall& call) {
    // The shell's prompt follows below what the screen shows, on its last
    // row (which the viewing screen leaves blank), not over the window.
    Locate(call.pc, ScreenHeight(call.pc), 1);
    EndProgram(call.pc);
}

void HalfDown(PagerCall& call) {
    ViewerState& v = call.v;
    if (!LineNumbersKnown(call) || !LineFollowsWindow(call.pc, v))
        return;  // the last line is on the bottom row
    ShowLineAtTop(call.pc, v, v.TopLine() + Half(v.Height));
}

void HalfUp(PagerCall& call) {
    ViewerState& v = call.v;
    if (!LineNumbersKnown(call) || v.TopLine() == 1) return;
    ShowLinesFrom(call.pc, v, std::max<int64_t>(v.TopLine() - Half(v.Height), 1));
}

void LineAtTop(PagerCall& call) {
    if (LineNumbersKnown(call)) ShowLineAtTop(call.pc, call.v, call.number);
}

void Percent(PagerCall& call) {
    ViewerState& v = call.v;
    // The whole file is counted first, as End counts it; Escape stops that.
    if (!LineNumbersKnown(call) || !v.Index.IndexToEnd(call.pc, v)) return;
    const int64_t lines = std::max<int64_t>(v.Index.IndexedCount() - 1, 1);
    const int64_t percent = std::min<int64_t>(call.number, 100);
    ShowLineAtTop(call.pc, v, std::max<int64_t>(percent * lines / 100, 1));
}

void Help(PagerCall& call) {
    ShowHelpBox(call.pc, PagerHelpLines());
}

void Redraw(PagerCall& call) {
    ViewerState& v = call.v;
    // The frame from its corner, the thumbs placed again by the next update,
    // and the text by the key loop's next redraw.
    Locate(call.pc, v.FrameRow, v.FrameColumn);
    int16_t attr = v.TextAttr;
    DrawFrame(call.pc, v, attr);
    RedrawDisplay(call.pc);
}

void HalfRight(PagerCall& call) {
    for (int16_t i = 0; i < Half(call.v.Width); ++i)
        ScrollRight(call.v);
}

void HalfLeft(PagerCall& call) {
    for (int16_t i = 0; i < Half(call.v.Width); ++i)
        ScrollLeft(call.v);
}

void Follow(PagerCall& call) {
    StartFollowing(call.pc, call.v);
}

void NextFile(PagerCall& call) {
    StepThroughFiles(call.pc, call.v, FileStep::Next);
}

void PreviousFile(PagerCall& call) {
    StepThroughFiles(call.pc, call.v, FileStep::Previous);
}

}  // namespace

const PagerCommand kLineDownCommand{"a line down (Down)", scan::kDown};
const PagerCommand kLineUpCommand{"a line up (Up)", scan::kUp};
const PagerCommand kPageDownCommand{"a page down (PgDn)", scan::kPgDn};
const PagerCommand kPageUpCommand{"a page up (PgUp)", scan::kPgUp};
const PagerCommand kFirstLineCommand{"the top (Home)", scan::kHome};
const PagerCommand kLastLineCommand{"the end (End)", scan::kEnd};

const PagerCommand kQuitCommand{"quit at once", 0, Quit, true};
const PagerCommand kHalfDownCommand{"half a page down", 0, HalfDown};
const PagerCommand kHalfUpCommand{"half a page up", 0, HalfUp};
const PagerCommand kLineAtTopCommand{"line N at the top", 0, LineAtTop};
const PagerCommand kPercentCommand{"N percent of the way", 0, Percent};
const PagerCommand kHelpCommand{"this help", 0, Help, true};
const PagerCommand kRedrawCommand{"draw again", 0, Redraw, true};
// Following ends at the end; it keeps itself up or stops itself.
const PagerCommand kFollowCommand{"follow the end", 0, Follow, true};
const PagerCommand kHalfRightCommand{"half a page right", 0, HalfRight};
const PagerCommand kHalfLeftCommand{"half a page left", 0, HalfLeft};
const PagerCommand kNextFileCommand{"the next file", 0, NextFile, true};
const PagerCommand kPreviousFileCommand{"the previous file", 0, PreviousFile, true};

void ShowLineAtTop(Machine& pc, ViewerState& v, int64_t line) {
    line = std::max<int64_t>(line, 1);
    // The starts of the lines the window shows from line on.
    v.Index.IndexThrough(pc, v, line + v.Height - 1);
    if (v.Index.IndexComplete() != 0)
        line = std::min(line, std::max<int64_t>(v.Index.IndexedCount() - v.Height, 1));
    // A read that failed for good leaves the lines past it unknown.
    if (!v.Index.Known(line)) line = std::max<int64_t>(v.Index.KnownLines() - v.Height + 1, 1);
    ShowLinesFrom(pc, v, line);
}

}  // namespace orvante
