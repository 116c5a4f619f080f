#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORVANTE_LINE_MASKS_AVX2 1
// Every processor with AVX2 also counts bits and finds the lowest one in
// one instruction.
#define ORVANTE_LINE_MASKS_AVX2_TARGET gnu::target("avx2,bmi,bmi2,popcnt")
#endif

#include "dosfile/line_end.h"

namespace orvante {

// The bytes a line's finder looks at, 64 at a time, as bit masks: bit k of
// each mask stands for byte k of the chunk. One way for every processor (the
// scalar form, which the others are held to in the tests), SSE2 where the
// processor has it, and AVX2 where it has that, chosen once at run time.
struct ChunkMasks {
    uint64_t tabs = 0;
    uint64_t crs = 0;
    uint64_t lfs = 0;
    bool operator==(const ChunkMasks&) const = default;
};

// The set bits, counted inline: without the POPCNT instruction in the
// baseline, std::popcount is a library call.
inline int64_t Ones(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int64_t>((x * 0x0101010101010101u) >> 56);
}

// Each way loads a chunk's masks, counts set bits and finds the lowest one;
// when there is none, Lowest gives 63 or 64 (the scan needs no branch on
// none: the count says how many hold).
class ScalarMasks {
public:
    ChunkMasks Load(const uint8_t* p) const {
        ChunkMasks m;
        for (int k = 0; k < 64; ++k) {
            const uint64_t bit = uint64_t{1} << k;
            m.tabs |= p[k] == '\t' ? bit : 0;
            m.crs |= p[k] == kCarriageReturn ? bit : 0;
            m.lfs |= p[k] == kLineFeed ? bit : 0;
        }
        return m;
    }
    static uint32_t Count(uint64_t x) { return static_cast<uint32_t>(Ones(x)); }
    static uint32_t Lowest(uint64_t x) {
        return static_cast<uint32_t>(std::countr_zero(x | uint64_t{1} << 63));
    }
};

// The baseline processor's way: SSE2 on every x86-64, else the scalar one.
class Sse2Masks : public ScalarMasks {
public:
#if defined(__SSE2__)
    ChunkMasks Load(const uint8_t* p) const {
        ChunkMasks m;
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i cr = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
        const __m128i lf = _mm_set1_epi8(static_cast<char>(kLineFeed));
        for (int k = 0; k < 4; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            m.tabs |= Bits16(_mm_cmpeq_epi8(x, tab), k);
            m.crs |= Bits16(_mm_cmpeq_epi8(x, cr), k);
            m.lfs |= Bits16(_mm_cmpeq_epi8(x, lf), k);
        }
        return m;
    }

private:
    static uint64_t Bits16(__m128i v, int k) {
        return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(v))) << (16 * k);
    }
#endif
};

#if defined(ORVANTE_LINE_MASKS_AVX2)
class Avx2Masks {
public:
    [[ORVANTE_LINE_MASKS_AVX2_TARGET]] ChunkMasks Load(const uint8_t* p) const {
        ChunkMasks m;
        const __m256i tab = _mm256_set1_epi8('\t');
        const __m256i cr = _mm256_set1_epi8(static_cast<char>(kCarriageReturn));
        const __m256i lf = _mm256_set1_epi8(static_cast<char>(kLineFeed));
        // The two halves written out: the low one needs no shift.
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        m.tabs = Bits(_mm256_cmpeq_epi8(low, tab), _mm256_cmpeq_epi8(high, tab));
        m.crs = Bits(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(high, cr));
        m.lfs = Bits(_mm256_cmpeq_epi8(low, lf), _mm256_cmpeq_epi8(high, lf));
        return m;
    }
    [[ORVANTE_LINE_MASKS_AVX2_TARGET]] static uint32_t Count(uint64_t x) {
        return static_cast<uint32_t>(__builtin_popcountll(x));
    }
    // TZCNT gives 64 for none.
    [[ORVANTE_LINE_MASKS_AVX2_TARGET]] static uint32_t Lowest(uint64_t x) {
        return static_cast<uint32_t>(_tzcnt_u64(x));
    }

private:
    [[ORVANTE_LINE_MASKS_AVX2_TARGET]] static uint64_t Bits(__m256i low, __m256i high) {
        return static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
    }
};
#endif

// Whether the AVX2 way may be taken where the processor has it; tests and
// benchmarks turn it off to run the SSE2 way on a processor that has both.
inline bool& Avx2Allowed() {
    static bool allowed = true;
    return allowed;
}

// Whether the AVX2 way is taken.
inline bool UseAvx2() {
#if defined(ORVANTE_LINE_MASKS_AVX2)
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                            __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    return has && Avx2Allowed();
#else
    return false;
#endif
}

// Turns the AVX2 way off (or on) for as long as it lives, and back as it
// was, whatever ends the scope.
class Avx2Choice {
public:
    explicit Avx2Choice(bool allowed) : before_(Avx2Allowed()) { Avx2Allowed() = allowed; }
    ~Avx2Choice() { Avx2Allowed() = before_; }
    Avx2Choice(const Avx2Choice&) = delete;
    Avx2Choice& operator=(const Avx2Choice&) = delete;

private:
    bool before_;
};

// Whether the n bytes at p hold a 0 and a Ctrl-Z, added to what is known:
// a fact already known is not looked for again. The scalar form is the one
// the fast one is held to.
struct OddBytes {
    bool zero = false;
    bool ctrlZ = false;
    bool operator==(const OddBytes&) const = default;
};

inline OddBytes OddBytesScalar(const uint8_t* p, size_t n, OddBytes known) {
    for (size_t k = 0; k < n; ++k) {
        known.zero = known.zero || p[k] == 0;
        known.ctrlZ = known.ctrlZ || p[k] == kCtrlZ;
    }
    return known;
}

inline OddBytes FindOddBytes(const uint8_t* p, size_t n, OddBytes known) {
    if (n == 0 || (known.zero && known.ctrlZ)) return known;
    // A long line mostly knows one of the two after its first bytes: the
    // other alone is looked for, the library's fastest way.
    if (known.zero) {
        known.ctrlZ = std::memchr(p, kCtrlZ, n) != nullptr;
        return known;
    }
    if (known.ctrlZ) {
        known.zero = std::memchr(p, 0, n) != nullptr;
        return known;
    }
#if defined(__SSE2__)
    // Mostly a part of one line: sixteen bytes at a time, the last sixteen
    // overlapping the ones before.
    if (n >= 16) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i ctrlZ = _mm_set1_epi8(static_cast<char>(kCtrlZ));
        __m128i zeros = zero, ctrlZs = zero;
        const auto look = [&](size_t at) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            zeros = _mm_or_si128(zeros, _mm_cmpeq_epi8(x, zero));
            ctrlZs = _mm_or_si128(ctrlZs, _mm_cmpeq_epi8(x, ctrlZ));
        };
        size_t k = 0;
        for (; k + 16 <= n; k += 16)
            look(k);
        if (k < n) look(n - 16);
        known.zero = _mm_movemask_epi8(zeros) != 0;
        known.ctrlZ = _mm_movemask_epi8(ctrlZs) != 0;
        return known;
    }
#endif
    return OddBytesScalar(p, n, known);
}

}  // namespace orvante
