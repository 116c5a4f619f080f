#include "viewer/file_index.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "dosfile/block_reader.h"
#include "dosfile/line_reader.h"
#include "dosfile/toolkit_error.h"
#include "platform/machine.h"
#include "viewer/block_scan.h"
#include "viewer/line_preparation.h"
#include "viewer/paging.h"
#include "viewer/progress_box.h"
#include "viewer/segment_indexer.h"
#include "viewer/string_helpers.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// A unit of background indexing is one DOS read; the search's unit and
// End's reads are blocks.
constexpr size_t kIdleReadBytes = 0xFFFF;

}  // namespace

// The scan's findings go straight into the index.
class FileIndex::Sink final : public IndexRecorder {
public:
    Sink(FileIndex& index, Machine& pc, ViewerState& v) : index_(index), pc_(pc), v_(v) {}

    // The lines after IndexedCount start at base + next[k] (counted from 0).
    bool Lines(int64_t base, std::span<const uint32_t> next) override {
        index_.RecordScanned(base, next);
        return true;
    }
    bool ReadLine(int64_t lineStart, int64_t next) override {
        return index_.ReadScannedLine(pc_, v_, lineStart, next);
    }
    void LongLine(LineSpan span, bool tab) override { index_.NoteLongLine(span, tab); }

private:
    FileIndex& index_;
    Machine& pc_;
    ViewerState& v_;
};

FileIndex::FileIndex() : scan_(std::make_unique<BlockScan>()) {}
FileIndex::~FileIndex() = default;

LineSpan FileIndex::SpanOf(int64_t line) const {
    return {Offset(line), Known(line + 1) ? Offset(line + 1) : -1};
}

void FileIndex::Open(int64_t first) {
    first_ = last_ = {};
    starts_.Clear();
    starts_.Record(1, first + 1);
    indexedCount_ = 1;
    complete_ = false;
    readFailed_ = false;
    longest_ = 0;
    ForgetPlace();
    longLines_.clear();
}

void FileIndex::Clear() {
    first_ = last_ = {};
    starts_.Clear();
    indexedCount_ = 0;
    complete_ = false;
    readFailed_ = false;
    longest_ = 0;
    ForgetPlace();
    longLines_.clear();
    line_ = {};
}

void FileIndex::ForgetPlace() {
    if (scan_) scan_->Forget();
}

void FileIndex::ForgetFrom(int64_t line) {
    starts_.Truncate(line);
    indexedCount_ = std::min(indexedCount_, line);
    complete_ = false;
    ForgetPlace();
    longLines_.clear();
}

void FileIndex::NoteFirstBytes(std::span<const uint8_t> bytes) {
    first_.at = 0;
    first_.length = std::min(bytes.size(), kKnownBytes);
    std::copy_n(bytes.begin(), first_.length, first_.bytes.begin());
}

// The start of the last line the scan holds whole in view.
void FileIndex::NoteLastLineBytes(const BlockScan& scan) {
    const int64_t line = indexedCount_ - 1;
    if (line < 1 || !Known(indexedCount_)) return;
    const int64_t from = Offset(line);
    const std::span<const uint8_t> view = scan.InView();
    const int64_t viewEnd = scan.Base() + static_cast<int64_t>(view.size());
    const int64_t to =
        std::min({from + static_cast<int64_t>(kKnownBytes), Offset(line + 1), viewEnd});
    if (from < scan.Base() || to <= from) return;
    last_.at = from;
    last_.length = static_cast<size_t>(to - from);
    std::copy_n(view.begin() + (from - scan.Base()), last_.length, last_.bytes.begin());
}

bool FileIndex::KnownBytesStand(Machine& pc, ViewerState& v, int64_t size) {
    bool stand = true;
    for (const KnownBytes* known : {&first_, &last_}) {
        if (!stand || known->at < 0 || known->at + static_cast<int64_t>(known->length) > size)
            continue;
        std::array<uint8_t, kKnownBytes> now{};
        SeekFile(pc, v.Handle, known->at);
        const int64_t got = ReadBlock(pc, v.Handle, std::span(now).first(known->length));
        // A read that fails tells nothing: the next key looks again.
        if (got < 0) continue;
        stand = got == static_cast<int64_t>(known->length) &&
                std::equal(now.begin(), now.begin() + got, known->bytes.begin());
    }
    SeekToLine(pc, v, v.NextLine);
    return stand;
}

void FileIndex::NoteLineRead(int64_t line, int64_t next) {
    starts_.Record(line + 1, next + 1);
}

void FileIndex::RaiseIndexedCount(int64_t line) {
    if (line <= indexedCount_) return;
    indexedCount_ = line;
    // The line the last unit left open is no longer the next to index.
    ForgetPlace();
}

void FileIndex::RecordScanned(int64_t base, std::span<const uint32_t> next) {
    starts_.RecordRun(indexedCount_ + 1, base + 1, next);
    indexedCount_ += static_cast<int64_t>(next.size());
}

void FileIndex::RecordNext(int64_t next) {
    starts_.Record(indexedCount_ + 1, next + 1);
    ++indexedCount_;
}

std::optional<bool> FileIndex::LongLineTab(LineSpan span) const {
    const auto at =
        std::lower_bound(longLines_.begin(), longLines_.end(), span.start,
                         [](const LongLineFact& f, int64_t start) { return f.start < start; });
    if (at == longLines_.end() || at->start != span.start || at->next != span.next)
        return std::nullopt;
    return at->tab;
}

void FileIndex::NoteLongLine(LineSpan span, bool tab) {
    const LongLineFact fact{span.start, span.next, tab};
    if (longLines_.empty() || longLines_.back().start < span.start) {
        longLines_.push_back(fact);
        return;
    }
    const auto at =
        std::lower_bound(longLines_.begin(), longLines_.end(), span.start,
                         [](const LongLineFact& f, int64_t start) { return f.start < start; });
    if (at != longLines_.end() && at->start == span.start) {
        *at = fact;
    } else {
        longLines_.insert(at, fact);
    }
}

HeldBytes FileIndex::BytesHeld(int64_t from, int64_t to) const {
    if (!scan_) return {};
    const std::span<const uint8_t> bytes = scan_->InView();
    const int64_t base = scan_->Base();
    if (bytes.empty() || from < base || to > base + static_cast<int64_t>(bytes.size())) return {};
    return {bytes, base};
}

void FileIndex::Finish(Machine& pc, ViewerState& v) {
    ForgetPlace();
    complete_ = true;
    SeekToLine(pc, v, v.NextLine);
}

// A read failed for good: nothing of it is recorded, and the read position
// goes back under the window, as after the end.
void FileIndex::ReadFailedHere(Machine& pc, ViewerState& v) {
    ForgetPlace();
    readFailed_ = true;
    SeekToLine(pc, v, v.NextLine);
}

// Reads the line at offset start the way the window reads lines into the
// line string, and where the next starts; false when the file gives no line
// there, which ends the index, or when the read failed.
bool FileIndex::ReadIndexLine(Machine& pc, ViewerState& v, int64_t start, LineSpan span,
                              int64_t& next) {
    const LineRead read = ReadWholeLine(pc, v, line_, GuardFirstPiece::Yes, span);
    const bool atEnd = read.code == ToolkitError::InputPastEnd && line_.empty();
    if (read.code != ToolkitError::None && read.code != ToolkitError::InputPastEnd) {
        line_.clear();
        ReadFailedHere(pc, v);
        return false;
    }
    // A file that no longer gives bytes where it did ends the index here
    // rather than counting empty lines forever.
    if (atEnd || read.next <= start) {
        line_.clear();
        Finish(pc, v);
        return false;
    }
    next = read.next;
    return true;
}

// A line the scanner could not measure, which starts at offset lineStart and
// ends where the scanner said the next starts (offset next), read the usual
// way; false when the read ends the index or ends elsewhere (the file
// changed).
[[gnu::noinline]] bool FileIndex::ReadScannedLine(Machine& pc, ViewerState& v, int64_t lineStart,
                                                  int64_t next) {
    SeekFile(pc, v.Handle, lineStart);
    int64_t readTo = 0;
    if (!ReadIndexLine(pc, v, lineStart, {lineStart, next}, readTo)) return false;
    RaiseLongestLine(PreparedLength(line_, v.Text));
    RecordNext(readTo);
    return readTo == next;
}

void FileIndex::IndexNextLine(Machine& pc, ViewerState& v) {
    if (complete_ || readFailed_) return;
    if (!SeekToLine(pc, v, indexedCount_)) {
        Finish(pc, v);
        return;
    }
    // Lines found so no longer follow the place the last unit left.
    ForgetPlace();
    int64_t next = 0;
    if (!ReadIndexLine(pc, v, Offset(indexedCount_), SpanOf(indexedCount_), next)) return;
    PrepareLine(line_, v.Filter, v.Text);
    RaiseLongestLine(StringLength(line_));
    RecordNext(next);
}

// Indexes from line IndexedCount on, a block of the file at a time, for as
// many reads of at most readBytes as reads, or until the file ends; the next
// unit goes on where this one stopped. The scanner finds the lines; the rare
// line it cannot measure is read the usual way, and when that read ends
// elsewhere than the scanner said (the file changed), the unit ends there
// and the next one goes on from the line read. The progress box, when there
// is one, hears after every block how far the file is read.
IndexAdvance FileIndex::ScanBlocks(Machine& pc, ViewerState& v, size_t readBytes, int64_t reads,
                                   ProgressBox* progress) {
    if (complete_) return IndexAdvance::AtEnd;
    if (readFailed_) return IndexAdvance::ReadFailed;
    // The line-by-line indexer looked at string space before every line.
    StringSpaceGuard(pc);
    if (!scan_) scan_ = std::make_unique<BlockScan>();
    BlockScan& scan = *scan_;
    if (!scan.HasPlace()) {
        if (!Known(indexedCount_)) {
            Finish(pc, v);
            return IndexAdvance::AtEnd;
        }
        scan.StartAt(Offset(indexedCount_), v.Text);
    }
    Sink sink(*this, pc, v);
    for (int64_t read = 0; read < reads; ++read) {
        const int64_t end = scan.End();
        // A hole holds no line end: its zeros go into the line open there,
        // unread, and the unit ends after it (End then lends the side
        // processors the data beyond). Reads stop where the next one begins.
        const FileData data = DataAhead(pc, v.Handle, end);
        const bool crPending = scan.Scanner().Open().crPending;
        if (data.from > end && !crPending) {
            scan.PassZeros(data.from, v.Text);
            if (progress != nullptr) progress->Update(scan.End());
            return IndexAdvance::NewLines;
        }
        // (The byte after a CR, in a hole, is read: it settles the line end.)
        const int64_t most = data.from > end ? 1 : std::min<int64_t>(readBytes, data.to - end);
        std::span<uint8_t> room = scan.RoomForRead(static_cast<size_t>(most));
        // Keys and lines read the usual way move the file's position.
        SeekFile(pc, v.Handle, end);
        if (DosErrorFlag(pc) != 0) {
            Finish(pc, v);
            return IndexAdvance::AtEnd;
        }
        // What the window's line reads left in the handle's buffer is taken
        // from there rather than read from the file again.
        const int64_t buffered = BufferedBytesAhead(pc, v.Handle);
        if (buffered >= 4096 && static_cast<size_t>(buffered) < room.size())
            room = room.first(static_cast<size_t>(buffered));
        const int64_t got = ReadBlock(pc, v.Handle, room);
        if (got < 0) {
            ReadFailedHere(pc, v);
            return IndexAdvance::ReadFailed;
        }
        const bool scanned = scan.Scan(static_cast<size_t>(got), longest_, sink);
        if (scanned) NoteLastLineBytes(scan);
        if (!scanned) {
            ForgetPlace();
            return complete_     ? IndexAdvance::AtEnd
                   : readFailed_ ? IndexAdvance::ReadFailed
                                 : IndexAdvance::FileChanged;
        }
        if (got == 0) {
            Finish(pc, v);
            return IndexAdvance::AtEnd;
        }
        if (progress != nullptr) {
            progress->Update(scan.End());
            if (progress->Stopped()) return IndexAdvance::NewLines;
        }
    }
    return IndexAdvance::NewLines;
}

IndexAdvance FileIndex::Advance(Machine& pc, ViewerState& v, IndexUnit unit) {
    return ScanBlocks(pc, v, unit == IndexUnit::Idle ? kIdleReadBytes : kBlockBytes, 1, nullptr);
}

void FileIndex::IndexSideBySide(Machine& pc, ViewerState& v, ProgressBox* progress, int64_t through,
                                SegmentWatch* watch) {
    if (complete_ || readFailed_) return;
    StringSpaceGuard(pc);
    if (!scan_) scan_ = std::make_unique<BlockScan>();
    Sink sink(*this, pc, v);
    IndexSegmentsSideBySide(pc, v, scan_, sink, progress, through, watch);
}

void FileIndex::IndexThrough(Machine& pc, ViewerState& v, int64_t line) {
    if (complete_ || indexedCount_ > line) return;
    ProgressBox progress(pc, FileSize(pc, v.Handle));
    ScanBlocks(pc, v, kBlockBytes, 1, &progress);
    if (!complete_ && !readFailed_ && indexedCount_ <= line)
        IndexSideBySide(pc, v, &progress, line);
    while (!complete_ && !readFailed_ && indexedCount_ <= line)
        ScanBlocks(pc, v, kBlockBytes, 1, &progress);
}

bool FileIndex::IndexToEnd(Machine& pc, ViewerState& v) {
    if (complete_) return true;
    ProgressBox progress(pc, FileSize(pc, v.Handle), "Reading...", ProgressBox::Stoppable::Yes);
    // A pass over the data up to the next hole, on the side processors and
    // then a block at a time; more than one only when the file has holes or
    // changed under the scan.
    while (!complete_ && !readFailed_ && !progress.Stopped()) {
        IndexSideBySide(pc, v, &progress, std::numeric_limits<int64_t>::max());
        if (complete_ || readFailed_ || progress.Stopped()) break;
        ScanBlocks(pc, v, kBlockBytes, std::numeric_limits<int64_t>::max(), &progress);
    }
    return complete_;
}

void FileIndex::IndexWhileNoKey(Machine& pc, ViewerState& v) {
    if (complete_ || readFailed_) return;
    IndexSideBySide(pc, v, nullptr, std::numeric_limits<int64_t>::max());
}

}  // namespace orvante
