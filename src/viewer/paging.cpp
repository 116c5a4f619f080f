#include "viewer/paging.h"

#include "dosfile/dos_error.h"
#include "dosfile/line_reader.h"
#include "viewer/indexer.h"
#include "viewer/line_preparation.h"
#include "viewer/string_helpers.h"
#include "viewer/text_detection.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

void PrepareRow(ViewerState& v, int16_t row) {
    std::string& line = v.WindowLines[static_cast<size_t>(row)];
    PrepareLine(line, v.Filter, v.Text);
    v.LongestLine = static_cast<int32_t>(MaxInt(v.LongestLine, StringLength(line)));
}

// Reads line NextLine into a row, records where the line after it starts and
// moves NextLine on.
void ReadNextLineInto(Machine& pc, ViewerState& v, int16_t row) {
    const LineRead read = ReadWindowLine(pc, v, row);
    v.LineStarts.Record(v.NextLine + 1, read.nextStart);
    PrepareRow(v, row);
    ++v.NextLine;
}

// Rows 1 to Height from the line at the read position on, up to the end of
// the file; rows past it keep their text (they are blank in a short file).
void ReadRowsUntilEnd(Machine& pc, ViewerState& v) {
    for (int16_t row = 1; row <= v.Height; ++row) {
        if (AtEndOfFile(pc, v.Handle) != 0) break;
        ReadWindowLine(pc, v, row);
        PrepareRow(v, row);
    }
}

}  // namespace

bool SeekToLine(Machine& pc, ViewerState& v, int64_t line) {
    if (!v.LineStarts.Known(line)) return false;
    SeekFile(pc, v.Handle, v.LineStarts.Start(line) - 1);
    return true;
}

bool LineFollowsWindow(Machine& pc, ViewerState& v) {
    return SeekToLine(pc, v, v.NextLine) && AtEndOfFile(pc, v.Handle) == 0;
}

bool OpenAndReadFirstPage(Machine& pc, ViewerState& v, const std::string& fileName) {
    OpenFile(pc, fileName, v.Handle);
    if (DosErrorFlag(pc) != 0) {
        v.Handle = -1;
        return false;
    }
    v.FileBytes = KnownFileSize(pc, v.Handle);
    v.LongestLine = 0;
    v.NextLine = 1;
    v.IndexedCount = 1;
    v.LineStarts.Record(1, DecideFileText(pc, v));
    // The test looks at the code the previous read left, so the read that
    // meets the end of the file still gives one more, empty, row.
    for (int16_t row = 1; row <= v.Height && DosErrorFlag(pc) == 0; ++row) {
        ReadNextLineInto(pc, v, row);
    }
    v.IndexedCount = v.NextLine;
    return true;
}

void PageForward(Machine& pc, ViewerState& v) {
    for (int16_t row = 1; row <= v.Height; ++row) {
        if (!LineFollowsWindow(pc, v)) continue;
        v.IndexedCount = MaxInt(v.IndexedCount, v.NextLine);
        ReadNextLineInto(pc, v, row);
    }
    if (LineFollowsWindow(pc, v)) return;
    // The page reached the end: fill the window again so that it ends with
    // the last line.
    ShowLinesFrom(pc, v, MaxInt(v.NextLine - v.Height, 1));
}

void ShowLinesFrom(Machine& pc, ViewerState& v, int64_t top) {
    v.NextLine = top;
    for (int16_t row = 1; row <= v.Height; ++row) {
        if (SeekToLine(pc, v, v.NextLine)) {
            ReadNextLineInto(pc, v, row);
        } else {
            v.WindowLines[static_cast<size_t>(row)].clear();
            ++v.NextLine;
        }
    }
}

void ShowLastPage(Machine& pc, ViewerState& v) {
    // In a file shorter than the window the rows past its last line stand
    // for lines whose starts were never recorded: they are empty.
    ShowLinesFrom(pc, v, MaxInt(v.IndexedCount - v.Height, 1));
}

void LineDown(Machine& pc, ViewerState& v) {
    if (!LineFollowsWindow(pc, v)) return;
    ArrayRotateUp(std::span<std::string>(v.WindowLines).subspan(1), v.Height - 1);
    v.IndexedCount = MaxInt(v.IndexedCount, v.NextLine);
    ReadNextLineInto(pc, v, v.Height);
}

void LineUp(Machine& pc, ViewerState& v) {
    if (v.NextLine - v.Height <= 1) return;
    --v.NextLine;
    SeekToLine(pc, v, v.NextLine - v.Height);
    ReadWholeLine(pc, v, v.WorkLine, GuardFirstPiece::No);
    PrepareLine(v.WorkLine, v.Filter, v.Text);
    v.LongestLine = static_cast<int32_t>(MaxInt(v.LongestLine, StringLength(v.WorkLine)));
    ArrayRotateDown(std::span<std::string>(v.WindowLines).subspan(1), v.WorkLine, v.Height - 1);
}

void PageDown(Machine& pc, ViewerState& v) {
    if (LineFollowsWindow(pc, v)) PageForward(pc, v);
}

void PageUp(Machine& pc, ViewerState& v) {
    v.NextLine -= v.Height;
    if (v.NextLine - v.Height < 1) v.NextLine = v.Height + 1;
    SeekToLine(pc, v, v.NextLine - v.Height);
    ReadRowsUntilEnd(pc, v);
}

void GoHome(Machine& pc, ViewerState& v) {
    v.NextLine = v.Height + 1;
    SeekToLine(pc, v, 1);
    ReadRowsUntilEnd(pc, v);
    v.LeftColumn = 1;
}

void GoEnd(Machine& pc, ViewerState& v) {
    IndexToEnd(pc, v);
    ShowLastPage(pc, v);
}

}  // namespace orvante
