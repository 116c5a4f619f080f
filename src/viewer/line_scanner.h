#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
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

// One line the scanner found: where the line after it starts (a byte offset
// from 0), and whether only reading the line the usual way can tell its
// prepared length (then the scanner left it out of the longest).
struct ScannedLine {
    int64_t next;
    bool readIt;
};

// Finds line starts in a file's bytes, block after block, as the line reader
// finds them: a line ends at its first CR or LF; a CR takes the byte after it
// as its LF unseen (so the next line starts two bytes on, even when that
// byte is in the next block or past the end of the file); an LF ends the line
// alone.
//
// On the way it raises the longest prepared length of the lines it found.
// A line's raw length plus 7 for each tab in or near it bounds its prepared
// length, so only a line whose bound passes the longest so far is measured,
// on its bytes. A line with a Ctrl-Z (which the reader drops at the end of
// a piece), and a line longer than the bytes at hand with both a tab and a
// character 0, are left to the reader.
//
// The bytes are tested 64 at a time (AVX2 when the processor has it, else
// SSE2 where there is one); only the control characters stop the scan.
class LineScanner {
public:
    // Whether the AVX2 path may be taken where the processor has it; tests
    // turn it off to run the SSE2 path on a processor that has both.
    static void AllowAvx2(bool allowed) { Avx2Allowed() = allowed; }

    // Starts at the line that begins at offset lineStart.
    explicit LineScanner(int64_t lineStart) : lineStart_(lineStart), scannedTo_(lineStart) {}

    // The start of the line not yet ended, and how far the bytes are read.
    int64_t LineStart() const { return lineStart_; }
    int64_t ScannedTo() const { return scannedTo_; }

    // Scans bytes, which lie at offset base in the file and must reach from
    // at most ScannedTo() to at least it, from ScannedTo() on. onLine(const
    // ScannedLine&) is called for each line that ends in them, in order, and
    // longest is raised by each line's prepared length; when onLine returns
    // false the scan stops there, and the scanner is not to be used again.
    template <class OnLine>
    bool Scan(std::span<const uint8_t> bytes, int64_t base, int32_t& longest, OnLine&& onLine) {
        const Block block{bytes.data(), base, base + static_cast<int64_t>(bytes.size())};
        const size_t n = bytes.size();
        // The state lives in locals while the bytes are scanned.
        State s{lineStart_, tabs_, hasZero_, hasCtrlZ_};
        size_t i = static_cast<size_t>(scannedTo_ - base);
        bool go = true;
#if defined(ORVANTE_SCANNER_AVX2)
        if (HasAvx2()) {
            go = ChunksAvx2(block, i, s, longest, onLine);
        } else
#endif
        {
            for (; go && i + 64 <= n; i += 64)
                go = Chunk(block, i, Masks64(block.data + i), s, longest, onLine);
        }
        if (go && i < n) {
            Masks tail;
            for (size_t k = 0; i + k < n; ++k)
                tail.Add(block.data[i + k], static_cast<int>(k));
            go = Chunk(block, i, tail, s, longest, onLine);
        }
        lineStart_ = s.lineStart;
        tabs_ = s.tabs;
        hasZero_ = s.hasZero;
        hasCtrlZ_ = s.hasCtrlZ;
        if (go) scannedTo_ = block.end;
        return go;
    }

    // The file ends where the bytes last scanned end (they lie at offset
    // base): the last line, when it has bytes and no line end.
    bool LastLine(std::span<const uint8_t> bytes, int64_t base, int32_t& longest,
                  ScannedLine& line) const {
        const Block block{bytes.data(), base, base + static_cast<int64_t>(bytes.size())};
        if (lineStart_ >= block.end) return false;
        const State s{lineStart_, tabs_, hasZero_, hasCtrlZ_};
        line = {block.end, !Measure(block, s, block.end, longest)};
        return true;
    }

private:
    static constexpr uint8_t kCtrlZ = 0x1A;

    static bool& Avx2Allowed() {
        static bool allowed = true;
        return allowed;
    }

    struct Block {
        const uint8_t* data;
        int64_t base;  // the offset of data[0]
        int64_t end;
    };
    struct State {
        int64_t lineStart;
        int64_t tabs;  // at least the current line's tabs so far
        bool hasZero;
        bool hasCtrlZ;
    };

    // Bit k of each mask stands for byte k of 64: the tabs, the other
    // control characters up to 1Ah (line ends mostly), and of those the CRs.
    struct Masks {
        uint64_t tabs = 0;
        uint64_t others = 0;
        uint64_t crs = 0;
        void Add(uint8_t c, int k) {
            tabs |= static_cast<uint64_t>(c == '\t') << k;
            others |= static_cast<uint64_t>(c <= kCtrlZ && c != '\t') << k;
            crs |= static_cast<uint64_t>(c == '\r') << k;
        }
    };

    static Masks Masks64(const uint8_t* p) {
        Masks m;
#if defined(__SSE2__)
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i top = _mm_set1_epi8(static_cast<char>(kCtrlZ));
        const __m128i cr = _mm_set1_epi8('\r');
        const auto bits = [](__m128i v, int k) {
            return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(v))) << (16 * k);
        };
        for (int k = 0; k < 4; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i t = _mm_cmpeq_epi8(x, tab);
            m.tabs |= bits(t, k);
            m.others |= bits(_mm_andnot_si128(t, _mm_cmpeq_epi8(_mm_min_epu8(x, top), x)), k);
            m.crs |= bits(_mm_cmpeq_epi8(x, cr), k);
        }
#else
        for (int k = 0; k < 64; ++k)
            m.Add(p[k], k);
#endif
        return m;
    }

#if defined(ORVANTE_SCANNER_AVX2)
    static bool HasAvx2() {
        static const bool has = __builtin_cpu_supports("avx2");
        return has && Avx2Allowed();
    }

    [[gnu::target("avx2")]] static uint64_t Bits(__m256i v, int k) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(v))) << (32 * k);
    }

    [[gnu::target("avx2")]] static Masks Masks64Avx2(const uint8_t* p) {
        Masks m;
        const __m256i tab = _mm256_set1_epi8('\t');
        const __m256i top = _mm256_set1_epi8(static_cast<char>(kCtrlZ));
        const __m256i cr = _mm256_set1_epi8('\r');
        for (int k = 0; k < 2; ++k) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
            const __m256i t = _mm256_cmpeq_epi8(x, tab);
            const __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(x, top), x);
            m.tabs |= Bits(t, k);
            m.others |= Bits(_mm256_andnot_si256(t, low), k);
            m.crs |= Bits(_mm256_cmpeq_epi8(x, cr), k);
        }
        return m;
    }

    // The whole 64-byte chunks from data[i] on; i is left at the first byte
    // not scanned.
    template <class OnLine>
    [[gnu::target("avx2")]] static bool ChunksAvx2(const Block& block, size_t& i, State& s,
                                                   int32_t& longest, OnLine& onLine) {
        // In locals, which the line callback cannot reach.
        const auto n = static_cast<size_t>(block.end - block.base);
        State state = s;
        size_t at = i;
        bool go = true;
        for (; at + 64 <= n; at += 64) {
            if (!Chunk(block, at, Masks64Avx2(block.data + at), state, longest, onLine)) {
                go = false;
                break;
            }
        }
        s = state;
        i = at;
        return go;
    }
#endif

    static uint64_t Below(int k) {
        return (uint64_t{1} << k) - 1;
    }

    // The set bits, counted inline: without the POPCNT instruction in the
    // baseline, std::popcount is a library call.
    static int64_t Ones(uint64_t x) {
        x -= (x >> 1) & 0x5555555555555555u;
        x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return static_cast<int64_t>((x * 0x0101010101010101u) >> 56);
    }

    // The 64 (or fewer) bytes at data[i]: each line that ends in them. The
    // bound counts all the chunk's tabs for every line ending in it, and the
    // line's tabs in the chunks before: looser than the line's own tabs, and
    // far cheaper than counting them line by line.
    template <class OnLine>
    [[gnu::always_inline]] static bool Chunk(const Block& block, size_t i, Masks m, State& s,
                                             int32_t& longest, OnLine& onLine) {
        const int64_t at = block.base + static_cast<int64_t>(i);
        const uint8_t* chunk = block.data + i;
        const int64_t chunkTabs = Ones(m.tabs);
        // Mostly each CR here ends a line and takes the byte after it: when
        // no byte of the chunk is taken yet and no CR follows a CR, those
        // bytes are passed over at once. (Otherwise the start test below
        // passes over them one by one.)
        if (s.lineStart <= at && (m.crs & (m.crs << 1)) == 0) m.others &= ~(m.crs << 1);
        for (; m.others != 0; m.others &= m.others - 1) {
            const int k = std::countr_zero(m.others);
            const int64_t pos = at + k;
            if (pos < s.lineStart) continue;  // the byte a CR took as its LF
            const uint8_t c = chunk[k];
            if (c != '\r' && c != '\n') {
                if (c == kCtrlZ) s.hasCtrlZ = true;
                if (c == '\0') s.hasZero = true;
                continue;
            }
            s.tabs += chunkTabs;
            const ScannedLine line{pos + (c == '\r' ? 2 : 1), !Measure(block, s, pos, longest)};
            s = {line.next, 0, false, false};
            if (!onLine(line)) return false;
        }
        s.tabs += chunkTabs;
        return true;
    }

    // Raises longest by the current line, which ends at offset end; false
    // when the line must be read to know its length. s.tabs is at least the
    // number of the line's tabs.
    static bool Measure(const Block& block, const State& s, int64_t end, int32_t& longest) {
        if (s.hasCtrlZ) return false;
        const int64_t raw = end - s.lineStart;
        const int64_t bound = std::min<int64_t>(raw + (kTabWidth - 1) * s.tabs, kMaxPreparedLength);
        if (bound <= longest) return true;
        int32_t length = kMaxPreparedLength;
        if (s.lineStart >= block.base) {
            const auto* first =
                reinterpret_cast<const char*>(block.data + (s.lineStart - block.base));
            length = PreparedLength(std::string_view(first, static_cast<size_t>(raw)));
        } else if (raw < kMaxPreparedLength || (s.tabs != 0 && s.hasZero)) {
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
};

}  // namespace orvante
