#include "viewer/indexer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "dosfile/block_reader.h"
#include "dosfile/dos_error.h"
#include "dosfile/line_reader.h"
#include "platform/machine.h"
#include "viewer/block_scan.h"
#include "viewer/line_preparation.h"
#include "viewer/line_scanner.h"
#include "viewer/paging.h"
#include "viewer/progress_box.h"
#include "viewer/segment_indexer.h"
#include "viewer/string_helpers.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// How much a unit of indexing reads: reads of at most readBytes, as many as
// reads.
struct UnitSize {
    size_t readBytes;
    int64_t reads;
};
// A unit of background indexing between two looks at the keyboard is one DOS
// read, whatever the length of the lines: a key waits for no more. The
// search's unit is one block, which it then looks at itself; End reads on.
constexpr size_t kBlockBytes = BlockScan::kBlockBytes;
constexpr UnitSize kIdleUnit{0xFFFF, 1};
constexpr UnitSize kSearchUnit{kBlockBytes, 1};
constexpr UnitSize kToTheEnd{kBlockBytes, std::numeric_limits<int64_t>::max()};

struct IndexerBlock {
    // Where the last unit stopped, for the file and the line it was
    // indexing, so that the next unit reads on after the bytes in view
    // rather than again from the line's start. A line longer than a unit is
    // so read across many units.
    BlockScan scan;
    int16_t handle = -1;
    int64_t indexedCount = 0;
    // Counts up whenever the bytes in view change, for LastIndexedBytes.
    uint64_t generation = 0;

    // Whether the last unit's place still holds: the same file, nothing
    // indexed since by other means, and the line left open still the one
    // the index says comes next.
    bool HoldsPlaceFor(const ViewerState& v) const {
        return scan.HasPlace() && handle == v.Handle && indexedCount == v.IndexedCount &&
               v.LineStarts.Known(v.IndexedCount) &&
               v.LineStarts.Start(v.IndexedCount) - 1 == scan.Scanner().LineStart();
    }
    void Forget() {
        scan.Forget();
        ++generation;
    }
};

void FinishIndexing(Machine& pc, ViewerState& v) {
    pc.State<IndexerBlock>().scan.Forget();
    v.IndexComplete = -1;
    SeekToLine(pc, v, v.NextLine);
}

// Reads the line at start (from 1) the way the window reads lines; false when
// the file gives no line there, which ends the index.
bool ReadIndexLine(Machine& pc, ViewerState& v, int64_t start, LineRead& read, LineSpan span) {
    read = ReadWholeLine(pc, v, v.IndexLine, GuardFirstPiece::Yes, span);
    const bool atEnd = read.code == kDosInputPastEnd && v.IndexLine.empty();
    const bool failed = read.code != 0 && read.code != kDosInputPastEnd;
    // A read error, or a file that no longer gives bytes where it did, ends
    // the index here rather than counting empty lines forever.
    if (atEnd || failed || read.nextStart <= start) {
        v.IndexLine.clear();
        FinishIndexing(pc, v);
        return false;
    }
    return true;
}

void NoteLine(ViewerState& v, int64_t nextStart) {
    v.LineStarts.Record(v.IndexedCount + 1, nextStart);
    ++v.IndexedCount;
}

// A line the scanner could not measure, which starts at offset lineStart and
// ends where the scanner said the next starts (next, from 0), read the usual
// way; false when the read ends the index or ends elsewhere (the file
// changed).
[[gnu::noinline]] bool ReadScannedLine(Machine& pc, ViewerState& v, int64_t lineStart,
                                       int64_t next) {
    SeekFile(pc, v.Handle, lineStart);
    LineRead read;
    if (!ReadIndexLine(pc, v, lineStart + 1, read, {lineStart, next})) return false;
    v.LongestLine = std::max(v.LongestLine, PreparedLength(v.IndexLine, v.Text));
    NoteLine(v, read.nextStart);
    return read.nextStart == next + 1;
}

// The scan's findings go straight into the index.
struct IndexSink final : IndexRecorder {
    IndexSink(Machine& machine, ViewerState& viewer) : pc(machine), v(viewer) {}
    Machine& pc;
    ViewerState& v;
    // The lines after IndexedCount start at base + next[k] (counted from 0).
    bool Lines(int64_t base, std::span<const uint32_t> next) override {
        v.LineStarts.RecordRun(v.IndexedCount + 1, base + 1, next);
        v.IndexedCount += static_cast<int64_t>(next.size());
        return true;
    }
    bool ReadLine(int64_t lineStart, int64_t next) override {
        return ReadScannedLine(pc, v, lineStart, next);
    }
    void LongLine(LineSpan span, bool tab) override { NoteLongLine(pc, span, tab); }
};

// Indexes from line IndexedCount on, a block of the file at a time, for
// the reads the unit's size allows or until the file ends; the next unit
// goes on where this one stopped. The scanner finds the lines; the rare
// line it cannot measure is read the usual way, and when that read ends
// elsewhere than the scanner said (the file changed), the unit ends there
// and the next one goes on from the line read. The progress box, when there
// is one, hears after every block how far the file is read.
void IndexBlocks(Machine& pc, ViewerState& v, UnitSize size, ProgressBox* progress) {
    if (v.IndexComplete != 0) return;
    // The line-by-line indexer looked at string space before every line.
    StringSpaceGuard(pc);
    IndexerBlock& shared = pc.State<IndexerBlock>();
    if (!shared.HoldsPlaceFor(v)) {
        shared.Forget();
        if (!v.LineStarts.Known(v.IndexedCount)) {
            FinishIndexing(pc, v);
            return;
        }
        shared.scan.StartAt(v.LineStarts.Start(v.IndexedCount) - 1, v.Text);
        shared.handle = v.Handle;
    }
    BlockScan& scan = shared.scan;
    IndexSink sink(pc, v);

    for (int64_t reads = 0; reads < size.reads; ++reads) {
        const int64_t end = scan.End();
        std::span<uint8_t> room = scan.RoomForRead(size.readBytes);
        ++shared.generation;

        // Keys and lines read the usual way move the file's position.
        SeekFile(pc, v.Handle, end);
        if (DosErrorFlag(pc) != 0) {
            FinishIndexing(pc, v);
            return;
        }
        // What the window's line reads left in the handle's buffer is taken
        // from there rather than read from the file again.
        const int64_t buffered = BufferedBytesAhead(pc, v.Handle);
        if (buffered >= 4096 && static_cast<size_t>(buffered) < room.size())
            room = room.first(static_cast<size_t>(buffered));
        const int64_t got = ReadBlock(pc, v.Handle, room);
        if (got < 0) {
            FinishIndexing(pc, v);
            return;
        }
        if (!scan.Scan(static_cast<size_t>(got), v.LongestLine, sink)) {
            shared.Forget();
            return;
        }
        if (got == 0) {
            FinishIndexing(pc, v);
            return;
        }
        if (progress != nullptr) progress->Update(scan.End());
    }
    shared.indexedCount = v.IndexedCount;
}

// The bulk of a large file on the side processors, as far as line through
// (at least), from the indexer's place; the indexer then goes on from
// where they stopped.
void IndexSideBySide(Machine& pc, ViewerState& v, ProgressBox& progress, int64_t through) {
    StringSpaceGuard(pc);
    IndexerBlock& shared = pc.State<IndexerBlock>();
    if (!shared.HoldsPlaceFor(v)) shared.Forget();
    IndexSink sink(pc, v);
    IndexSegmentsSideBySide(pc, v, shared.scan, sink, progress, through);
    ++shared.generation;
    shared.handle = v.Handle;
    shared.indexedCount = v.IndexedCount;
}

}  // namespace

void ForgetIndexerPlace(Machine& pc) {
    pc.State<IndexerBlock>().Forget();
}

void IndexNextLine(Machine& pc, ViewerState& v) {
    if (v.IndexComplete != 0) return;
    if (!SeekToLine(pc, v, v.IndexedCount)) {
        FinishIndexing(pc, v);
        return;
    }
    LineRead read;
    if (!ReadIndexLine(pc, v, v.LineStarts.Start(v.IndexedCount), read, SpanOf(v, v.IndexedCount)))
        return;
    PrepareLine(v.IndexLine, v.Filter, v.Text);
    v.LongestLine = std::max(v.LongestLine, StringLength(v.IndexLine));
    NoteLine(v, read.nextStart);
}

IndexedBytes LastIndexedBytes(Machine& pc) {
    const IndexerBlock& shared = pc.State<IndexerBlock>();
    return {shared.scan.InView(), shared.scan.Base(), shared.generation};
}

void IndexWhileIdle(Machine& pc, ViewerState& v) {
    IndexBlocks(pc, v, kIdleUnit, nullptr);
}

void IndexBlockForSearch(Machine& pc, ViewerState& v) {
    IndexBlocks(pc, v, kSearchUnit, nullptr);
}

void IndexAgainFrom(Machine& pc, ViewerState& v, int64_t line) {
    v.LineStarts.Truncate(line);
    v.IndexedCount = std::min(v.IndexedCount, line);
    v.IndexComplete = 0;
    // Neither the bytes read before, nor the place the last unit left, nor
    // what was learned of long lines hold.
    pc.State<IndexerBlock>().Forget();
    ForgetLongLines(pc);
}

void IndexThrough(Machine& pc, ViewerState& v, int64_t line) {
    if (v.IndexComplete != 0 || v.IndexedCount > line) return;
    ProgressBox progress(pc, FileSize(pc, v.Handle));
    // A block mostly holds the line; when it does not (a long line, a line
    // far on), the side processors look for it.
    IndexBlocks(pc, v, kSearchUnit, &progress);
    if (v.IndexComplete == 0 && v.IndexedCount <= line) IndexSideBySide(pc, v, progress, line);
    while (v.IndexComplete == 0 && v.IndexedCount <= line)
        IndexBlocks(pc, v, kSearchUnit, &progress);
}

void IndexToEnd(Machine& pc, ViewerState& v) {
    if (v.IndexComplete != 0) return;
    ProgressBox progress(pc, FileSize(pc, v.Handle));
    IndexSideBySide(pc, v, progress, std::numeric_limits<int64_t>::max());
    // More than one pass only when the file changed under the scan.
    while (v.IndexComplete == 0)
        IndexBlocks(pc, v, kToTheEnd, &progress);
}

}  // namespace orvante
