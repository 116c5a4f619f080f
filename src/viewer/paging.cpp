#include "viewer/paging.h"

#include "dosfile/line_reader.h"
#include "dosfile/toolkit_error.h"
#include "viewer/file_changes.h"
#include "viewer/line_preparation.h"
#include "viewer/search_state.h"
#include "viewer/sequence_walk.h"
#include "viewer/string_helpers.h"
#include "viewer/tail_paging.h"
#include "viewer/text_detection.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// How far past its kept part the first page reads a line whose end it does
// not know: longer lines are left to the indexer, whose idle unit reads as
// much at once, so that the page shows at once.
constexpr int64_t kFirstPageReadOn = 64 * 1024;

// Whether a line read came to the line's end (or the file's), rather than
// stopping at a read that failed.
bool ReadEnded(const LineRead& read) {
    return read.code == ToolkitError::None || read.code == ToolkitError::InputPastEnd;
}

void PrepareRow(ViewerState& v, int16_t row) {
    std::string& line = v.WindowLines[static_cast<size_t>(row)];
    v.SequencesSeen = v.SequencesSeen || HoldsSequences(line);
    PrepareLine(line, v.Filter, v.Text, &v.WindowStyles[static_cast<size_t>(row)]);
    v.Index.RaiseLongestLine(StringLength(line));
}

// The rows' styles move with their lines (ArrayRotateUp and ArrayRotateDown
// on the rows 1 to Height).
void RotateStylesUp(ViewerState& v) {
    for (int16_t row = 1; row < v.Height; ++row)
        v.WindowStyles[static_cast<size_t>(row)].swap(v.WindowStyles[static_cast<size_t>(row) + 1]);
}
void RotateStylesDown(ViewerState& v) {
    if (v.Height < 2) return;
    for (int16_t row = v.Height; row > 1; --row)
        v.WindowStyles[static_cast<size_t>(row)].swap(v.WindowStyles[static_cast<size_t>(row) - 1]);
    v.WindowStyles[1].swap(v.WorkStyles);
}

// Reads line NextLine into a row, records where the line after it starts and
// moves NextLine on. A line the index has not reached is indexed first, a
// block at a time, which finds its end far sooner than reading it would.
void ReadNextLineInto(Machine& pc, ViewerState& v, int16_t row) {
    v.Index.IndexThrough(pc, v, v.NextLine);
    SeekToLine(pc, v, v.NextLine);
    const LineRead read = ReadWindowLine(pc, v, row, SpanOf(v, v.NextLine));
    // A read that failed ended the line early: where it stopped is no start.
    if (ReadEnded(read)) v.Index.NoteLineRead(v.NextLine, read.next);
    PrepareRow(v, row);
    ++v.NextLine;
}

// Rows 1 to Height from line first on, up to the end of the file; rows past
// it keep their text (they are blank in a short file).
void ReadRowsUntilEnd(Machine& pc, ViewerState& v, int64_t first) {
    SeekToLine(pc, v, first);
    for (int16_t row = 1; row <= v.Height; ++row) {
        if (AtEndOfFile(pc, v.Handle) != 0) break;
        const int64_t line = first + row - 1;
        ReadWindowLine(pc, v, row, v.Index.Known(line) ? SpanOf(v, line) : LineSpan{});
        PrepareRow(v, row);
    }
}

// Rows from row on of the first page, row's line at the read position. The
// test looks at the code the previous read left, so the read that meets the
// end of the file still gives one more, empty, row. A line that goes on past
// what the page reads at once ends the page there for now.
void ReadFirstPageFrom(Machine& pc, ViewerState& v, int16_t row) {
    for (bool first = true; row <= v.Height && (first || DosErrorFlag(pc) == 0); ++row) {
        first = false;
        LineSpan span = SpanOf(v, v.NextLine);
        if (!span.Known()) span.stopAt = span.start + kFirstPageReadOn;
        const LineRead read = ReadWindowLine(pc, v, row, span);
        PrepareRow(v, row);
        if (read.code == ToolkitError::LineContinues) {
            v.UnfinishedLine = v.NextLine;
            v.Index.RaiseIndexedCount(v.NextLine);
            ++v.NextLine;
            return;
        }
        if (ReadEnded(read)) v.Index.NoteLineRead(v.NextLine, read.next);
        ++v.NextLine;
    }
    v.Index.RaiseIndexedCount(v.NextLine);
}

// The index started on the file as it is, and its first page read.
void ReadFirstPage(Machine& pc, ViewerState& v) {
    v.Tail.Clear();
    v.NextLine = 1;
    v.UnfinishedLine = 0;
    SeekFile(pc, v.Handle, 0);
    v.Index.Open(DecideFileText(pc, v) - 1);
    SeekFile(pc, v.Handle, 0);
    v.Index.NoteFirstBytes(BytesAhead(pc, v.Handle, FileIndex::kKnownBytes));
    SeekToLine(pc, v, 1);
    ReadFirstPageFrom(pc, v, 1);
}

}  // namespace

LineSpan SpanOf(const ViewerState& v, int64_t line) {
    return v.Index.SpanOf(line);
}

bool SeekToLine(Machine& pc, ViewerState& v, int64_t line) {
    if (!v.Index.Known(line)) return false;
    SeekFile(pc, v.Handle, v.Index.Offset(line));
    return true;
}

bool LineFollowsWindow(Machine& pc, ViewerState& v) {
    return SeekToLine(pc, v, v.NextLine) && AtEndOfFile(pc, v.Handle) == 0;
}

void ReadLineIntoRow(Machine& pc, ViewerState& v, int16_t row, LineSpan span) {
    SeekFile(pc, v.Handle, span.start);
    ReadWindowLine(pc, v, row, span);
    PrepareRow(v, row);
}

bool OpenAndReadFirstPage(Machine& pc, ViewerState& v, const std::string& fileName) {
    OpenFile(pc, fileName, v.Handle);
    if (DosErrorFlag(pc) != 0) {
        v.Handle = -1;
        return false;
    }
    v.FileName = fileName;
    v.FileBytes = KnownFileSize(pc, v.Handle);
    v.FileWrites = KnownFileWrites(pc, v.Handle);
    ReadFirstPage(pc, v);
    return true;
}

void ShowFileAnew(Machine& pc, ViewerState& v) {
    for (std::string& row : v.WindowLines)
        row.clear();
    v.LeftColumn = 1;
    CancelSearchContinuation(pc);
    ReadFirstPage(pc, v);
}

bool FinishFirstPage(Machine& pc, ViewerState& v) {
    const int64_t line = v.UnfinishedLine;
    if (line == 0 || !v.Index.Known(line + 1)) return false;
    v.UnfinishedLine = 0;
    v.NextLine = line;
    SeekToLine(pc, v, line);
    ReadFirstPageFrom(pc, v, static_cast<int16_t>(line));
    return true;
}

void CompleteFirstPage(Machine& pc, ViewerState& v) {
    if (v.UnfinishedLine == 0) return;
    v.Index.IndexThrough(pc, v, v.UnfinishedLine);
    if (!FinishFirstPage(pc, v)) v.UnfinishedLine = 0;  // the file ended otherwise
}

void PageForward(Machine& pc, ViewerState& v) {
    for (int16_t row = 1; row <= v.Height; ++row) {
        if (!LineFollowsWindow(pc, v)) continue;
        v.Index.RaiseIndexedCount(v.NextLine);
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
            v.WindowStyles[static_cast<size_t>(row)].clear();
            ++v.NextLine;
        }
    }
}

void ShowLastPage(Machine& pc, ViewerState& v) {
    // In a file shorter than the window the rows past its last line stand
    // for lines whose starts were never recorded: they are empty.
    ShowLinesFrom(pc, v, MaxInt(v.Index.IndexedCount() - v.Height, 1));
}

void LineDown(Machine& pc, ViewerState& v) {
    if (!LineFollowsWindow(pc, v)) return;
    ArrayRotateUp(std::span<std::string>(v.WindowLines).subspan(1), v.Height - 1);
    RotateStylesUp(v);
    v.Index.RaiseIndexedCount(v.NextLine);
    ReadNextLineInto(pc, v, v.Height);
}

void LineUp(Machine& pc, ViewerState& v) {
    if (v.NextLine - v.Height <= 1) return;
    --v.NextLine;
    SeekToLine(pc, v, v.NextLine - v.Height);
    ReadWholeLine(pc, v, v.WorkLine, GuardFirstPiece::No, SpanOf(v, v.NextLine - v.Height));
    v.SequencesSeen = v.SequencesSeen || HoldsSequences(v.WorkLine);
    PrepareLine(v.WorkLine, v.Filter, v.Text, &v.WorkStyles);
    v.Index.RaiseLongestLine(StringLength(v.WorkLine));
    ArrayRotateDown(std::span<std::string>(v.WindowLines).subspan(1), v.WorkLine, v.Height - 1);
    RotateStylesDown(v);
}

void PageDown(Machine& pc, ViewerState& v) {
    if (LineFollowsWindow(pc, v)) PageForward(pc, v);
}

void PageUp(Machine& pc, ViewerState& v) {
    v.NextLine -= v.Height;
    if (v.NextLine - v.Height < 1) v.NextLine = v.Height + 1;
    ReadRowsUntilEnd(pc, v, v.NextLine - v.Height);
}

void GoHome(Machine& pc, ViewerState& v) {
    v.NextLine = v.Height + 1;
    ReadRowsUntilEnd(pc, v, 1);
    v.LeftColumn = 1;
}

void GoEnd(Machine& pc, ViewerState& v) {
    // A large file not yet indexed shows its last page at once, found from
    // its end, and the index goes on meanwhile.
    if (EndFromTail(pc, v)) return;
    // A file cut, grown or written anew while End read it is followed, and
    // End goes on to its end as it is now; a file whose end could not be
    // reached has no last page to show yet: the window stays.
    for (int pass = 0; pass < 2; ++pass) {
        if (!v.Index.IndexToEnd(pc, v)) return;
        FollowFileSize(pc, v);
        if (v.Index.IndexComplete() != 0) break;
    }
    ShowLastPage(pc, v);
}

}  // namespace orvante
