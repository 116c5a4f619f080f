#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "viewer/long_lines.h"

namespace orvante {

class BlockScan;
class Machine;
class ProgressBox;
struct ViewerState;

// Where the lines a scan finds go: the indexer's table, or a line read the
// usual way (see BlockScan for what each call means).
class IndexRecorder {
public:
    virtual bool Lines(int64_t base, std::span<const uint32_t> next) = 0;
    virtual bool ReadLine(int64_t lineStart, int64_t next) = 0;
    virtual void LongLine(LineSpan span, bool tab) = 0;

protected:
    ~IndexRecorder() = default;
};

// What else the scan of each segment looks for in the bytes it reads (the
// search's places), so that they are read once. Look sees, on the side
// processor that scans the segment, every byte from the segment's start to
// Overlap() bytes past its end (where the file has them), once and in
// order; Begin comes before, for the slot the segment's findings are held
// in. Take comes on the PC's processor once the index holds the segment's
// lines, in the segments' order: false stops the joining there. Prepare
// tells, before the first segment, how many slots there are.
class SegmentWatch {
public:
    virtual void Prepare(size_t slots) = 0;
    virtual size_t Overlap() const = 0;
    virtual void Begin(size_t slot, int64_t start, int64_t end) = 0;
    virtual void Look(size_t slot, int64_t at, std::span<const uint8_t> bytes) = 0;
    virtual bool Take(size_t slot, int64_t start, int64_t end) = 0;

protected:
    ~SegmentWatch() = default;
};

// End on a large file: the rest of the file is cut into segments that the
// host's side processors scan side by side, each from the first line that
// starts in it, and what they find is recorded here one segment after the
// other. A line that goes on past a segment's end is finished by the scan of
// that segment when it ends soon after; a longer one is measured here from
// what the scans of its pieces tell. place is where the indexer stands (a
// scan with no place starts at line IndexedCount); afterwards it is where
// the indexer goes on, a block at a time, to the end of the file, which the
// segments never reach. The segments are joined until the index holds line
// through (or all of them are); without a progress box the joining stops
// as soon as a key waits or the display the window follows changes size. Nothing is done when the
// file is too short to gain by it or the host has no processor to spare.
//
// Each segment's scan has a state of its own, as the side processors touch
// nothing the PC holds: the first segment goes on from place, which is
// lent to its scan and given back when its findings are taken.
//
// With a watch, the progress box is the watch's to update, in Take.
void IndexSegmentsSideBySide(Machine& pc, ViewerState& v, std::unique_ptr<BlockScan>& place,
                             IndexRecorder& recorder, ProgressBox* progress, int64_t through,
                             SegmentWatch* watch = nullptr);

// For the tests: how many segments the last such End (or search) cut the
// file into, how many of them were scanned, and how many of them it joined
// (fewer only when the file changed under it, or a search found its text).
struct SegmentCount {
    int64_t cut = 0;
    int64_t scanned = 0;
    int64_t joined = 0;
};
SegmentCount LastSegmentCount(Machine& pc);
// Where the search over indexed lines keeps its own count.
SegmentCount& SegmentCountOf(Machine& pc);

// The size of a segment, and the fewest segments worth the side processors.
int64_t SegmentBytes(Machine& pc);
constexpr int64_t kFewestSegments = 4;

// For the tests: segments of segmentBytes, and lines that go on past a
// segment's end followed for at most followBytes; 0 for the defaults.
void SetSegmentSizes(Machine& pc, int64_t segmentBytes, int64_t followBytes);

}  // namespace orvante
