#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORVANTE_SCANNER_AVX2 1
#endif

#include "viewer/line_preparation.h"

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
// finds them: a line ends at its first CR or LF, and an LF right after the
// CR belongs to that end; a CR followed by anything else leaves that byte to
// the next line. A CR that ends the bytes at hand is settled by the first
// byte of the next ones (or by the end of the file).
//
// On the way it raises the longest prepared length of the lines it found.
// A line's raw length plus 7 for each of its tabs bounds its prepared
// length (a character of a UTF-8 file takes at least one byte), so only a
// line whose bound passes the longest so far is measured, on its bytes.
// Such a line with a Ctrl-Z (which the reader drops at the end of a piece),
// and one longer than the bytes at hand with both a tab and a character 0,
// are left to the reader.
//
// The bytes are tested 64 at a time (AVX2 when the processor has it, else
// SSE2 where there is one), a run of chunks in two passes: the first notes
// where each line ends and how many tabs lie in the chunks up to it, the
// second bounds the lines of the run at once and takes them one after the
// other, so that neither pass waits on a branch it cannot foresee. The last
// bytes of a block, fewer than a chunk, and a chunk that begins with the LF
// of a CR that ended the block before, are taken byte event by byte event.
class LineScanner {
public:
    // Whether the AVX2 path may be taken where the processor has it; tests
    // turn it off to run the SSE2 path on a processor that has both.
    static void AllowAvx2(bool allowed) { Avx2Allowed() = allowed; }

    // Starts at the line that begins at offset lineStart, in a file whose
    // bytes are shown as text says.
    LineScanner(int64_t lineStart, FileText text)
        : lineStart_(lineStart), scannedTo_(lineStart), text_(text) {}

    // What the scanner knows of the line not yet ended, to go on with it
    // later or elsewhere: where it starts, how far its bytes are read, at
    // least how many tabs they hold, whether they hold a 0 or a Ctrl-Z, and
    // whether the last byte read is a CR the next byte settles.
    struct OpenLine {
        int64_t lineStart = 0;
        int64_t scannedTo = 0;
        int64_t tabs = 0;
        bool hasZero = false;
        bool hasCtrlZ = false;
        bool crPending = false;
    };
    OpenLine Open() const {
        return {lineStart_, scannedTo_, tabs_, hasZero_, hasCtrlZ_, crPending_};
    }
    LineScanner(const OpenLine& open, FileText text)
        : lineStart_(open.lineStart),
          scannedTo_(open.scannedTo),
          tabs_(open.tabs),
          hasZero_(open.hasZero),
          hasCtrlZ_(open.hasCtrlZ),
          crPending_(open.crPending),
          text_(text) {}

    // Raises longest by a line whose text is raw bytes long, as far as that
    // can be told without its bytes: from at least tabs tabs, and whether
    // it holds a 0 or a Ctrl-Z. False when the line must be read to know.
    static bool MeasureUnseen(int64_t raw, int64_t tabs, bool hasZero, bool hasCtrlZ, FileText text,
                              int32_t& longest) {
        const int64_t bound = std::min<int64_t>(raw + (kTabWidth - 1) * tabs, kMaxPreparedLength);
        if (bound <= longest) return true;
        const Block none{nullptr, 0, 0, text};
        const State line{0, tabs, hasZero, hasCtrlZ};
        if (hasCtrlZ) return FillsWhatIsKept(none, line, raw, longest);
        if (!FillTheCut(none, raw) || (tabs != 0 && hasZero)) return false;
        longest = std::max(longest, kMaxPreparedLength);
        return true;
    }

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
    bool Scan(std::span<const uint8_t> bytes, int64_t base, int32_t& longest, OnLines&& onLines) {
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
#if defined(ORVANTE_SCANNER_AVX2)
            if (HasAvx2()) {
                go = ChunksAvx2(block, i, s, longest, onLines);
            } else
#endif
            {
                go = Chunks<Sse2Bytes>(block, i, s, longest, onLines);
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
            crPending_ = block.data[n - 1] == '\r' && s.lineStart < block.end;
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
    static constexpr uint8_t kCtrlZ = 0x1A;
    // Chunks in one two-pass run, and the most line ends they can hold (one
    // per byte), with room for the ends noted ahead of the count.
    static constexpr size_t kRunChunks = 32;
    static constexpr size_t kRunEnds = kRunChunks * 64 + 2;

    static bool& Avx2Allowed() {
        static bool allowed = true;
        return allowed;
    }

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

    // Bit k of each mask stands for byte k of 64: the tabs, the CRs and
    // the LFs of a chunk.
    struct ChunkMasks {
        uint64_t tabs = 0;
        uint64_t crs = 0;
        uint64_t lfs = 0;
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

#if defined(__SSE2__)
    static uint64_t Bits16(__m128i v, int k) {
        return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(v))) << (16 * k);
    }
#endif

    // The set bits, counted inline: without the POPCNT instruction in the
    // baseline, std::popcount is a library call.
    static int64_t Ones(uint64_t x) {
        x -= (x >> 1) & 0x5555555555555555u;
        x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return static_cast<int64_t>((x * 0x0101010101010101u) >> 56);
    }

    // The chunk masks of the baseline processor.
    class Sse2Bytes {
    public:
        ChunkMasks Load(const uint8_t* p) {
            ChunkMasks m;
#if defined(__SSE2__)
            const __m128i tab = _mm_set1_epi8('\t');
            const __m128i cr = _mm_set1_epi8('\r');
            const __m128i lf = _mm_set1_epi8('\n');
            for (int k = 0; k < 4; ++k) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
                m.tabs |= Bits16(_mm_cmpeq_epi8(x, tab), k);
                m.crs |= Bits16(_mm_cmpeq_epi8(x, cr), k);
                m.lfs |= Bits16(_mm_cmpeq_epi8(x, lf), k);
            }
#else
            for (int k = 0; k < 64; ++k) {
                const uint64_t bit = uint64_t{1} << k;
                m.tabs |= p[k] == '\t' ? bit : 0;
                m.crs |= p[k] == '\r' ? bit : 0;
                m.lfs |= p[k] == '\n' ? bit : 0;
            }
#endif
            return m;
        }
        static uint32_t Count(uint64_t x) { return static_cast<uint32_t>(Ones(x)); }
        // The lowest set bit; when there is none, any bit. (The top bit
        // keeps the scan from a branch on none.)
        static uint32_t Lowest(uint64_t x) {
            return static_cast<uint32_t>(std::countr_zero(x | uint64_t{1} << 63));
        }
        static int64_t MostBound(const RunEnds& ends, size_t count) {
            return LineScanner::MostBound(ends, 1, count);
        }
    };

#if defined(ORVANTE_SCANNER_AVX2)
    // Every processor with AVX2 also counts bits and finds the lowest one in
    // one instruction.
#define ORVANTE_SCANNER_AVX2_TARGET gnu::target("avx2,bmi,bmi2,popcnt")

    static bool HasAvx2() {
        static const bool has = __builtin_cpu_supports("avx2") &&
                                __builtin_cpu_supports("bmi") &&
                                __builtin_cpu_supports("bmi2") &&
                                __builtin_cpu_supports("popcnt");
        return has && Avx2Allowed();
    }

    class Avx2Bytes {
    public:
        [[ORVANTE_SCANNER_AVX2_TARGET]] ChunkMasks Load(const uint8_t* p) {
            ChunkMasks m;
            const __m256i tab = _mm256_set1_epi8('\t');
            const __m256i cr = _mm256_set1_epi8('\r');
            const __m256i lf = _mm256_set1_epi8('\n');
            // The two halves written out: the low one needs no shift.
            const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
            m.tabs = Bits(_mm256_cmpeq_epi8(low, tab), _mm256_cmpeq_epi8(high, tab));
            m.crs = Bits(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(high, cr));
            m.lfs = Bits(_mm256_cmpeq_epi8(low, lf), _mm256_cmpeq_epi8(high, lf));
            return m;
        }
        [[ORVANTE_SCANNER_AVX2_TARGET]] static uint32_t Count(uint64_t x) {
            return static_cast<uint32_t>(__builtin_popcountll(x));
        }
        // TZCNT gives 64 for none.
        [[ORVANTE_SCANNER_AVX2_TARGET]] static uint32_t Lowest(uint64_t x) {
            return static_cast<uint32_t>(_tzcnt_u64(x));
        }
        // LineScanner::MostBound from line 1 on, eight lines at a time.
        [[ORVANTE_SCANNER_AVX2_TARGET]] static int64_t MostBound(const RunEnds& ends,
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
            return std::max<int64_t>(*std::max_element(lanes, lanes + 8),
                                     LineScanner::MostBound(ends, e, count));
        }

    private:
        [[ORVANTE_SCANNER_AVX2_TARGET]] static __m256i Load8(const uint32_t* p) {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        }
        [[ORVANTE_SCANNER_AVX2_TARGET]] static uint64_t Bits(__m256i low, __m256i high) {
            return static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
                   static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
        }
    };

    template <class OnLines>
    [[ORVANTE_SCANNER_AVX2_TARGET]] static bool ChunksAvx2(const Block& block, size_t& i, State& s,
                                                           int32_t& longest, OnLines& onLines) {
        return Chunks<Avx2Bytes>(block, i, s, longest, onLines);
    }
#undef ORVANTE_SCANNER_AVX2_TARGET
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
    template <class Bytes>
    [[gnu::always_inline]] static void FindRunEnds(const Block& block, size_t at, size_t chunks,
                                                   RunEnds& ends, size_t& count, uint32_t& tabs) {
        Bytes bytes;
        uint64_t lfBefore = 0, crBefore = 0;  // the chunk before ended in an LF, a CR
        uint32_t chunkTabs = 0;
        count = 0;
        tabs = 0;
        for (size_t c = 0; c < chunks; ++c, at += 64) {
            const ChunkMasks m = bytes.Load(block.data + at);
            uint64_t starts = (m.lfs << 1 | lfBefore) | ((m.crs << 1 | crBefore) & ~m.lfs);
            lfBefore = m.lfs >> 63;
            crBefore = m.crs >> 63;
            const uint32_t lines = Bytes::Count(starts);
            const uint32_t tabsAfter = tabs + Bytes::Count(m.tabs);
            chunkTabs = tabs | tabsAfter << 16;
            // Two lines are noted whether they are there or not: mostly
            // there are no more, and the count says how many hold.
            const auto first = static_cast<uint32_t>(at);
            const auto next = [&](uint64_t bits) { return first + Bytes::Lowest(bits); };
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
        const uint64_t lfAfter = more && block.data[at] == '\n' ? 1 : 0;
        ends.next[count] = static_cast<uint32_t>(at) + static_cast<uint32_t>(crBefore & lfAfter);
        ends.tabs[count] = chunkTabs;
        count += lfBefore | (crBefore & (more ? 1 : 0));
    }

    // The whole 64-byte chunks from data[i] on; i is left at the first byte
    // not scanned.
    template <class Bytes, class OnLines>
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
            FindRunEnds<Bytes>(block, at, chunks, ends, count, tabs);

            // The second pass: the lines the first found, in order. The
            // first carries what the run before left; the others start
            // right after an end found here, so one bound, the most any of
            // them can be, mostly tells that none passes the longest.
            if (count != 0) {
                size_t from = 0;
                if (!TakeRunLines(block, ends, 0, 1, state, longest, onLines, from) ||
                    !TakeRestOfRun<Bytes>(block, ends, count, state, longest, onLines, from))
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

    // Where the line that ends just before offset next (in the block)
    // ends: at the CR two bytes before, when that CR lies in the line (from
    // lineStart on; it is then the CR of a CR LF), else at the byte before.
    static uint32_t EndBefore(const Block& block, uint32_t next, int64_t lineStart) {
        const int64_t cr = block.base + next - 2;
        return cr >= lineStart && cr >= block.base && block.data[next - 2] == '\r' ? next - 2
                                                                                   : next - 1;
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
                (kTabWidth - 1) * static_cast<int64_t>((ends.tabs[e] >> 16) -
                                                       (ends.tabs[e - 1] & 0xFFFF));
            most = std::max(most, bound);
        }
        return most;
    }

    // Lines 1 to count - 1 of a run (line 0 taken): when none can pass the
    // longest, they need nothing more; else they are taken line by line.
    template <class Bytes, class OnLines>
    [[gnu::always_inline]] static bool TakeRestOfRun(const Block& block, const RunEnds& ends,
                                                     size_t count, State& state, int32_t& longest,
                                                     OnLines& onLines, size_t& from) {
        if (Bytes::MostBound(ends, count) > longest) [[unlikely]]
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
            if (c != '\r' && c != '\n') {
                if (c == kCtrlZ) s.hasCtrlZ = true;
                if (c == '\0') s.hasZero = true;
                continue;
            }
            if (pos + 1 == block.end && c == '\r') continue;  // the next bytes tell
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
        const bool crLf = (end < block.base || block.data[end - block.base] == '\r') &&
                          block.data[after - block.base] == '\n';
        const auto next = static_cast<uint32_t>(after - block.base + (crLf ? 1 : 0));
        s = {block.base + next, 0, false, false};
        return onLines(ScannedLines{block.base, {&next, 1}, !measured});
    }

    // Raises longest by the current line, which ends at offset end; false
    // when the line must be read to know its length. s.tabs is at least the
    // number of the line's tabs; its 0 and Ctrl-Z are known up to the bytes
    // at hand. A line whose bound does not pass the longest needs nothing
    // more: a 0 only ends the expansion early, and the reader only drops a
    // Ctrl-Z.
    [[gnu::always_inline]] static bool Measure(const Block& block, const State& s, int64_t end,
                                               int32_t& longest) {
        const int64_t raw = end - s.lineStart;
        const int64_t bound = std::min<int64_t>(raw + (kTabWidth - 1) * s.tabs, kMaxPreparedLength);
        if (bound <= longest) [[likely]] return true;
        const State line = WithOddBytes(block, s, block.base, end);
        if (line.hasCtrlZ) return FillsWhatIsKept(block, line, raw, longest);
        return MeasureBytes(block, line, raw, longest);
    }

    // s with the 0s and Ctrl-Zs of its line's bytes from offset from (in
    // the block) to offset end. The two-pass runs leave them to the lines
    // that need them and to the end of the block.
    static State WithOddBytes(const Block& block, State s, int64_t from, int64_t end) {
        from = std::max({from, s.lineStart, block.base});
        if (from >= end || (s.hasZero && s.hasCtrlZ)) return s;
        const uint8_t* first = block.data + (from - block.base);
        const auto n = static_cast<size_t>(end - from);
        // A long line mostly knows one of the two after its first bytes:
        // the other alone is looked for, the library's fastest way.
        if (s.hasZero) {
            s.hasCtrlZ = std::memchr(first, kCtrlZ, n) != nullptr;
            return s;
        }
        if (s.hasCtrlZ) {
            s.hasZero = std::memchr(first, 0, n) != nullptr;
            return s;
        }
        size_t k = 0;
#if defined(__SSE2__)
        // Mostly a part of one line: sixteen bytes at a time, the last
        // sixteen overlapping the ones before.
        if (n >= 16) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i ctrlZ = _mm_set1_epi8(static_cast<char>(kCtrlZ));
            __m128i zeros = zero, ctrlZs = zero;
            const auto look = [&](size_t at) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + at));
                zeros = _mm_or_si128(zeros, _mm_cmpeq_epi8(x, zero));
                ctrlZs = _mm_or_si128(ctrlZs, _mm_cmpeq_epi8(x, ctrlZ));
            };
            for (; k + 16 <= n; k += 16)
                look(k);
            if (k < n) look(n - 16);
            s.hasZero = s.hasZero || _mm_movemask_epi8(zeros) != 0;
            s.hasCtrlZ = s.hasCtrlZ || _mm_movemask_epi8(ctrlZs) != 0;
            return s;
        }
#endif
        for (; k < n; ++k) {
            s.hasZero = s.hasZero || first[k] == 0;
            s.hasCtrlZ = s.hasCtrlZ || first[k] == kCtrlZ;
        }
        return s;
    }

    // Whether the raw bytes are surely enough for the characters the viewer
    // keeps of a line, however many bytes each of them takes.
    static bool FillTheCut(const Block& block, int64_t raw) {
        return raw >= int64_t{kMaxPreparedLength} * MostBytesPerCharacter(block.text);
    }

    // A line with a Ctrl-Z: the reader drops at most one for each piece it
    // reads, so a line long enough still fills the part the viewer keeps,
    // unless a tab and a 0 end its expansion early. Any other is read.
    static bool FillsWhatIsKept(const Block& block, const State& s, int64_t raw, int32_t& longest) {
        const auto pieces = static_cast<int64_t>((raw + kReadBufferLength - 1) / kReadBufferLength);
        if ((s.tabs != 0 && s.hasZero) || !FillTheCut(block, raw - pieces)) return false;
        longest = kMaxPreparedLength;
        return true;
    }

    // The line's bytes, when they are at hand, tell its length.
    static bool MeasureBytes(const Block& block, State s, int64_t raw, int32_t& longest) {
        int32_t length = kMaxPreparedLength;
        if (s.lineStart >= block.base) {
            const auto* first =
                reinterpret_cast<const char*>(block.data + (s.lineStart - block.base));
            length = PreparedLength(std::string_view(first, static_cast<size_t>(raw)), block.text);
        } else if (!FillTheCut(block, raw) || (s.tabs != 0 && s.hasZero)) {
            // Its first bytes are gone: only a line that fills the cut
            // without a tab and a 0 (which end the expansion) is known.
            return false;
        }
        longest = std::max(longest, length);
        return true;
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
