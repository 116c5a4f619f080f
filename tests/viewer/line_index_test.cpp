#include "viewer/line_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orvante {
namespace {

TEST(LineIndex, RecordsStartsInOrderAcrossBlocks) {
    LineIndex index;
    const int64_t lines = LineIndex::kBlockLines * 3 + 5;
    for (int64_t k = 1; k <= lines; ++k)
        index.Record(k, 1 + (k - 1) * 37);
    ASSERT_EQ(index.Count(), lines);
    for (int64_t k : {int64_t{1}, int64_t{2}, LineIndex::kBlockLines, LineIndex::kBlockLines + 1,
                      lines - 1, lines}) {
        EXPECT_EQ(index.Start(k), 1 + (k - 1) * 37) << k;
    }
    EXPECT_TRUE(index.Known(lines));
    EXPECT_FALSE(index.Known(lines + 1));
    EXPECT_FALSE(index.Known(0));
}

TEST(LineIndex, KeepsPositionsBeyondFourGigabytes) {
    LineIndex index;
    // Lines of 3 GiB each: offsets from a block's base soon pass 32 bits.
    const int64_t step = int64_t{3} << 30;
    for (int64_t k = 1; k <= 10; ++k)
        index.Record(k, 1 + (k - 1) * step);
    for (int64_t k = 1; k <= 10; ++k)
        EXPECT_EQ(index.Start(k), 1 + (k - 1) * step) << k;
    // A 40 GiB file of short lines: the base carries the high bits.
    LineIndex far;
    const int64_t base = int64_t{40} << 30;
    far.Record(1, base);
    far.Record(2, base + 10);
    EXPECT_EQ(far.Start(2), base + 10);
}

TEST(LineIndex, KnownLinesKeepTheirStartAndGapsAreRefused) {
    LineIndex index;
    index.Record(1, 1);
    index.Record(2, 50);
    index.Record(2, 99);   // already known
    index.Record(4, 200);  // would leave line 3 unknown
    index.Record(3, 0);    // not a position
    EXPECT_EQ(index.Count(), 2);
    EXPECT_EQ(index.Start(2), 50);
}

TEST(LineIndex, AStartBelowTheBlockBaseIsStillExact) {
    // A file that changed under the viewer can give a smaller start.
    LineIndex index;
    index.Record(1, 1000);
    index.Record(2, 10);
    index.Record(3, 2000);
    EXPECT_EQ(index.Start(1), 1000);
    EXPECT_EQ(index.Start(2), 10);
    EXPECT_EQ(index.Start(3), 2000);
}

TEST(LineIndex, CostsAtMostEightBytesALine) {
    LineIndex index;
    const int64_t lines = 1'000'000;
    for (int64_t k = 1; k <= lines; ++k)
        index.Record(k, k * 60);
    EXPECT_LE(index.BytesUsed(), static_cast<size_t>(lines) * 8);
    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.BytesUsed(), 0u);
}

}  // namespace
}  // namespace orvante
