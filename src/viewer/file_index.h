#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "viewer/line_index.h"
#include "viewer/long_lines.h"

namespace orvante {

class BlockScan;
class Machine;
class ProgressBox;
class SegmentWatch;
struct ViewerState;

// How much a unit of indexing reads: one DOS read between two looks at the
// keyboard, whatever the length of the lines, so that a key waits for no
// more; one block, which the search then looks at itself.
enum class IndexUnit : uint8_t { Idle, Block };

// What a unit of indexing came to: lines found (or a long line read on),
// the end of the file found, or a line read the usual way that ended
// elsewhere than the scan said (the file changed under it), or a read the
// host kept failing (the file does not end there).
enum class IndexAdvance : uint8_t { NewLines, AtEnd, FileChanged, ReadFailed };

// Bytes of the file as the index read them last, from offset base.
struct HeldBytes {
    std::span<const uint8_t> bytes;
    int64_t base = 0;
};

// Everything the viewer knows of the open file's lines, and the one place
// that learns more: the table of line starts, how far the file is indexed
// and whether to its end, the longest prepared line read, where the last
// unit of indexing stopped (in the middle of a line, to go on after the
// bytes it read), what was learned of lines longer than the viewer keeps,
// and the bytes the last unit read, which the search looks at rather than
// reading them again.
//
// The index reads through the viewer's handle and read buffer (the
// ViewerState it is part of), so its reading calls take the viewer too.
class FileIndex {
public:
    FileIndex();
    ~FileIndex();
    FileIndex(const FileIndex&) = delete;
    FileIndex& operator=(const FileIndex&) = delete;

    // The first line not yet indexed: the starts of lines 1 to IndexedCount
    // are known.
    int64_t IndexedCount() const { return indexedCount_; }
    // -1 once the indexer has found the end of the file, else 0.
    int16_t IndexComplete() const { return complete_ ? -1 : 0; }
    // Whether a read of the index failed for good (the host's read fault): the
    // file does not end there, and indexing waits for the next key to try
    // again rather than asking the failing device at every pass.
    bool ReadFailed() const { return readFailed_; }
    // A key was pressed: a read that failed is tried again.
    void TryReadingAgain() { readFailed_ = false; }
    // The longest prepared line read so far: the limit of LeftColumn.
    int32_t LongestLine() const { return longest_; }
    // Where each line starts, positions counted from 1 as the program keeps
    // them; the calls below give offsets from 0.
    const LineIndex& LineStarts() const { return starts_; }

    // Lines 1 to KnownLines() have known starts (the window may know one
    // or more lines past IndexedCount).
    int64_t KnownLines() const { return starts_.Count(); }
    bool Known(int64_t line) const { return starts_.Known(line); }
    // The offset (from 0) of a known line's first byte.
    int64_t Offset(int64_t line) const { return starts_.Start(line) - 1; }
    // Where a known line lies, as far as the index knows.
    LineSpan SpanOf(int64_t line) const;
    // The last known line from line from on whose first byte is at or
    // before offset at (see LineIndex::LastStartingBy).
    int64_t LastLineStartingBy(int64_t at, int64_t from) const {
        return starts_.LastStartingBy(at + 1, from);
    }
    // How many lines, from line 1 on, start before offset end.
    int64_t CountStartingBefore(int64_t end) const { return starts_.CountStartingBefore(end); }

    // A file just opened: line 1 starts at offset first, and nothing else
    // is known, not even of the file viewed before.
    void Open(int64_t first);
    // Nothing known, the table's room given back.
    void Clear();

    // One line read the usual way, prepared into the index's line string.
    void IndexNextLine(Machine& pc, ViewerState& v);
    // A unit of indexing from line IndexedCount on; the next unit reads on
    // after it, also in the middle of a long line.
    IndexAdvance Advance(Machine& pc, ViewerState& v, IndexUnit unit);
    // Indexes through line (to the start of the line after it), for a key
    // that needs it, without looking at the keyboard; a progress box shows
    // when this takes long. A block mostly holds the line; when it does not,
    // the side processors look for it.
    void IndexThrough(Machine& pc, ViewerState& v, int64_t line);
    // The rest of the file, on the side processors and then a block at a
    // time, looking at the keyboard only for Escape, which stops it while
    // its progress box shows. False when the end was not reached: stopped,
    // or a read failed for good. What was found is kept either way.
    bool IndexToEnd(Machine& pc, ViewerState& v);
    // The rest of the file on the side processors while no key waits: a
    // key that comes (or a new size of the display the window follows)
    // stops it after the segment being joined, and what was found is kept.
    void IndexWhileNoKey(Machine& pc, ViewerState& v);
    // The bulk of a large file on the side processors, as far as line
    // through (at least), from where the last unit stopped; the indexer then
    // goes on from where they stopped. A watch looks at the same bytes (see
    // IndexSegmentsSideBySide). Nothing when the rest is too short.
    void IndexSideBySide(Machine& pc, ViewerState& v, ProgressBox* progress, int64_t through,
                         SegmentWatch* watch = nullptr);
    // The file changed under the viewer: the lines after line are forgotten
    // and measured again (line's own start stands), in the background as
    // after opening; the bytes read before and what was learned of long
    // lines no longer hold.
    void ForgetFrom(int64_t line);

    // The window read line; the line after it starts at offset next (from
    // 0; below 0: not known), which is recorded when that line is the next
    // the table lacks.
    void NoteLineRead(int64_t line, int64_t next);
    // The window read through line: the indexer goes on from there.
    void RaiseIndexedCount(int64_t line);
    // A line was prepared to this length.
    void RaiseLongestLine(int32_t length) { longest_ = longest_ > length ? longest_ : length; }

    // Whether a line longer than the viewer keeps holds a tab, as the
    // indexer (or a look at its bytes) found; nothing when not known.
    std::optional<bool> LongLineTab(LineSpan span) const;
    void NoteLongLine(LineSpan span, bool tab);

    // The bytes from offset from to offset to, when the last unit's bytes
    // still hold them: the whole of what it read, so that a reader can look
    // on past to. Empty when not held. Valid until the next call that reads.
    HeldBytes BytesHeld(int64_t from, int64_t to) const;

    // A few bytes of what the index knows, to tell a file written anew from
    // one that only grew or was cut: the file's first bytes and those of the
    // last line a unit of indexing saw whole.
    static constexpr size_t kKnownBytes = 32;
    void NoteFirstBytes(std::span<const uint8_t> bytes);
    // Whether the bytes noted are still in the file, as far as it is now
    // size bytes long (a cut is no rewrite); the read position is put back
    // under the window.
    bool KnownBytesStand(Machine& pc, ViewerState& v, int64_t size);

    // Heap bytes the line table holds, for the benchmarks' memory figures.
    size_t BytesUsed() const { return starts_.BytesUsed(); }

private:
    class Sink;
    friend class Sink;

    // Records the lines after IndexedCount, as a scan found them.
    void RecordScanned(int64_t base, std::span<const uint32_t> next);
    void RecordNext(int64_t next);
    bool ReadIndexLine(Machine& pc, ViewerState& v, int64_t start, LineSpan span, int64_t& next);
    bool ReadScannedLine(Machine& pc, ViewerState& v, int64_t lineStart, int64_t next);
    void Finish(Machine& pc, ViewerState& v);
    void ReadFailedHere(Machine& pc, ViewerState& v);
    void ForgetPlace();
    IndexAdvance ScanBlocks(Machine& pc, ViewerState& v, size_t readBytes, int64_t reads,
                            ProgressBox* progress);

    struct KnownBytes {
        int64_t at = -1;  // none noted
        size_t length = 0;
        std::array<uint8_t, kKnownBytes> bytes{};
    };
    void NoteLastLineBytes(const BlockScan& scan);

    struct LongLineFact {
        int64_t start;
        int64_t next;
        bool tab;
    };

    LineIndex starts_;
    int64_t indexedCount_ = 0;
    bool complete_ = false;
    bool readFailed_ = false;
    int32_t longest_ = 0;
    // Where the last unit stopped: the scan in the line it left open, with
    // the bytes it read in view; none when the next unit starts afresh at
    // line IndexedCount.
    std::unique_ptr<BlockScan> scan_;
    // The facts of long lines, in the order of their starts: they are few,
    // at most one for each 32 KiB of the file.
    std::vector<LongLineFact> longLines_;
    KnownBytes first_, last_;
    // The line the line-by-line step (or a line the scan could not
    // measure) read last, prepared.
    std::string line_;
};

}  // namespace orvante
