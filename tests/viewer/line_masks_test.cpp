// The SIMD ways of looking at a line's bytes against the scalar one: the
// masks of a chunk, the bit counts and the lowest bit, and whether bytes hold
// a 0 or a Ctrl-Z, on chunks full of the bytes that matter.
#include "viewer/line_masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace orvante {
namespace {

// 64 bytes more, mostly tabs, CRs, LFs, 0s and Ctrl-Zs, the rest letters
// and bytes with bit 7 set (which a signed compare could take for others).
std::vector<uint8_t> ChunkOfOddBytes(std::mt19937& random, size_t n) {
    static const uint8_t kOdd[] = {'\t', '\r', '\n', 0, 0x1A, 'a', 0x89, 0x8D, 0xFF, ' '};
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes)
        b = kOdd[random() % sizeof kOdd];
    return bytes;
}

template <class Masks>
void ExpectSameAsScalar(const char* name) {
    SCOPED_TRACE(name);
    std::mt19937 random(64);
    const ScalarMasks scalar;
    const Masks masks;
    for (int round = 0; round < 2000; ++round) {
        // At every alignment, as a block's chunks lie.
        const std::vector<uint8_t> bytes = ChunkOfOddBytes(random, 64 + 31);
        const uint8_t* chunk = bytes.data() + round % 32;
        const ChunkMasks want = scalar.Load(chunk);
        ASSERT_EQ(masks.Load(chunk), want) << "round " << round;
        for (const uint64_t x : {want.tabs, want.crs, want.lfs, want.tabs | want.crs}) {
            ASSERT_EQ(Masks::Count(x), ScalarMasks::Count(x));
            if (x != 0) {
                ASSERT_EQ(Masks::Lowest(x), ScalarMasks::Lowest(x));
            }
        }
    }
    // No bit set: the scan only needs a bit at or past the chunk's last.
    EXPECT_GE(Masks::Lowest(0), 63u);
    EXPECT_EQ(Masks::Count(~uint64_t{0}), 64u);
}

TEST(LineMasks, EveryWayGivesTheScalarMasks) {
    ExpectSameAsScalar<Sse2Masks>("SSE2");
#if defined(ORVANTE_LINE_MASKS_AVX2)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
        __builtin_cpu_supports("popcnt")) {
        ExpectSameAsScalar<Avx2Masks>("AVX2");
    }
#endif
}

TEST(LineMasks, ZerosAndCtrlZsAreFoundAsTheScalarWayFindsThem) {
    std::mt19937 random(26);
    for (int round = 0; round < 3000; ++round) {
        const size_t n = random() % 100;
        std::vector<uint8_t> bytes(n, 'x');
        // At most one of each, anywhere, the last sixteen bytes included.
        if (n != 0 && random() % 2 == 0) bytes[random() % n] = 0;
        if (n != 0 && random() % 2 == 0) bytes[random() % n] = 0x1A;
        for (const OddBytes known : {OddBytes{}, OddBytes{true, false}, OddBytes{false, true}}) {
            ASSERT_EQ(FindOddBytes(bytes.data(), n, known), OddBytesScalar(bytes.data(), n, known))
                << "round " << round << ", " << n << " bytes";
        }
    }
}

TEST(LineMasks, TheAvx2ChoiceIsPutBackWhateverEndsItsScope) {
    ASSERT_TRUE(Avx2Allowed());
    {
        const Avx2Choice off(false);
        EXPECT_FALSE(UseAvx2());
        {
            const Avx2Choice on(true);
            EXPECT_TRUE(Avx2Allowed());
        }
        EXPECT_FALSE(Avx2Allowed());
    }
    EXPECT_TRUE(Avx2Allowed());
}

}  // namespace
}  // namespace orvante
