#include "viewer/line_index.h"
#include "viewer/table_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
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

// A run of starts, recorded at once, leaves the table that recording them
// one by one leaves.
TEST(LineIndex, ARunRecordsWhatRecordingEachLineRecords) {
    struct Run {
        int64_t firstLine;
        int64_t base;
        std::vector<uint32_t> offsets;
    };
    const auto steps = [](uint32_t from, uint32_t step, size_t count) {
        std::vector<uint32_t> out;
        for (size_t k = 0; k < count; ++k)
            out.push_back(from + static_cast<uint32_t>(k) * step);
        return out;
    };
    const int64_t block = LineIndex::kBlockLines;
    struct Case {
        std::string what;
        std::vector<Run> runs;
    };
    const std::vector<Case> cases{
        {"one run over three blocks", {{1, 1, steps(0, 40, 3 * block + 7)}}},
        {"runs meeting at a block's end",
         {{1, 1, steps(0, 9, block - 1)}, {block, 1, steps(9 * block, 9, 3)}}},
        {"a run over lines partly known",
         {{1, 1, steps(0, 5, 100)}, {90, 1, steps(450, 7, 50)}}},
        {"a run wholly known", {{1, 1, steps(0, 5, 100)}, {10, 1, steps(0, 1, 20)}}},
        {"a run past a gap", {{1, 1, steps(0, 5, 10)}, {12, 1, steps(100, 5, 10)}}},
        {"starts 4 GiB from the block's base",
         {{1, 1, steps(0, 10, 5)}, {6, int64_t{5} << 30, steps(0, 10, 5)}}},
        {"starts below the block's base (the file changed)",
         {{1, 5000, steps(0, 10, 5)}, {6, 1, steps(0, 10, 5)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineIndex bulk, single;
        for (const Run& run : c.runs) {
            bulk.RecordRun(run.firstLine, run.base, run.offsets);
            for (size_t k = 0; k < run.offsets.size(); ++k)
                single.Record(run.firstLine + static_cast<int64_t>(k), run.base + run.offsets[k]);
        }
        ASSERT_EQ(bulk.Count(), single.Count());
        for (int64_t line = 1; line <= single.Count(); ++line)
            ASSERT_EQ(bulk.Start(line), single.Start(line)) << "line " << line;
    }
}

TEST(LineIndex, CostsAtMostEightBytesALineAndKeepsEveryStart) {
    LineIndex index;
    // Enough lines for the table's memory to reach its largest pieces.
    const int64_t lines = 1'200'000;
    for (int round = 0; round < 2; ++round) {
        for (int64_t k = 1; k <= lines; ++k)
            index.Record(k, k * 60 + round);
        EXPECT_LE(index.BytesUsed(), static_cast<size_t>(lines) * 8);
        for (int64_t k = 1; k <= lines; ++k)
            ASSERT_EQ(index.Start(k), k * 60 + round) << "line " << k << ", round " << round;
        index.Clear();
        EXPECT_EQ(index.Count(), 0);
        EXPECT_EQ(index.BytesUsed(), 0u);
    }
}

TEST(TablePages, BlocksAreDistinctAndKeepWhatIsWrittenInThem) {
    // Past the small pieces into several of the largest, with a block size
    // that does not divide a piece.
    const size_t blockBytes = 3000;
    TablePages pages(blockBytes);
    std::vector<uint8_t*> blocks;
    for (size_t k = 0; k < 3 * TablePages::kLargestPiece / blockBytes; ++k) {
        blocks.push_back(static_cast<uint8_t*>(pages.TakeBlock()));
        std::memset(blocks.back(), static_cast<int>(k % 251), blockBytes);
    }
    for (size_t k = 0; k < blocks.size(); ++k) {
        ASSERT_EQ(blocks[k][0], k % 251) << "block " << k;
        ASSERT_EQ(blocks[k][blockBytes - 1], k % 251) << "block " << k;
    }
    EXPECT_GE(pages.BytesHeld(), blocks.size() * blockBytes);
    EXPECT_LE(pages.BytesHeld(), blocks.size() * blockBytes + 2 * TablePages::kLargestPiece);
    pages.Clear();
    EXPECT_EQ(pages.BytesHeld(), 0u);
}

}  // namespace
}  // namespace orvante
