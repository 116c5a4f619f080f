#include "viewer/indexer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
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
// A unit of background indexing between two looks at the keyboard, and how
// far it reads past its bytes, so that its last line mostly ends in the
// block: together the most one DOS read moves, so a unit mostly takes one.
constexpr int64_t kIdleBytes = 60 * 1024;
constexpr int64_t kUnitSlack = 4 * 1024 - 1;
constexpr int64_t kLongLineStep = 64 * 1024;
constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max() / 2;

// The host copies a read fastest to a page boundary: reads go to one, and
// the unfinished line of the block before goes just in front of it.
constexpr size_t kPage = 4096;

struct IndexerBlock {
    std::vector<uint8_t> bytes;
    // What bytes[start, start + length) holds, for LastIndexedBytes.
    size_t start = 0;
    int64_t base = 0;
    size_t length = 0;
    uint64_t generation = 0;

    // The room reads and carried lines use: kBlockBytes and a page more,
    // from a page boundary on.
    uint8_t* Room() {
        bytes.resize(kBlockBytes + 2 * kPage);
        const auto address = reinterpret_cast<uintptr_t>(bytes.data());
        return bytes.data() + ((kPage - address % kPage) % kPage);
    }
    static constexpr size_t kRoomBytes = kBlockBytes + kPage;
};

void FinishIndexing(Machine& pc, ViewerState& v) {
    v.IndexComplete = -1;
    SeekToLine(pc, v, v.NextLine);
}

// Reads the line at start (from 1) the way the window reads lines; false when
// the file gives no line there, which ends the index.
bool ReadIndexLine(Machine& pc, ViewerState& v, int64_t start, LineRead& read) {
    read = ReadWholeLine(pc, v, v.IndexLine, GuardFirstPiece::Yes);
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
    if (!ReadIndexLine(pc, v, lineStart + 1, read)) return false;
    v.LongestLine = std::max(v.LongestLine, PreparedLength(v.IndexLine, v.Text));
    NoteLine(v, read.nextStart);
    return read.nextStart == next + 1;
}

// Indexes from line IndexedCount on, a block of the file at a time, until
// about budget bytes are indexed or the file ends. The scanner finds the
// lines; the rare line it cannot measure is read the usual way, and when
// that read ends elsewhere than the scanner said (the file changed), the
// unit ends there and the next one goes on from the line read. The progress
// box, when there is one, hears after every block how far the file is read.
void IndexBlocks(Machine& pc, ViewerState& v, int64_t budget, ProgressBox* progress) {
    if (v.IndexComplete != 0) return;
    // The line-by-line indexer looked at string space before every line.
    StringSpaceGuard(pc);
    if (!v.LineStarts.Known(v.IndexedCount)) {
        FinishIndexing(pc, v);
        return;
    }
    const int64_t first = v.LineStarts.Start(v.IndexedCount) - 1;
    SeekFile(pc, v.Handle, first);
    if (DosErrorFlag(pc) != 0) {
        FinishIndexing(pc, v);
        return;
    }

    IndexerBlock& shared = pc.State<IndexerBlock>();
    uint8_t* const room = shared.Room();
    LineScanner scanner(first, v.Text);
    int64_t base = first;       // the offset of the first byte kept or read
    size_t kept = 0;            // bytes of an unfinished line carried ...
    size_t readAt = 0;          // ... to just before this page boundary of the room
    bool moved = false;         // a line read moved the file's position
    int64_t lineStart = first;  // of the line taken next

    const int64_t stop = first + budget;

    // Records the lines the scanner found, up to the first that reaches
    // the stop; false ends the unit.
    const auto take = [&](const ScannedLines& lines) {
        const std::span<const uint32_t> plain = lines.next.first(lines.next.size() - lines.lastReadIt);
        const int64_t stopOffset = stop - lines.base;
        if (!plain.empty() && plain.back() >= stopOffset) {
            const auto reaching = std::find_if(plain.begin(), plain.end(), [&](uint32_t next) {
                return next >= stopOffset;
            });
            NoteLines(v, lines.base + 1, plain.first(static_cast<size_t>(reaching - plain.begin()) + 1));
            return false;
        }
        NoteLines(v, lines.base + 1, plain);
        if (!plain.empty()) lineStart = lines.base + plain.back();
        if (!lines.lastReadIt) return true;
        const int64_t next = lines.base + lines.next.back();
        moved = true;
        if (!ReadScannedLine(pc, v, lineStart, next)) return false;
        lineStart = next;
        return next < stop;
    };

    for (;;) {
        if (moved) {
            SeekFile(pc, v.Handle, base + static_cast<int64_t>(kept));
            moved = false;
        }
        // A line still unfinished past the unit's bytes is read on in whole
        // pages, as many as it has so far up to kLongLineStep: few reads, its
        // carried part seldom moved, and little read past its end.
        const int64_t readTo = base + static_cast<int64_t>(kept);
        const int64_t unitLeft = stop + kUnitSlack - readTo;
        const int64_t lineSoFar = readTo - scanner.LineStart();
        constexpr auto kPageBytes = static_cast<int64_t>(kPage);
        const int64_t step =
            std::clamp(lineSoFar / kPageBytes * kPageBytes, kPageBytes, kLongLineStep);
        const size_t want = static_cast<size_t>(std::min<int64_t>(
            std::max(unitLeft, step), static_cast<int64_t>(IndexerBlock::kRoomBytes - readAt)));
        shared.length = 0;
        ++shared.generation;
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
        if (got == 0) {
            if (!scanner.LastLine(bytes, base, v.LongestLine, take)) return;
            FinishIndexing(pc, v);
            return;
        }
        if (!scanner.Scan(bytes, base, v.LongestLine, take)) return;
        if (progress != nullptr) progress->Update(base + static_cast<int64_t>(length));

        // The unfinished line goes in front of the next read, unless it
        // fills a block: then the scanner keeps what it needs of it.
        const int64_t end = base + static_cast<int64_t>(length);
        const int64_t carry = end - scanner.LineStart();
        if (carry > 0 && static_cast<size_t>(carry) < kBlockBytes) {
            shared.length = 0;
            ++shared.generation;
            kept = static_cast<size_t>(carry);
            readAt = (kept + kPage - 1) / kPage * kPage;
            std::memmove(room + readAt - kept, data + (length - kept), kept);
            base = scanner.LineStart();
        } else {
            kept = 0;
            readAt = 0;
            base = end;
        }
    }
}

}  // namespace

void IndexNextLine(Machine& pc, ViewerState& v) {
    if (v.IndexComplete != 0) return;
    if (!SeekToLine(pc, v, v.IndexedCount)) {
        FinishIndexing(pc, v);
        return;
    }
    LineRead read;
    if (!ReadIndexLine(pc, v, v.LineStarts.Start(v.IndexedCount), read)) return;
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
    IndexBlocks(pc, v, kIdleBytes, nullptr);
}

void IndexAgainFrom(Machine& pc, ViewerState& v, int64_t line) {
    v.LineStarts.Truncate(line);
    v.IndexedCount = std::min(v.IndexedCount, line);
    v.IndexComplete = 0;
    IndexerBlock& shared = pc.State<IndexerBlock>();
    shared.length = 0;
    ++shared.generation;
}

void IndexToEnd(Machine& pc, ViewerState& v) {
    if (v.IndexComplete != 0) return;
    ProgressBox progress(pc, FileSize(pc, v.Handle));
    // More than one pass only when the file changed under the scan.
    while (v.IndexComplete == 0)
        IndexBlocks(pc, v, kUnlimited, &progress);
}

}  // namespace orvante
