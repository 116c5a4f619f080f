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
#include "viewer/line_preparation.h"
#include "viewer/line_scanner.h"
#include "viewer/paging.h"
#include "viewer/progress_box.h"
#include "viewer/string_helpers.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// The most the indexer reads at a time; a block stays in the cache while it
// is scanned.
constexpr size_t kBlockBytes = 256 * 1024;
// The host copies a read fastest to a page boundary: reads go to one, and
// the unfinished line of the block before goes just in front of it.
constexpr size_t kPage = 4096;

// How much a unit of indexing reads: reads of at most readBytes, as many as
// reads.
struct UnitSize {
    size_t readBytes;
    int64_t reads;
};
// A unit of background indexing between two looks at the keyboard is one DOS
// read, whatever the length of the lines: a key waits for no more. The
// search's unit is one block, which it then looks at itself; End reads on.
constexpr UnitSize kIdleUnit{0xFFFF, 1};
constexpr UnitSize kSearchUnit{kBlockBytes, 1};
constexpr UnitSize kToTheEnd{kBlockBytes, std::numeric_limits<int64_t>::max()};

struct IndexerBlock {
    std::vector<uint8_t> bytes;
    // What bytes[start, start + length) holds, for LastIndexedBytes.
    size_t start = 0;
    int64_t base = 0;
    size_t length = 0;
    uint64_t generation = 0;

    // Where the last unit stopped: the scanner in the line the bytes above
    // leave unfinished, for the file and the line it was indexing, so that
    // the next unit reads on after those bytes rather than again from the
    // line's start. A line longer than a unit is so read across many units.
    std::optional<LineScanner> scanner;
    int16_t handle = -1;
    int64_t indexedCount = 0;
    // The line the scanner has open: where it starts, and whether its bytes
    // up to tabsTo hold a tab. A line longer than the viewer keeps is noted
    // with that when it ends (NoteLongLine), so that no key looks again.
    int64_t openStart = 0;
    int64_t tabsTo = 0;
    bool openTab = false;

    // The room reads and carried lines use: kBlockBytes and a page more,
    // from a page boundary on.
    uint8_t* Room() {
        bytes.resize(kBlockBytes + 2 * kPage);
        const auto address = reinterpret_cast<uintptr_t>(bytes.data());
        return bytes.data() + ((kPage - address % kPage) % kPage);
    }
    static constexpr size_t kRoomBytes = kBlockBytes + kPage;

    // Whether the last unit's place still holds: the same file, nothing
    // indexed since by other means, and the line left open still the one
    // the index says comes next.
    bool HoldsPlaceFor(const ViewerState& v) const {
        return scanner && handle == v.Handle && indexedCount == v.IndexedCount &&
               v.LineStarts.Known(v.IndexedCount) &&
               v.LineStarts.Start(v.IndexedCount) - 1 == scanner->LineStart();
    }
    void Forget() {
        scanner.reset();
        length = 0;
        ++generation;
    }
};

void FinishIndexing(Machine& pc, ViewerState& v) {
    pc.State<IndexerBlock>().scanner.reset();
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

// The lines after IndexedCount start at base + offsets[k] (counted from 1).
void NoteLines(ViewerState& v, int64_t base, std::span<const uint32_t> offsets) {
    v.LineStarts.RecordRun(v.IndexedCount + 1, base, offsets);
    v.IndexedCount += static_cast<int64_t>(offsets.size());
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
    uint8_t* const room = shared.Room();
    if (!shared.HoldsPlaceFor(v)) {
        shared.Forget();
        if (!v.LineStarts.Known(v.IndexedCount)) {
            FinishIndexing(pc, v);
            return;
        }
        const int64_t first = v.LineStarts.Start(v.IndexedCount) - 1;
        shared.scanner.emplace(first, v.Text);
        shared.start = 0;
        shared.base = first;
        shared.handle = v.Handle;
        shared.openStart = first;
        shared.tabsTo = first;
        shared.openTab = false;
    }
    LineScanner& scanner = *shared.scanner;
    int64_t lineStart = scanner.LineStart();  // of the line taken next

    bool atFileEnd = false;
    // Whether a tab lies in the bytes in view from offset from to offset to.
    const auto tabIn = [&](int64_t from, int64_t to) {
        from = std::max(from, shared.base);
        to = std::min(to, shared.base + static_cast<int64_t>(shared.length));
        return from < to && std::memchr(shared.bytes.data() + shared.start + (from - shared.base),
                                        '\t', static_cast<size_t>(to - from)) != nullptr;
    };
    // The open line ends before next (at the end of the file when atEnd).
    bool openEnded = false;
    const auto endOpenLine = [&](int64_t next, bool atEnd) {
        openEnded = true;
        if (next - shared.openStart <= kMaxPreparedLength) return;
        // Its text ends at the CR two bytes before next, else the byte before.
        const int64_t cr = next - 2;
        const bool crEnd =
            cr >= shared.base && cr >= shared.openStart &&
            shared.bytes[shared.start + static_cast<size_t>(cr - shared.base)] == '\r';
        const int64_t textEnd = atEnd ? next : crEnd ? cr : next - 1;
        NoteLongLine(pc, {shared.openStart, next}, shared.openTab || tabIn(shared.tabsTo, textEnd));
    };
    // After a read: the line left open, and the tabs of its bytes.
    const auto followOpenLine = [&] {
        if (openEnded || scanner.LineStart() != shared.openStart) {
            shared.openStart = scanner.LineStart();
            shared.tabsTo = shared.openStart;
            shared.openTab = false;
        }
        const int64_t end = shared.base + static_cast<int64_t>(shared.length);
        // The scanner's count of the line's tabs, when it is none, spares
        // the look at a long line's bytes.
        shared.openTab =
            shared.openTab || (scanner.OpenLineMayHoldTab() && tabIn(shared.tabsTo, end));
        shared.tabsTo = std::max(shared.tabsTo, end);
    };

    // Records the lines the scanner found; false ends the unit.
    const auto take = [&](const ScannedLines& lines) {
        if (!openEnded && !lines.next.empty())
            endOpenLine(lines.base + lines.next.front(), atFileEnd);
        const std::span<const uint32_t> plain =
            lines.next.first(lines.next.size() - lines.lastReadIt);
        NoteLines(v, lines.base + 1, plain);
        if (!plain.empty()) lineStart = lines.base + plain.back();
        if (!lines.lastReadIt) return true;
        const int64_t next = lines.base + lines.next.back();
        if (!ReadScannedLine(pc, v, lineStart, next)) return false;
        lineStart = next;
        return true;
    };
    // A unit that ends early leaves no place to go on from.
    const auto stop = [&] {
        shared.Forget();
        return;
    };

    for (int64_t reads = 0; reads < size.reads; ++reads) {
        // The line the bytes in view leave unfinished goes in front of the
        // next read, unless it fills a block: then the scanner keeps what it
        // needs of it.
        const int64_t end = shared.base + static_cast<int64_t>(shared.length);
        const int64_t carry = end - scanner.LineStart();
        size_t kept = 0, readAt = 0;
        if (carry > 0 && static_cast<size_t>(carry) < kBlockBytes) {
            kept = static_cast<size_t>(carry);
            readAt = (kept + kPage - 1) / kPage * kPage;
            std::memmove(room + readAt - kept,
                         shared.bytes.data() + shared.start + shared.length - kept, kept);
        }
        const int64_t base = end - static_cast<int64_t>(kept);
        shared.length = 0;
        ++shared.generation;

        // Keys and lines read the usual way move the file's position.
        SeekFile(pc, v.Handle, end);
        if (DosErrorFlag(pc) != 0) {
            FinishIndexing(pc, v);
            return;
        }
        size_t want = std::min(size.readBytes, IndexerBlock::kRoomBytes - readAt);
        // What the window's line reads left in the handle's buffer is taken
        // from there rather than read from the file again.
        const int64_t buffered = BufferedBytesAhead(pc, v.Handle);
        if (buffered >= static_cast<int64_t>(kPage) && static_cast<size_t>(buffered) < want) {
            want = static_cast<size_t>(buffered);
        }
        const int64_t got = ReadBlock(pc, v.Handle, std::span<uint8_t>(room + readAt, want));
        if (got < 0) {
            FinishIndexing(pc, v);
            return;
        }
        const size_t length = kept + static_cast<size_t>(got);
        const uint8_t* const data = room + readAt - kept;
        shared.start = static_cast<size_t>(data - shared.bytes.data());
        shared.base = base;
        shared.length = length;
        const std::span<const uint8_t> bytes(data, length);
        openEnded = false;
        if (got == 0) {
            atFileEnd = true;
            if (!scanner.LastLine(bytes, base, v.LongestLine, take)) return stop();
            FinishIndexing(pc, v);
            return;
        }
        if (!scanner.Scan(bytes, base, v.LongestLine, take)) return stop();
        followOpenLine();
        if (progress != nullptr) progress->Update(base + static_cast<int64_t>(length));
    }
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
    return {std::span<const uint8_t>(shared.bytes.data() + shared.start, shared.length),
            shared.base, shared.generation};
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
    while (v.IndexComplete == 0 && v.IndexedCount <= line)
        IndexBlocks(pc, v, kSearchUnit, &progress);
}

void IndexToEnd(Machine& pc, ViewerState& v) {
    if (v.IndexComplete != 0) return;
    ProgressBox progress(pc, FileSize(pc, v.Handle));
    // More than one pass only when the file changed under the scan.
    while (v.IndexComplete == 0)
        IndexBlocks(pc, v, kToTheEnd, &progress);
}

}  // namespace orvante
