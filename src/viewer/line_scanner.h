#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "dosfile/line_end.h"
#include "viewer/line_masks.h"
#include "viewer/line_preparation.h"
#include "viewer/line_shape.h"

// The scan's loops begin on a cache line of their own: their speed then does
// not change (by up to a tenth) with where the linker happens to put them.
#define ORVANTE_SCANNER_HOT_LOOP gnu::aligned(64)

namespace orvante {

// Lines the scanner found, in order: the line after the k-th starts at
// offset base + next[k] (offsets from 0). Only the last may be one whose
// prepared length only reading it the usual way can tell (then the scanner
// left it out of the longest).
struct ScannedLines {
    int64_t base;
    std::span<const uint32_t> next;
    bool lastReadIt;
};

// Finds line starts in a file's bytes, block after block, as the line reader
// finds them (line_end.h). A CR that ends the bytes at hand is settled by the
// first byte of the next ones (or by the end of the file).
//
// On the way it raises the longest prepared length of the lines it found:
// only a line whose shape's bound (line_shape.h) passes the longest so far
// is measured, on its bytes. Such a line with a Ctrl-Z, and one longer than
// the bytes at hand with both a tab and a character 0, are left to the
// reader.
//
// The bytes are tested 64 at a time (line_masks.h: AVX2 when the processor
// has it, else SSE2 where there is one), a run of chunks in two passes: the
// first notes where each line ends and how many tabs lie in the chunks up to
// it, the second bounds the lines of the run at once and takes them one
// after the other, so that neither pass waits on a branch it cannot foresee.
// The last bytes of a block, fewer than a chunk, and a chunk that begins
// with the LF of a CR that ended the block before, are taken byte event by
// byte event.
class LineScanner {
public:
    // Starts at the line that begins at offset lineStart, in a file whose
    // bytes are shown as text says.
    LineScanner(int64_t lineStart, FileText text)
        : lineStart_(lineStart), scannedTo_(lineStart), text_(text) {}

    // What the scanner knows of the line not yet ended, to go on with it
    // later or elsewhere: where it starts, how far its bytes are read, their
    // shape (raw: all the bytes read, a CR the next byte settles too), and
    // whether the last byte read is a CR the next byte settles.
    struct OpenLine {
        int64_t lineStart = 0;
        int64_t scannedTo = 0;
        LineShape seen;
        bool crPending = false;
    };
    OpenLine Open() const {
        return {lineStart_,
                scannedTo_,
                {scannedTo_ - lineStart_, tabs_, hasZero_, hasCtrlZ_},
                crPending_};
    }
    LineScanner(const OpenLine& open, FileText text)
        : lineStart_(open.lineStart),
          scannedTo_(open.scannedTo),
          tabs_(open.seen.tabs),
          hasZero_(open.seen.hasZero),
          hasCtrlZ_(open.seen.hasCtrlZ),
          crPending_(open.crPending),
          text_(text) {}

    // The start of the line not yet ended, and how far the bytes are read.
    int64_t LineStart() const { return lineStart_; }
    int64_t ScannedTo() const { return scannedTo_; }
    // Whether the line not yet ended may hold a tab in its bytes read so
    // far: false only when it surely holds none.
    bool OpenLineMayHoldTab() const { return tabs_ != 0; }

    // Scans bytes, which lie at offset base in the file and must reach from
    // at most ScannedTo() to at least it, from ScannedTo() on; there are
    // fewer than 4 GiB of them. onLines(const ScannedLines&) is called with
    // the lines that end in them, in order, a batch at a time, and longest
    // is raised by each line's prepared length; when onLines returns false
    // the scan stops there, and the scanner is not to be used again.
    template <class OnLines>
    [[ORVANTE_SCANNER_HOT_LOOP]] bool Scan(std::span<const uint8_t> bytes, int64_t base,
                                           int32_t& longest, OnLines&& onLines) {
        const Block block{bytes.data(), base, base + static_cast<int64_t>(bytes.size()), text_};
        const size_t n = bytes.size();
        if (block.end <= scannedTo_) return true;  // nothing new
        // The state lives in locals while the bytes are scanned.
        State s{lineStart_, tabs_, hasZero_, hasCtrlZ_};
        size_t i = static_cast<size_t>(scannedTo_ - base);
        bool go = true;
        // The CR that ended the bytes before ends its line here, with the
        // LF that follows it if one does.
        if (crPending_) {
            crPending_ = false;
            go = EndLine(block, s, scannedTo_ - 1, longest, onLines);
        }
        if (go) {
#if defined(ORVANTE_LINE_MASKS_AVX2)
            if (UseAvx2()) {
                go = ChunksAvx2(block, i, s, longest, onLines);
            } else
#endif
            {
                go = Chunks<Sse2Masks>(block, i, s, longest, onLines);
            }
        }
        if (go && i < n) {
            EventMasks tail;
            for (size_t k = 0; i + k < n; ++k)
                tail.Add(block.data[i + k], static_cast<int>(k));
            go = Events(block, i, tail, s, longest, onLines);
        }
        // The line not yet ended takes its 0s and Ctrl-Zs in the bytes
        // scanned now with it, for when they are gone.
        if (go) s = WithOddBytes(block, s, scannedTo_, block.end);
        lineStart_ = s.lineStart;
        tabs_ = s.tabs;
        hasZero_ = s.hasZero;
        hasCtrlZ_ = s.hasCtrlZ;
        if (go) {
            scannedTo_ = block.end;
            // A CR as the last byte left its line open; it is the line's end.
            crPending_ = block.data[n - 1] == kCarriageReturn && s.lineStart < block.end;
        }
        return go;
    }

    // The file ends where the bytes last scanned end (they lie at offset
    // base): onLines hears of the last line, when it has bytes and no line
    // end. false when onLines returns false.
    template <class OnLines>
    bool LastLine(std::span<const uint8_t> bytes, int64_t base, int32_t& longest,
                  OnLines&& onLines) const {
        const Block block{bytes.data(), base, base + static_cast<int64_t>(bytes.size()), text_};
        if (lineStart_ >= block.end) return true;
        const State s{lineStart_, tabs_, hasZero_, hasCtrlZ_};
        // The line ends at the file's end, or at the CR that ended the file.
        const bool measured = Measure(block, s, block.end - (crPending_ ? 1 : 0), longest);
        const auto next = static_cast<uint32_t>(bytes.size());
        return onLines(ScannedLines{base, {&next, 1}, !measured});
    }

private:
    // Chunks in one two-pass run, and the most line ends they can hold (one
    // per byte), with room for the ends noted ahead of the count.
    static constexpr size_t kRunChunks = 32;
    static constexpr size_t kRunEnds = kRunChunks * 64 + 2;

    struct Block {
        const uint8_t* data;
        int64_t base;  // the offset of data[0]
        int64_t end;
        FileText text;
    };
    struct State {
        int64_t lineStart;
        int64_t tabs;  // at least the current line's tabs so far
        bool hasZero;
        bool hasCtrlZ;
    };

    // The lines that end in a two-pass run: where the line after each
    // starts (an offset in the block), and the tabs of the run before the
    // chunk its end lies in (low half) and up to the end of that chunk (high
    // half).
    struct RunEnds {
        uint32_t next[kRunEnds];
        uint32_t tabs[kRunEnds];
    };

    // For the byte-event path: the tabs, and the other control characters
    // up to 1Ah (line ends mostly).
    struct EventMasks {
        uint64_t tabs = 0;
        uint64_t others = 0;
        void Add(uint8_t c, int k) {
            tabs |= static_cast<uint64_t>(c == '\t') << k;
            others |= static_cast<uint64_t>(c <= kCtrlZ && c != '\t') << k;
        }
    };

    // The most bound of lines 1 to count - 1 of a run, the way's own.
    template <class Masks>
    [[gnu::always_inline]] static int64_t RunMostBound(const RunEnds& ends, size_t count) {
#if defined(ORVANTE_LINE_MASKS_AVX2)
        if constexpr (std::is_same_v<Masks, Avx2Masks>) return MostBoundAvx2(ends, count);
#endif
        return MostBound(ends, 1, count);
    }

#if defined(ORVANTE_LINE_MASKS_AVX2)
    // MostBound from line 1 on, eight lines at a time.
    [[ORVANTE_LINE_MASKS_AVX2_TARGET]] static int64_t MostBoundAvx2(const RunEnds& ends,
                                                                    size_t count) {
        const __m256i one = _mm256_set1_epi32(1);
        const __m256i low = _mm256_set1_epi32(0xFFFF);
        __m256i most = _mm256_setzero_si256();
        size_t e = 1;
        for (; e + 8 <= count; e += 8) {
            const __m256i raw = _mm256_sub_epi32(
                _mm256_sub_epi32(Load8(ends.next + e), Load8(ends.next + e - 1)), one);
            const __m256i tabs = _mm256_sub_epi32(_mm256_srli_epi32(Load8(ends.tabs + e), 16),
                                                  _mm256_and_si256(Load8(ends.tabs + e - 1), low));
            const __m256i bound =
                _mm256_add_epi32(raw, _mm256_sub_epi32(_mm256_slli_epi32(tabs, 3), tabs));
            most = _mm256_max_epi32(most, bound);
        }
        alignas(32) int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), most);
        return std::max<int64_t>(*std::max_element(lanes, lanes + 8), MostBound(ends, e, count));
    }
    [[ORVANTE_LINE_MASKS_AVX2_TARGET]] static __m256i Load8(const uint32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }

    template <class OnLines>
    [[ORVANTE_LINE_MASKS_AVX2_TARGET, ORVANTE_SCANNER_HOT_LOOP]] static bool ChunksAvx2(
        const Block& block, size_t& i, State& s, int32_t& longest, OnLines& onLines) {
        return Chunks<Avx2Masks>(block, i, s, longest, onLines);
    }
#endif

    // The first pass over the run of chunks from data[at] on, up to
    // kRunChunks of them: where each line ends. The line open when the run
    // begins started at its first byte or before.
    //
    // The lines are found by the first byte of the line after them: the
    // byte after an LF, or after a CR that no LF follows. So each next start
    // is one bit scan away, and the bits of a chunk need only the last byte
    // of the chunk before. A line end in the run's last byte is noted on its
    // own; a CR there that ends the block waits for the bytes after it.
    template <class Masks>
    [[gnu::always_inline]] static void FindRunEnds(const Block& block, size_t at, size_t chunks,
                                                   RunEnds& ends, size_t& count, uint32_t& tabs) {
        const Masks masks;
        uint64_t lfBefore = 0, crBefore = 0;  // the chunk before ended in an LF, a CR
        uint32_t chunkTabs = 0;
        count = 0;
        tabs = 0;
        for (size_t c = 0; c < chunks; ++c, at += 64) {
            const ChunkMasks m = masks.Load(block.data + at);
            uint64_t starts = (m.lfs << 1 | lfBefore) | ((m.crs << 1 | crBefore) & ~m.lfs);
            lfBefore = m.lfs >> 63;
            crBefore = m.crs >> 63;
            const uint32_t lines = Masks::Count(starts);
            const uint32_t tabsAfter = tabs + Masks::Count(m.tabs);
            chunkTabs = tabs | tabsAfter << 16;
            // Two lines are noted whether they are there or not: mostly
            // there are no more, and the count says how many hold.
            const auto first = static_cast<uint32_t>(at);
            const auto next = [&](uint64_t bits) { return first + Masks::Lowest(bits); };
            ends.next[count] = next(starts);
            ends.tabs[count] = chunkTabs;
            starts &= starts - 1;
            ends.next[count + 1] = next(starts);
            ends.tabs[count + 1] = chunkTabs;
            if (lines > 2) [[unlikely]] {
                for (uint32_t k = 2; k < lines; ++k) {
                    starts &= starts - 1;
                    ends.next[count + k] = next(starts);
                    ends.tabs[count + k] = chunkTabs;
                }
            }
            count += lines;
            tabs = tabsAfter;
        }
        // The line after an end in the run's last byte starts where the run
        // ends, or a byte later past the LF after a CR.
        const bool more = static_cast<int64_t>(at) < block.end - block.base;
        const uint64_t lfAfter = more && block.data[at] == kLineFeed ? 1 : 0;
        ends.next[count] = static_cast<uint32_t>(at) + static_cast<uint32_t>(crBefore & lfAfter);
        ends.tabs[count] = chunkTabs;
        count += lfBefore | (crBefore & (more ? 1 : 0));
    }

    // The whole 64-byte chunks from data[i] on; i is left at the first byte
    // not scanned.
    template <class Masks, class OnLines>
    [[gnu::always_inline]] static bool Chunks(const Block& block, size_t& i, State& s,
                                              int32_t& longest, OnLines& onLines) {
        // In locals, which the line callback cannot reach.
        const auto n = static_cast<size_t>(block.end - block.base);
        State state = s;
        size_t at = i;
        RunEnds ends;
        const auto stopAt = [&](size_t where) {
            s = state;
            i = where;
            return false;
        };
        while (at + 64 <= n) {
            // The LF of a CR LF that ended the bytes before: this chunk is
            // taken byte event by byte event.
            if (state.lineStart > block.base + static_cast<int64_t>(at)) [[unlikely]] {
                EventMasks m;
                for (int k = 0; k < 64; ++k)
                    m.Add(block.data[at + static_cast<size_t>(k)], k);
                if (!Events(block, at, m, state, longest, onLines)) return stopAt(at);
                at += 64;
                continue;
            }
            const size_t chunks = std::min(kRunChunks, (n - at) / 64);
            size_t count = 0;
            uint32_t tabs = 0;
            FindRunEnds<Masks>(block, at, chunks, ends, count, tabs);

            // The second pass: the lines the first found, in order. The
            // first carries what the run before left; the others start
            // right after an end found here, so one bound, the most any of
            // them can be, mostly tells that none passes the longest.
            if (count != 0) {
                size_t from = 0;
                if (!TakeRunLines(block, ends, 0, 1, state, longest, onLines, from) ||
                    !TakeRestOfRun<Masks>(block, ends, count, state, longest, onLines, from))
                    return stopAt(at);
                state.tabs += tabs - (ends.tabs[count - 1] & 0xFFFF);
                if (count > from &&
                    !onLines(ScannedLines{block.base, {ends.next + from, count - from}, false}))
                    return stopAt(at);
            } else {
                state.tabs += tabs;
            }
            at += chunks * 64;
        }
        s = state;
        i = at;
        return true;
    }

    // Where the text of the line that ends just before offset next (in the
    // block) ends, as an offset in the block.
    static uint32_t EndBefore(const Block& block, uint32_t next, int64_t lineStart) {
        const bool cr = next >= 2 && block.data[next - 2] == kCarriageReturn;
        return static_cast<uint32_t>(TextEndBefore(block.base + next, lineStart, cr) - block.base);
    }

    // Lines first to end - 1 of a run, one by one, each measured when its
    // bound passes the longest. state is the first line's; afterwards the
    // state of the line after the last. Lines up to one that must be read
    // are handed on at once (from counts the lines handed on); false when
    // onLines says to stop.
    template <class OnLines>
    static bool TakeRunLines(const Block& block, const RunEnds& ends, size_t first, size_t end,
                             State& state, int32_t& longest, OnLines& onLines, size_t& from) {
        State line = state;
        int32_t most = longest;
        uint32_t lineTabsFrom = first == 0 ? 0 : ends.tabs[first - 1] & 0xFFFF;
        for (size_t e = first; e < end; ++e) {
            const uint32_t next = ends.next[e];
            const uint32_t chunkTabs = ends.tabs[e];
            line.tabs += (chunkTabs >> 16) - lineTabsFrom;
            lineTabsFrom = chunkTabs & 0xFFFF;
            const int64_t at = block.base + EndBefore(block, next, line.lineStart);
            const bool measured = Measure(block, line, at, most);
            line = {block.base + next, 0, false, false};
            if (!measured) [[unlikely]] {
                longest = most;
                state = line;
                if (!onLines(ScannedLines{block.base, {ends.next + from, e + 1 - from}, true}))
                    return false;
                most = longest;
                from = e + 1;
            }
        }
        longest = most;
        state = line;
        return true;
    }

    // The most that the prepared length of lines first to count - 1 of a
    // run (first at least 1) can be: each has the bytes since the start of
    // the line after the one before, less its end, and 7 more for each tab
    // of the chunks from that line's end to its own.
    static int64_t MostBound(const RunEnds& ends, size_t first, size_t count) {
        int64_t most = 0;
        for (size_t e = first; e < count; ++e) {
            const int64_t bound =
                static_cast<int64_t>(ends.next[e] - ends.next[e - 1] - 1) +
                (kTabWidth - 1) *
                    static_cast<int64_t>((ends.tabs[e] >> 16) - (ends.tabs[e - 1] & 0xFFFF));
            most = std::max(most, bound);
        }
        return most;
    }

    // Lines 1 to count - 1 of a run (line 0 taken): when none can pass the
    // longest, they need nothing more; else they are taken line by line.
    template <class Masks, class OnLines>
    [[gnu::always_inline]] static bool TakeRestOfRun(const Block& block, const RunEnds& ends,
                                                     size_t count, State& state, int32_t& longest,
                                                     OnLines& onLines, size_t& from) {
        if (RunMostBound<Masks>(ends, count) > longest) [[unlikely]]
            return TakeRunLines(block, ends, 1, count, state, longest, onLines, from);
        if (count > 1) state = {block.base + ends.next[count - 1], 0, false, false};
        return true;
    }

    // The bytes at data[i], 64 or fewer, byte event by byte event: each
    // line that ends in them. The bound counts all their tabs for every line
    // ending in them, and the line's tabs in the chunks before: looser than
    // the line's own tabs, and far cheaper than counting them line by line.
    template <class OnLines>
    static bool Events(const Block& block, size_t i, EventMasks m, State& s, int32_t& longest,
                       OnLines& onLines) {
        const int64_t at = block.base + static_cast<int64_t>(i);
        const uint8_t* chunk = block.data + i;
        const int64_t chunkTabs = Ones(m.tabs);
        for (; m.others != 0; m.others &= m.others - 1) {
            const int k = std::countr_zero(m.others);
            const int64_t pos = at + k;
            if (pos < s.lineStart) continue;  // the LF of a CR LF
            const uint8_t c = chunk[k];
            if (!IsLineEnd(c)) {
                if (c == kCtrlZ) s.hasCtrlZ = true;
                if (c == '\0') s.hasZero = true;
                continue;
            }
            if (pos + 1 == block.end && c == kCarriageReturn) continue;  // the next bytes tell
            s.tabs += chunkTabs;
            if (!EndLine(block, s, pos, longest, onLines)) return false;
        }
        s.tabs += chunkTabs;
        return true;
    }

    // Ends the current line at the CR or LF at offset end, which a byte of
    // the block follows (an LF there, after a CR, belongs to the line end):
    // raises longest by the line and tells onLines where the next starts.
    template <class OnLines>
    static bool EndLine(const Block& block, State& s, int64_t end, int32_t& longest,
                        OnLines& onLines) {
        const bool measured = Measure(block, s, end, longest);
        const int64_t after = end + 1;
        const bool crLf = (end < block.base || block.data[end - block.base] == kCarriageReturn) &&
                          block.data[after - block.base] == kLineFeed;
        const auto next = static_cast<uint32_t>(after - block.base + (crLf ? 1 : 0));
        s = {block.base + next, 0, false, false};
        return onLines(ScannedLines{block.base, {&next, 1}, !measured});
    }

    // Raises longest by the current line, which ends at offset end; false
    // when the line must be read to know its length. s.tabs is at least the
    // number of the line's tabs; its 0 and Ctrl-Z are known up to the bytes
    // at hand. A line whose bound does not pass the longest needs nothing
    // more; one whose bytes are all at hand and hold no Ctrl-Z is measured
    // on them; any other as far as its shape tells.
    [[gnu::always_inline]] static bool Measure(const Block& block, const State& s, int64_t end,
                                               int32_t& longest) {
        const int64_t raw = end - s.lineStart;
        if (LineShape::BoundOf(raw, s.tabs) <= longest) [[likely]]
            return true;
        const State line = WithOddBytes(block, s, block.base, end);
        const LineShape shape{raw, line.tabs, line.hasZero, line.hasCtrlZ};
        if (line.hasCtrlZ || s.lineStart < block.base)
            return shape.MeasureUnread(block.text, longest);
        const auto* first = reinterpret_cast<const char*>(block.data + (s.lineStart - block.base));
        const std::string_view text(first, static_cast<size_t>(raw));
        longest = std::max(longest, PreparedLength(text, block.text));
        return true;
    }

    // s with the 0s and Ctrl-Zs of its line's bytes from offset from (in
    // the block) to offset end. The two-pass runs leave them to the lines
    // that need them and to the end of the block.
    static State WithOddBytes(const Block& block, State s, int64_t from, int64_t end) {
        from = std::max({from, s.lineStart, block.base});
        if (from >= end) return s;
        const OddBytes odd = FindOddBytes(block.data + (from - block.base),
                                          static_cast<size_t>(end - from), {s.hasZero, s.hasCtrlZ});
        s.hasZero = odd.zero;
        s.hasCtrlZ = odd.ctrlZ;
        return s;
    }

    int64_t lineStart_;
    int64_t scannedTo_;
    int64_t tabs_ = 0;
    bool hasZero_ = false;
    bool hasCtrlZ_ = false;
    // The last byte scanned is a CR that ends the line not yet ended.
    bool crPending_ = false;
    FileText text_;
};

}  // namespace orvante
