#include "viewer/line_index.h"
#include "viewer/table_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        {"a run over lines partly known", {{1, 1, steps(0, 5, 100)}, {90, 1, steps(450, 7, 50)}}},
        {"a run wholly known", {{1, 1, steps(0, 5, 100)}, {10, 1, steps(0, 1, 20)}}},
        {"a run past a gap", {{1, 1, steps(0, 5, 10)}, {12, 1, steps(100, 5, 10)}}},
        {"starts 4 GiB from the block's base",
         {{1, 1, steps(0, 10, 5)}, {6, int64_t{5} << 30, steps(0, 10, 5)}}},
        {"whole groups 4 GiB from the block's base",
         {{1, 1, steps(0, 10, 16)}, {17, int64_t{5} << 30, steps(0, 10, 40)}}},
        {"starts below the block's base (the file changed)",
         {{1, 5000, steps(0, 10, 5)}, {6, 1, steps(0, 10, 5)}}},
        {"a run whose starts go back 4 GiB within a group (the file changed)",
         {{1, int64_t{10} << 30, {0}},
          {2, (int64_t{10} << 30) + 100 - 0xFFFFFF00,
           [&] {
               std::vector<uint32_t> offsets = steps(0xFFFFFF00, 10, 16);
               offsets.push_back(5);
               const std::vector<uint32_t> more = steps(20, 10, 30);
               offsets.insert(offsets.end(), more.begin(), more.end());
               return offsets;
           }()}}},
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

// Blocks of short lines are kept narrow and turn wide when a line does not
// fit: every start stays exact, recorded line by line or in runs.
TEST(LineIndex, EveryStartIsKeptWhateverTheLinesLengths) {
    const int64_t block = LineIndex::kBlockLines;
    // The length of line k (from 1) for each case.
    struct Case {
        std::string what;
        int64_t lines;
        int64_t (*length)(int64_t);
    };
    const std::vector<Case> cases{
        {"short lines", 3 * block + 5, [](int64_t k) { return 20 + k % 97; }},
        {"one line of 70,000 bytes inside a group", 2 * block,
         [](int64_t k) { return k == 1000 ? int64_t{70'000} : 60; }},
        {"one line of 70,000 bytes ending a group", 2 * block,
         [](int64_t k) { return k == 16 * 30 ? int64_t{70'000} : 60; }},
        {"a group starting 4 GiB into its block", 2 * block,
         [](int64_t k) { return k == 32 ? int64_t{5} << 30 : 60; }},
        {"a line of 6 GiB in a group", block / 2,
         [](int64_t k) { return k == 100 ? int64_t{6} << 30 : 60; }},
        {"long lines, then short ones", 4 * block,
         [](int64_t k) { return k <= 2 * block ? int64_t{3000} : 40; }},
        {"lines just under and over the narrow limit", 2 * block,
         // A group's last line lies 65,535, 65,536 or 65,537 bytes on from
         // its first.
         [](int64_t k) { return k % 16 == 5 ? int64_t{65'493} + (k / 16) % 3 : 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int64_t> starts{1};
        for (int64_t k = 1; k < c.lines; ++k)
            starts.push_back(starts.back() + c.length(k));
        LineIndex single, runs;
        for (size_t k = 0; k < starts.size(); ++k)
            single.Record(static_cast<int64_t>(k) + 1, starts[k]);
        // Runs of a few hundred lines, each from the first start it holds.
        for (size_t from = 0; from < starts.size();) {
            const size_t count = std::min<size_t>(1 + (from * 7919) % 700, starts.size() - from);
            const int64_t base = starts[from];
            std::vector<uint32_t> offsets;
            bool fits = true;
            for (size_t k = from; k < from + count; ++k) {
                fits = fits && starts[k] - base < int64_t{0xFFFFFFFF};
                if (fits) offsets.push_back(static_cast<uint32_t>(starts[k] - base));
            }
            runs.RecordRun(static_cast<int64_t>(from) + 1, base, offsets);
            from += offsets.size();
        }
        for (LineIndex* index : {&single, &runs}) {
            ASSERT_EQ(index->Count(), c.lines);
            for (int64_t line = 1; line <= c.lines; ++line)
                ASSERT_EQ(index->Start(line), starts[static_cast<size_t>(line - 1)])
                    << "line " << line;
        }
    }
}

TEST(LineIndex, CostsFewBytesALineAndKeepsEveryStart) {
    // Short lines keep narrow blocks; lines of 2 KiB wide ones. Both reach
    // the table's largest pieces of memory.
    struct Case {
        int64_t lines;
        int64_t length;
        size_t mostBytesALine;
    };
    LineIndex index;
    for (const Case c : {Case{3'000'000, 60, 3}, Case{2'000'000, 2048, 5}}) {
        for (int64_t k = 1; k <= c.lines; ++k)
            index.Record(k, 1 + (k - 1) * c.length);
        EXPECT_LE(index.BytesUsed(), static_cast<size_t>(c.lines) * c.mostBytesALine)
            << c.length << "-byte lines";
        for (int64_t k = 1; k <= c.lines; ++k)
            ASSERT_EQ(index.Start(k), 1 + (k - 1) * c.length) << "line " << k;
        index.Clear();
        EXPECT_EQ(index.Count(), 0);
        EXPECT_EQ(index.BytesUsed(), 0u);
    }
}

TEST(LineIndex, CountsTheLinesThatStartBeforeAnOffset) {
    LineIndex index;
    // Lines of 10 bytes, then two empty lines at the end (the file's end as
    // a short window reads it, one start recorded for each row).
    for (int64_t k = 1; k <= 5; ++k)
        index.Record(k, 1 + (k - 1) * 10);
    index.Record(6, 41);
    index.Record(7, 41);
    struct Case {
        int64_t end;
        int64_t lines;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{10, 1}, Case{11, 2}, Case{40, 4}, Case{41, 7},
                         Case{int64_t{1} << 40, 7}}) {
        EXPECT_EQ(index.CountStartingBefore(c.end), c.lines) << "end " << c.end;
    }
    EXPECT_EQ(LineIndex{}.CountStartingBefore(100), 0);
}

// A table cut back and recorded on holds what a table recorded afresh with
// the same starts holds, whatever kind of block the cut falls in, and the
// room of the blocks it dropped is used again.
TEST(LineIndex, ATruncatedTableRecordsOnAsAFreshOne) {
    const int64_t block = LineIndex::kBlockLines;
    struct Case {
        std::string what;
        int64_t lines;   // recorded first
        int64_t length;  // of each line
        int64_t kept;    // after the cut
    };
    const std::vector<Case> cases{
        {"inside a narrow group", 3 * block, 60, block + 21},
        {"at a group's start", 3 * block, 60, block + 32},
        {"at a group's end", 3 * block, 60, block + 16},
        {"at a block's end", 3 * block, 60, 2 * block},
        {"at a block's first line", 3 * block, 60, 2 * block + 1},
        {"inside a wide block", 3 * block, 3000, 2 * block + 100},
        {"among starts 4 GiB apart", 40, int64_t{5} << 30, 17},
        {"down to line 1", 2 * block, 60, 1},
        {"to nothing", 2 * block, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineIndex cut, fresh;
        for (int64_t k = 1; k <= c.lines; ++k)
            cut.Record(k, 1 + (k - 1) * c.length);
        const size_t bytesBefore = cut.BytesUsed();
        cut.Truncate(c.kept);
        ASSERT_EQ(cut.Count(), c.kept);
        EXPECT_FALSE(cut.Known(c.kept + 1));
        // The file changed: the lines after the cut are shorter now, and as
        // many are recorded again.
        std::vector<int64_t> starts;
        for (int64_t k = 1; k <= c.kept; ++k)
            starts.push_back(1 + (k - 1) * c.length);
        int64_t next = starts.empty() ? 1 : starts.back() + 7;
        for (int64_t k = c.kept + 1; k <= c.lines; ++k, next += 7)
            starts.push_back(next);
        for (size_t k = 0; k < starts.size(); ++k) {
            const auto line = static_cast<int64_t>(k) + 1;
            if (line > c.kept) cut.Record(line, starts[k]);
            fresh.Record(line, starts[k]);
        }
        ASSERT_EQ(cut.Count(), fresh.Count());
        for (int64_t line = 1; line <= fresh.Count(); ++line)
            ASSERT_EQ(cut.Start(line), fresh.Start(line)) << "line " << line;
        // Cut and recorded on again and again, as a log cut and written
        // anew, the table takes no more room than at first.
        for (int again = 0; again < 20; ++again) {
            cut.Truncate(c.kept);
            for (int64_t line = c.kept + 1; line <= c.lines; ++line)
                cut.Record(line, starts[static_cast<size_t>(line - 1)]);
        }
        ASSERT_EQ(cut.Count(), c.lines);
        EXPECT_LE(cut.BytesUsed(), std::max(bytesBefore, fresh.BytesUsed()));
    }
}

TEST(TablePages, PiecesAreDistinctAlignedAndKeepWhatIsWrittenInThem) {
    // Past the small pieces into several of the largest, in sizes that do
    // not divide a piece.
    TablePages pages;
    // 3000 and 100 are not multiples of 64, so pieces laid simply end to end would break the
    // alignment checked below.
    const size_t sizes[] = {3000, 9216, 16384, 100};
    std::vector<std::pair<uint8_t*, size_t>> taken;
    size_t total = 0;
    for (size_t k = 0; total < 3 * TablePages::kLargestPiece; ++k) {
        const size_t size = sizes[k % 4];
        auto* room = static_cast<uint8_t*>(pages.Take(size));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(room) % 64, 0u) << "piece " << k;
        // The value fits in a byte and differs between neighbouring pieces, so an overlap shows as
        // the wrong number.
        std::memset(room, static_cast<int>(k % 251), size);
        taken.emplace_back(room, size);
        total += size;
    }
    // Read back only after the last piece is written, so that a later write reaching into an
    // earlier piece can be seen.
    for (size_t k = 0; k < taken.size(); ++k) {
        ASSERT_EQ(taken[k].first[0], k % 251) << "piece " << k;
        ASSERT_EQ(taken[k].first[taken[k].second - 1], k % 251) << "piece " << k;
    }
    EXPECT_GE(pages.BytesHeld(), total);
    EXPECT_LE(pages.BytesHeld(), 2 * total);
    pages.Clear();
    EXPECT_EQ(pages.BytesHeld(), 0u);
}

}  // namespace
}  // namespace orvante
