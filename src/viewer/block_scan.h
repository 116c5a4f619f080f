#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "dosfile/block_reader.h"
#include "dosfile/line_end.h"
#include "viewer/line_preparation.h"
#include "viewer/line_scanner.h"
#include "viewer/long_lines.h"

namespace orvante {

// The indexer's way through a file, a block of bytes at a time: the room the
// reads go to, the scanner in the line the bytes leave unfinished, and what
// is known of that line's tabs. The unfinished line goes in front of the
// next read, so that a line that lies across two reads is measured on its
// bytes, unless it fills a block: then the scanner keeps what it needs of it.
//
// What the scan finds goes to a sink, which records it or keeps it for
// later: sink.Lines(base, next) for the lines after which the next starts at
// offset base + next[k] (false stops the scan), sink.ReadLine(start, next)
// for a line only the line reader can measure (false stops the scan), and
// sink.LongLine(span, tab) for a line longer than the viewer keeps, with
// whether it holds a tab.
class BlockScan {
public:
    // The most a read brings in.
    static constexpr size_t kBlockBytes = orvante::kBlockBytes;

    // Starts at the line that begins at offset start, with nothing in view.
    void StartAt(int64_t start, FileText text) {
        scanner_.emplace(start, text);
        base_ = start;
        length_ = 0;
        openStart_ = tabsTo_ = start;
        openTab_ = false;
    }
    // Goes on with the line open in open, nothing of it in view; tab: the
    // bytes of it read so far hold a tab.
    void ResumeWith(const LineScanner::OpenLine& open, FileText text, bool tab) {
        scanner_.emplace(open, text);
        base_ = open.scannedTo;
        length_ = 0;
        openStart_ = open.lineStart;
        tabsTo_ = open.scannedTo;
        openTab_ = tab;
    }
    // The bytes from End() to to are zeros, known without reading them (a
    // hole of a sparse file): they go into the line open there, which holds
    // no line end in them. Not while a CR ends what was read: the byte after
    // it settles where its line ends.
    void PassZeros(int64_t to, FileText text) {
        LineScanner::OpenLine open = scanner_->Open();
        open.scannedTo = to;
        open.seen.hasZero = true;
        ResumeWith(open, text, openTab_);
    }
    void Forget() {
        scanner_.reset();
        length_ = 0;
    }
    bool HasPlace() const { return scanner_.has_value(); }
    const LineScanner& Scanner() const { return *scanner_; }
    // Whether the bytes of the line left open hold a tab, as far as read.
    bool OpenLineHasTab() const { return openTab_; }

    // The bytes in view and where they lie in the file; End() is where the
    // next read goes on.
    std::span<const uint8_t> InView() const { return {bytes_.data() + start_, length_}; }
    int64_t Base() const { return base_; }
    int64_t End() const { return base_ + static_cast<int64_t>(length_); }

    // The room for the next read, of at most most bytes (and no more than
    // a block), with the unfinished line moved in front of it; the bytes in
    // view are no longer the file's until Scan.
    std::span<uint8_t> RoomForRead(size_t most) {
        uint8_t* const room = Room();
        const int64_t end = End();
        const int64_t carry = end - scanner_->LineStart();
        kept_ = 0;
        size_t readAt = 0;
        // (A place gone on from with nothing in view carries nothing.)
        if (carry > 0 && static_cast<size_t>(carry) < kBlockBytes &&
            static_cast<size_t>(carry) <= length_) {
            kept_ = static_cast<size_t>(carry);
            readAt = (kept_ + kPage - 1) / kPage * kPage;
            std::memmove(room + readAt - kept_, bytes_.data() + start_ + length_ - kept_, kept_);
        }
        base_ = end - static_cast<int64_t>(kept_);
        start_ = static_cast<size_t>(room + readAt - kept_ - bytes_.data());
        length_ = kept_;
        return {room + readAt, std::min(most, kRoomBytes - readAt)};
    }

    // Scans the got bytes read into the room; 0 means the file ends there,
    // and the line left open is its last. False when the sink stopped the
    // scan (the place is then no longer to be gone on from).
    template <class Sink>
    bool Scan(size_t got, int32_t& longest, Sink& sink) {
        length_ = kept_ + got;
        return ScanInView(got == 0, longest, sink);
    }

    // Scans what is in view from where the scanner stands, as after a read.
    template <class Sink>
    bool ScanInView(bool atFileEnd, int32_t& longest, Sink& sink) {
        LineScanner& scanner = *scanner_;
        int64_t lineStart = scanner.LineStart();  // of the line taken next
        bool openEnded = false;
        // The open line ends before next (at the end of the file when atEnd).
        const auto endOpenLine = [&](int64_t next) {
            openEnded = true;
            if (next - openStart_ <= kMaxPreparedLength) return;
            const int64_t cr = next - 2;
            const bool crTwoBefore =
                cr >= base_ && bytes_[start_ + static_cast<size_t>(cr - base_)] == kCarriageReturn;
            const int64_t textEnd = atFileEnd ? next : TextEndBefore(next, openStart_, crTwoBefore);
            sink.LongLine(LineSpan{openStart_, next}, openTab_ || TabIn(tabsTo_, textEnd));
        };
        // Hands on the lines the scanner found; false ends the scan.
        const auto take = [&](const ScannedLines& lines) {
            if (!openEnded && !lines.next.empty()) endOpenLine(lines.base + lines.next.front());
            const std::span<const uint32_t> plain =
                lines.next.first(lines.next.size() - lines.lastReadIt);
            if (!plain.empty()) {
                if (!sink.Lines(lines.base, plain)) return false;
                lineStart = lines.base + plain.back();
            }
            if (!lines.lastReadIt) return true;
            const int64_t next = lines.base + lines.next.back();
            if (!sink.ReadLine(lineStart, next)) return false;
            lineStart = next;
            return true;
        };
        const std::span<const uint8_t> bytes = InView();
        if (atFileEnd) {
            if (scanner.LastLine(bytes, base_, longest, take)) return true;
            Forget();
            return false;
        }
        if (!scanner.Scan(bytes, base_, longest, take)) {
            Forget();
            return false;
        }
        // The line left open, and the tabs of its bytes.
        if (openEnded || scanner.LineStart() != openStart_) {
            openStart_ = scanner.LineStart();
            tabsTo_ = openStart_;
            openTab_ = false;
        }
        // The scanner's count of the line's tabs, when it is none, spares
        // the look at a long line's bytes.
        openTab_ = openTab_ || (scanner.OpenLineMayHoldTab() && TabIn(tabsTo_, End()));
        tabsTo_ = std::max(tabsTo_, End());
        return true;
    }

private:
    // The host copies a read fastest to a page boundary: reads go to one,
    // and the unfinished line of the block before goes just in front of it.
    static constexpr size_t kPage = 4096;
    static constexpr size_t kRoomBytes = kBlockBytes + kPage;

    // kBlockBytes and a page more, from a page boundary on.
    uint8_t* Room() {
        bytes_.resize(kBlockBytes + 2 * kPage);
        const auto address = reinterpret_cast<uintptr_t>(bytes_.data());
        return bytes_.data() + ((kPage - address % kPage) % kPage);
    }

    // Whether a tab lies in the bytes in view from offset from to offset to.
    bool TabIn(int64_t from, int64_t to) const {
        from = std::max(from, base_);
        to = std::min(to, End());
        return from < to && std::memchr(bytes_.data() + start_ + (from - base_), '\t',
                                        static_cast<size_t>(to - from)) != nullptr;
    }

    std::vector<uint8_t> bytes_;
    // What bytes_[start_, start_ + length_) holds: the file from base_.
    size_t start_ = 0;
    int64_t base_ = 0;
    size_t length_ = 0;
    size_t kept_ = 0;  // of them carried from the read before
    std::optional<LineScanner> scanner_;
    // The line the scanner has open: where it starts, and whether its bytes
    // up to tabsTo_ hold a tab.
    int64_t openStart_ = 0;
    int64_t tabsTo_ = 0;
    bool openTab_ = false;
};

}  // namespace orvante
