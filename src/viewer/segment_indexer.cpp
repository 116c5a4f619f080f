#include "viewer/segment_indexer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dosfile/block_reader.h"
#include "dosfile/line_end.h"
#include "platform/dos_file_system.h"
#include "platform/machine.h"
#include "viewer/block_scan.h"
#include "viewer/line_scanner.h"
#include "viewer/line_shape.h"
#include "viewer/progress_box.h"
#include "viewer/string_helpers.h"
#include "viewer/viewer_state.h"
#include "viewer/window_resize.h"

namespace orvante {

namespace {

// A segment of 1 MiB keeps the findings a scan holds small (a few thousand
// lines mostly), and a line that goes on past its end is followed for up to
// 64 KiB. The first look for a segment's first line, and the first read
// past its end, take a page.
constexpr int64_t kSegmentBytes = 1 << 20;
constexpr int64_t kFollowBytes = 64 * 1024;
constexpr int64_t kFirstLook = 4096;

struct SegmentSizes {
    int64_t segmentBytes = kSegmentBytes;
    int64_t followBytes = kFollowBytes;
    SegmentCount last;
};

// What the scan of one segment found.
struct SegmentFindings {
    // A read failed or gave fewer bytes than the file held (it changed).
    bool failed = false;
    // The first line start at or after the segment's start (-1: none before
    // its end), and whether a CR LF ends the line before it; the bytes
    // before it (the head, a part of a line begun earlier) as a scanner
    // that started at the segment's start tells them.
    int64_t first = -1;
    bool crLfBeforeFirst = false;
    LineScanner::OpenLine head;
    // The lines from first on: the line after each starts at the segment's
    // start plus next[k]; reads holds the k of lines only the line reader
    // can measure. longest is raised by the lines measured.
    std::vector<uint32_t> next;
    std::vector<size_t> reads;
    std::vector<std::pair<LineSpan, bool>> longLines;
    int32_t longest = 0;
    // Whether the last of next is the first line start at or after the
    // segment's end; else the line left open there.
    bool reached = false;
    LineScanner::OpenLine open;
    bool openTab = false;

    void Clear() {
        failed = false;
        first = -1;
        crLfBeforeFirst = false;
        head = {};
        next.clear();
        reads.clear();
        longLines.clear();
        reached = false;
        open = {};
        openTab = false;
    }
};

// The watch's look at a segment's bytes, and how far it has come.
struct Watching {
    SegmentWatch* watch = nullptr;
    size_t slot = 0;
    int64_t lookedTo = 0;

    void Look(int64_t at, std::span<const uint8_t> bytes) {
        if (watch == nullptr || bytes.empty()) return;
        watch->Look(slot, at, bytes);
        lookedTo = at + static_cast<int64_t>(bytes.size());
    }
};

// What one segment's scan needs: the file, its text, where the segment
// lies, and the watch's look at its bytes.
struct SegmentJob {
    const DosFileSystem::SideReader& reader;
    FileText text;
    int64_t start;
    int64_t end;
    int64_t followBytes;
    Watching* watching;
};

// The scan's findings kept for the join; a line start at or after the
// segment's end is the last it keeps.
struct FindingsSink {
    SegmentFindings& found;
    int64_t start;
    int64_t end;

    bool Keep(int64_t next) {
        found.next.push_back(static_cast<uint32_t>(next - start));
        found.reached = next >= end;
        return !found.reached;
    }
    bool Lines(int64_t base, std::span<const uint32_t> next) {
        // The starts ascend: the last tells whether one reaches the end.
        const auto reach = static_cast<uint32_t>(end - base);
        const size_t kept =
            next.back() < reach
                ? next.size()
                : static_cast<size_t>(std::lower_bound(next.begin(), next.end(), reach) -
                                      next.begin()) +
                      1;
        // From the block's base to the segment's start, in 32-bit arithmetic
        // (the base lies before the start when a line was carried over it).
        const auto shift = static_cast<uint32_t>(base - start);
        const size_t at = found.next.size();
        found.next.resize(at + kept);
        for (size_t k = 0; k < kept; ++k)
            found.next[at + k] = next[k] + shift;
        found.reached = base + next[kept - 1] >= end;
        return !found.reached;
    }
    bool ReadLine(int64_t, int64_t next) {
        found.reads.push_back(found.next.size());
        return Keep(next);
    }
    void LongLine(LineSpan span, bool tab) { found.longLines.emplace_back(span, tab); }
};

// The head of a segment: the bytes from its start to the first line start in
// it, found by a scanner that starts at the segment's start as if a line did
// (it measures nothing, and stops at the first line it ends). One byte
// before the segment tells whether a line starts right at its start.
void FindHead(const SegmentJob& job, std::vector<uint8_t>& room, SegmentFindings& found) {
    room.resize(kBlockBytes + 1);
    LineScanner scanner(job.start, job.text);
    int32_t measuresNothing = kMaxPreparedLength;
    int64_t at = job.start;
    uint8_t before = 0;  // the byte before at
    while (at < job.end) {
        const int64_t look = at == job.start ? kFirstLook : static_cast<int64_t>(kBlockBytes);
        const auto want = static_cast<size_t>(std::min(look, job.end - at));
        const bool first = at == job.start;
        const std::span<uint8_t> into(room.data() + (first ? 0 : 1), want + (first ? 1 : 0));
        if (job.reader.ReadAt(first ? at - 1 : at, into) != static_cast<int64_t>(into.size())) {
            found.failed = true;
            return;
        }
        if (!first) room[0] = before;
        const std::span<const uint8_t> bytes(room.data() + 1, want);
        if (first &&
            (room[0] == kLineFeed || (room[0] == kCarriageReturn && bytes[0] != kLineFeed))) {
            found.first = job.start;
            return;
        }
        const LineScanner::OpenLine sofar = scanner.Open();  // of the reads before
        int64_t next = -1;
        scanner.Scan(bytes, at, measuresNothing, [&](const ScannedLines& lines) {
            next = lines.base + lines.next.front();
            return false;
        });
        if (next >= 0) {
            job.watching->Look(at,
                               bytes.first(static_cast<size_t>(std::max<int64_t>(next - at, 0))));
            found.first = next;
            // room[x - at + 1] is the byte at offset x, from at - 1 on.
            const auto byteAt = [&](int64_t x) { return room[static_cast<size_t>(x - at + 1)]; };
            found.crLfBeforeFirst = next - 2 >= at - 1 && byteAt(next - 2) == kCarriageReturn &&
                                    byteAt(next - 1) == kLineFeed;
            // The head's bytes in this read, up to its line end.
            const int64_t textEnd = TextEndBefore(next, at - 1, found.crLfBeforeFirst);
            LineScanner::OpenLine head = sofar;
            if (textEnd > at) head.seen.AddBytes(bytes.first(static_cast<size_t>(textEnd - at)));
            found.head = head;
            return;
        }
        job.watching->Look(at, bytes);
        before = bytes.back();
        at += static_cast<int64_t>(want);
    }
    found.head = scanner.Open();
}

// Reads on with the scan from where it stands to offset to, or until the
// sink stops it, the first read at most firstRead bytes; false when a read
// fails or the file ends first.
bool ScanTo(const SegmentJob& job, BlockScan& scan, int64_t to, int32_t& longest,
            FindingsSink& sink, int64_t firstRead = kBlockBytes) {
    for (int64_t most = firstRead; scan.End() < to; most = kBlockBytes) {
        const int64_t from = scan.End();
        const std::span<uint8_t> room =
            scan.RoomForRead(static_cast<size_t>(std::min(to - from, most)));
        const int64_t got = job.reader.ReadAt(from, room);
        if (got <= 0) return false;
        job.watching->Look(from, room.first(static_cast<size_t>(got)));
        if (!scan.Scan(static_cast<size_t>(got), longest, sink)) return true;  // the sink has it
        if (got < static_cast<int64_t>(room.size())) return false;
    }
    return true;
}

// One segment, on a side processor: its head, then its lines with the
// indexer's own scan, and the line open at its end followed a little way.
void ScanLines(const SegmentJob& job, BlockScan& scan, std::vector<uint8_t>& room,
               SegmentFindings& found) {
    if (!scan.HasPlace()) {
        FindHead(job, room, found);
        if (found.failed || found.first < 0) return;
        // The line begun earlier goes on to the segment's end or past it.
        if (found.first >= job.end) {
            found.reached = true;
            return;
        }
        scan.StartAt(found.first, job.text);
    } else {
        found.first = scan.Scanner().LineStart();
    }
    FindingsSink sink{found, job.start, job.end};
    if (!ScanTo(job, scan, job.end, found.longest, sink)) {
        found.failed = true;
        return;
    }
    if (found.reached) return;
    found.open = scan.Scanner().Open();
    found.openTab = scan.OpenLineHasTab();
    // A line that ends soon after is finished here, on its bytes; else the
    // join measures it from what the scans of its pieces tell.
    ScanTo(job, scan, job.end + job.followBytes, found.longest, sink, kFirstLook);
}

// The watch's look goes on a little past the segment's end, where a place
// that starts in it may reach.
void LookPastEnd(const SegmentJob& job, std::vector<uint8_t>& room, SegmentFindings& found) {
    Watching& watching = *job.watching;
    const int64_t to = job.end + static_cast<int64_t>(watching.watch->Overlap());
    if (watching.lookedTo < job.start) watching.lookedTo = job.start;
    if (watching.lookedTo >= to) return;
    room.resize(std::max(room.size(), static_cast<size_t>(to - watching.lookedTo)));
    const std::span<uint8_t> into(room.data(), static_cast<size_t>(to - watching.lookedTo));
    const int64_t got = job.reader.ReadAt(watching.lookedTo, into);
    if (got < 0) {
        found.failed = true;
        return;
    }
    watching.Look(watching.lookedTo, into.first(static_cast<size_t>(got)));
}

void ScanSegment(const SegmentJob& job, BlockScan& scan, std::vector<uint8_t>& room,
                 SegmentFindings& found) {
    ScanLines(job, scan, room, found);
    if (job.watching->watch != nullptr && !found.failed) LookPastEnd(job, room, found);
}

// The line open across segments while they are joined: what the scans of
// its pieces told.
struct LineAcross {
    LineScanner::OpenLine line;
    bool tab = false;

    void Add(const LineScanner::OpenLine& piece) {
        line.seen.Add(piece.seen);
        tab = tab || piece.seen.tabs != 0;
    }
};

// Joins the segments' findings into the index, in order.
class Join {
public:
    Join(Machine& pc, ViewerState& v, IndexRecorder& recorder, ProgressBox* progress,
         bool updatesProgress, int64_t expected)
        : pc_(pc),
          v_(v),
          recorder_(recorder),
          progress_(progress),
          updatesProgress_(updatesProgress),
          expected_(expected) {}

    // False ends the joining: the findings no longer fit what came before
    // (the file changed), or a line read the usual way ended the index.
    bool Take(const SegmentFindings& found, int64_t start, int64_t end) {
        pc_.NoteWork();
        if (found.failed) return false;
        if (progress_ != nullptr) {
            if (updatesProgress_) progress_->Update(end);
            if (progress_->Stopped()) return false;  // Escape: what is taken stands
        } else if (UserWaits()) {
            return false;  // the key (or the new size) first: what is taken stands
        }
        if (across_) {
            across_->Add(found.head);
            if (found.first < 0) {
                across_->line.scannedTo = end;
                across_->line.crPending = found.head.crPending;
                return true;
            }
            if (!FinishLineAcross(found)) return false;
        } else if (found.first != expected_) {
            return false;
        }
        if (!TakeLines(found, start)) return false;
        for (const auto& [span, tab] : found.longLines)
            recorder_.LongLine(span, tab);
        v_.Index.RaiseLongestLine(found.longest);
        if (found.reached) {
            expected_ = found.next.empty() ? found.first : start + found.next.back();
        } else {
            across_ = LineAcross{found.open, found.openTab};
        }
        return true;
    }

    // A key waits, or the display the window follows has a new size. One
    // look at the clock takes in the keys typed meanwhile (and lets the
    // host show the screen now and then).
    bool UserWaits() {
        pc_.TickCount();
        return !pc_.Keyboard().Empty() || DisplayWantsNewSize(pc_, v_);
    }

    // The line the join leaves open, and whether its bytes hold a tab.
    const std::optional<LineAcross>& Open() const { return across_; }
    bool Stopped() const { return stopped_; }

private:
    // The line open since an earlier segment ends before found.first.
    bool FinishLineAcross(const SegmentFindings& found) {
        const LineAcross line = *across_;
        across_.reset();
        const int64_t next = found.first;
        const int64_t lineStart = line.line.lineStart;
        if (next - lineStart > kMaxPreparedLength) recorder_.LongLine({lineStart, next}, line.tab);
        LineShape shape = line.line.seen;
        shape.raw = TextEndBefore(next, lineStart, found.crLfBeforeFirst) - lineStart;
        int32_t longest = v_.Index.LongestLine();
        const bool measured = shape.MeasureUnread(v_.Text, longest);
        v_.Index.RaiseLongestLine(longest);
        if (measured) {
            const uint32_t none = 0;
            return recorder_.Lines(next, {&none, 1});
        }
        return Read(lineStart, next);
    }

    // The segment's lines, a run at a time between the ones read.
    bool TakeLines(const SegmentFindings& found, int64_t start) {
        const std::span<const uint32_t> next(found.next);
        size_t from = 0;
        for (const size_t read : found.reads) {
            if (read > from && !recorder_.Lines(start, next.subspan(from, read - from)))
                return false;
            const int64_t lineStart = read == 0 ? found.first : start + next[read - 1];
            if (!Read(lineStart, start + next[read])) return false;
            from = read + 1;
        }
        return from >= next.size() || recorder_.Lines(start, next.subspan(from));
    }

    bool Read(int64_t lineStart, int64_t next) {
        if (recorder_.ReadLine(lineStart, next)) return true;
        stopped_ = true;
        return false;
    }

    Machine& pc_;
    ViewerState& v_;
    IndexRecorder& recorder_;
    ProgressBox* progress_;
    bool updatesProgress_;
    int64_t expected_;
    std::optional<LineAcross> across_;
    bool stopped_ = false;
};

}  // namespace

SegmentCount LastSegmentCount(Machine& pc) {
    return pc.State<SegmentSizes>().last;
}

SegmentCount& SegmentCountOf(Machine& pc) {
    return pc.State<SegmentSizes>().last;
}

int64_t SegmentBytes(Machine& pc) {
    return pc.State<SegmentSizes>().segmentBytes;
}

void SetSegmentSizes(Machine& pc, int64_t segmentBytes, int64_t followBytes) {
    SegmentSizes& sizes = pc.State<SegmentSizes>();
    sizes.segmentBytes = segmentBytes > 0 ? segmentBytes : kSegmentBytes;
    sizes.followBytes = followBytes > 0 ? followBytes : kFollowBytes;
}

void IndexSegmentsSideBySide(Machine& pc, ViewerState& v, std::unique_ptr<BlockScan>& place,
                             IndexRecorder& recorder, ProgressBox* progress, int64_t through,
                             SegmentWatch* watch) {
    const int workers = pc.Processors().Workers();
    const FileIndex& index = v.Index;
    if (index.IndexComplete() != 0 || workers == 0 || !index.Known(index.IndexedCount())) return;
    const SegmentSizes& sizes = pc.State<SegmentSizes>();
    const auto handle = static_cast<uint16_t>(v.Handle);
    const std::optional<DosFileSystem::SideReader> reader = pc.Files().SideReaderFor(handle);
    const DosResult<int64_t> size = pc.Files().KnownFileSize(handle);
    if (!reader || !size.Ok()) return;
    if (!place->HasPlace()) place->StartAt(index.Offset(index.IndexedCount()), v.Text);
    // Whole segments that end before the file does: the indexer's own way
    // then finishes the file, whose end it knows how to take.
    const int64_t from = place->End();
    // Only the data up to the next hole: the indexer passes a hole unread.
    const FileData data = reader->DataFrom(from);
    if (data.from > from) return;
    const int64_t count = (std::min(size.value, data.to) - from - 1) / sizes.segmentBytes;
    if (count < kFewestSegments) return;
    const auto startOf = [&](int64_t k) { return from + k * sizes.segmentBytes; };
    SegmentCount& counted = pc.State<SegmentSizes>().last;
    counted = {count, 0, 0};

    const int64_t ahead = 2 * static_cast<int64_t>(workers) + 2;
    std::vector<SegmentFindings> findings(static_cast<size_t>(ahead));
    std::vector<Watching> watching(static_cast<size_t>(ahead));
    if (watch != nullptr) watch->Prepare(static_cast<size_t>(ahead));
    std::atomic<int64_t> scanned{0};
    // A scan for each worker and for this processor, which scans too, each
    // with its room; the first segment's scan goes on from the place.
    std::vector<BlockScan> scans(static_cast<size_t>(workers) + 1);
    std::vector<std::vector<uint8_t>> rooms(static_cast<size_t>(workers) + 1);
    std::unique_ptr<BlockScan> first = std::move(place);
    // The longest line any scan has measured so far: a scan that starts
    // from it measures fewer lines (only one longer can raise it).
    std::atomic<int32_t> longest{index.LongestLine()};
    Join join(pc, v, recorder, progress, watch == nullptr, first->Scanner().LineStart());

    pc.Processors().RunInOrder(
        count, ahead,
        [&](int64_t k, int worker) {
            const auto slot = static_cast<size_t>(k % ahead);
            SegmentFindings& found = findings[slot];
            found.Clear();
            scanned.fetch_add(1, std::memory_order_relaxed);
            watching[slot] = {watch, slot, startOf(k)};
            if (watch != nullptr) watch->Begin(slot, startOf(k), startOf(k + 1));
            found.longest = longest.load(std::memory_order_relaxed);
            BlockScan& scan = k == 0 ? *first : scans[static_cast<size_t>(worker)];
            if (k != 0) scan.Forget();
            const SegmentJob job{*reader,           v.Text,         startOf(k), startOf(k + 1),
                                 sizes.followBytes, &watching[slot]};
            ScanSegment(job, scan, rooms[static_cast<size_t>(worker)], found);
            for (int32_t known = longest.load(std::memory_order_relaxed);
                 known < found.longest &&
                 !longest.compare_exchange_weak(known, found.longest, std::memory_order_relaxed);) {
            }
        },
        [&](int64_t k) {
            if (k == 0) place = std::move(first);
            const auto slot = static_cast<size_t>(k % ahead);
            if (!join.Take(findings[slot], startOf(k), startOf(k + 1))) return false;
            ++counted.joined;
            if (watch != nullptr && !watch->Take(slot, startOf(k), startOf(k + 1))) return false;
            return v.Index.IndexedCount() <= through;
        });
    if (!place) place = std::move(first);
    counted.scanned = scanned.load();

    // The indexer goes on where the join stopped: after the last line it
    // recorded, or in the line left open.
    if (join.Stopped() || !join.Open()) {
        place->Forget();
        return;
    }
    place->ResumeWith(join.Open()->line, v.Text, join.Open()->tab);
}

}  // namespace orvante
